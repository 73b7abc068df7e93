// What the Windows side of the platform layer shares between its files.
#pragma once

#include <string>
#include <string_view>

namespace mxp {

enum DeviceKind : unsigned char {
  DEVICE_NONE,     // a file name
  DEVICE_SYSTEM,   // NUL or CON: the system's own device
  DEVICE_REFUSED,  // another device (AUX, COM3, LPT9, ...): no file can bear the
                   // name, so it is found nowhere and never opened
};

// Which kind of name the last component of a host path is: Windows takes
// NUL, nul.txt and sub/Aux.asm for devices. A device's own name ("NUL")
// goes to *device.
DeviceKind windows_device(std::string_view host, std::string* device = nullptr);

}  // namespace mxp
