// The buffering of the expansion file, the same on every host; the host
// side (creating, writing out, closing) is in files_posix.cpp and
// files_win.cpp.
#include "platform/files.h"

#include <cstring>

namespace mxp {

bool OutputFile::write_slow(const char* data, size_t size) {
  if (!is_open()) return true;
  if (!flush()) return false;
  if (size >= BUFFER_SIZE) return drain(data, size);
  std::memcpy(buffer_, data, size);
  used_ = size;
  return true;
}

bool OutputFile::flush() {
  size_t n = used_;
  used_ = 0;
  if (!is_open() || n == 0) return true;
  return drain(buffer_, n);
}

}  // namespace mxp
