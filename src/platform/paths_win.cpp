// The file-system side of MS-DOS names on Windows. The file system finds
// names without regard to case and takes '\' and '/' alike; what is left
// here is the spelling on disk, which the dependency file lists, and the
// device names, which Windows resolves in any directory.
#include "platform/paths.h"

#include <windows.h>

#include <array>
#include <cctype>

#include "platform/paths_win.h"

namespace mxp {
namespace {

// Names Windows takes for a device wherever they stand and whatever
// extension follows them.
constexpr std::array<std::string_view, 22> WINDOWS_DEVICES = {
    "AUX",  "CON",  "NUL",  "PRN",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// The last component of a host path, up to its first dot, in capitals.
std::string last_base_upper(std::string_view host) {
  size_t slash = host.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? host : host.substr(slash + 1);
  if (last.size() >= 2 && last[1] == ':') last.remove_prefix(2);
  last = last.substr(0, last.find('.'));
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  std::string upper(last);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool has_wildcard(std::string_view host) { return host.find_first_of("*?") != std::string_view::npos; }

// The name of the directory entry that `path` names, as stored.
std::string stored_name(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE h = ::FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return {};
  ::FindClose(h);
  return found.cFileName;
}

// The host path with every component spelt as on disk. The drive, a
// server and share, "." and ".." stay as written.
std::string stored_spelling(const std::string& host) {
  size_t i = 0;
  if (host.size() >= 2 && host[1] == ':') i = 2;
  if (host.compare(i, 2, "//") == 0) {
    // \\server\share\: neither is a directory entry.
    size_t server_end = host.find('/', i + 2);
    size_t share_end = server_end == std::string::npos ? server_end : host.find('/', server_end + 1);
    if (share_end == std::string::npos) return host;
    i = share_end;
  }
  std::string built = host.substr(0, i);
  while (i < host.size()) {
    if (host[i] == '/') {
      built += '/';
      ++i;
      continue;
    }
    size_t next = host.find('/', i);
    if (next == std::string::npos) next = host.size();
    std::string comp = host.substr(i, next - i);
    if (comp != "." && comp != "..") {
      std::string stored = stored_name(built + comp);
      if (stored.empty()) return {};
      comp = std::move(stored);
    }
    built += comp;
    i = next;
  }
  return built;
}

}  // namespace

DeviceKind windows_device(std::string_view host, std::string* device) {
  std::string base = last_base_upper(host);
  for (std::string_view d : WINDOWS_DEVICES) {
    if (base != d) continue;
    if (device) *device = base;
    return base == "NUL" || base == "CON" ? DEVICE_SYSTEM : DEVICE_REFUSED;
  }
  return DEVICE_NONE;
}

std::string find_host_file(std::string_view dos_path) {
  std::string host = host_path(dos_path);
  if (host.empty() || has_wildcard(host)) return {};
  switch (windows_device(host)) {
    case DEVICE_SYSTEM:
      return host;
    case DEVICE_REFUSED:
      return {};
    case DEVICE_NONE:
      break;
  }
  if (::GetFileAttributesA(host.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return stored_spelling(host);
}

bool file_exists(std::string_view dos_path) {
  std::string host = host_path(dos_path);
  if (host.empty() || has_wildcard(host)) return false;
  switch (windows_device(host)) {
    case DEVICE_SYSTEM:
      return true;
    case DEVICE_REFUSED:
      return false;
    case DEVICE_NONE:
      break;
  }
  return ::GetFileAttributesA(host.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(std::string_view dos_path) {
  if (dos_path.size() == 2 && dos_path[1] == ':') return true;
  std::string host = host_path(dos_path);
  if (host.empty() || has_wildcard(host) || windows_device(host) != DEVICE_NONE) return false;
  DWORD attributes = ::GetFileAttributesA(host.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace mxp
