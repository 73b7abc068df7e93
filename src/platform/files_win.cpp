// Files on Windows: handles from CreateFile, read and written with
// ReadFile and WriteFile, never translated. The interface hands out C
// runtime descriptors, which own the handles.
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "platform/paths.h"
#include "platform/paths_win.h"

namespace mxp {
namespace {

// ReadFile and WriteFile move at most this much per call.
constexpr size_t IO_CHUNK_MAX = 1u << 30;

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Where the expansion goes: standard output (descriptor 1, not owned) is the
// handle the console writes to, not the C runtime's copy taken at start.
HANDLE output_handle(int fd, bool owned) {
  return owned || fd != 1 ? handle_of(fd) : ::GetStdHandle(STD_OUTPUT_HANDLE);
}

// A descriptor that owns h, or -1 (and h closed) when none can be had.
int adopt(HANDLE h, int flags) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) ::CloseHandle(h);
  return fd;
}

bool write_all(HANDLE h, const char* data, size_t size) {
  while (size > 0) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(size < IO_CHUNK_MAX ? size : IO_CHUNK_MAX);
    if (!::WriteFile(h, data, want, &n, nullptr) || n == 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Volume and file index of an existing file or directory.
bool file_identity(const std::string& host, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = ::CreateFileA(host.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  return ok;
}

// The identity of an open handle: known for a file on a disk alone.
FileIdentity identity_of(HANDLE h) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return id;
  id.device = info.dwVolumeSerialNumber;
  id.number = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.known = true;
  return id;
}

}  // namespace

int open_read_only(std::string_view dos_path, uint64_t& length, std::string* host_out, FileIdentity* identity) {
  std::string host = find_host_file(dos_path);
  if (host.empty()) return -1;
  // A device by its own name: not every Windows takes "sub/nul.inc" for it.
  std::string device;
  const std::string& opened = windows_device(host, &device) == DEVICE_SYSTEM ? device : host;
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  HANDLE h = ::CreateFileA(opened.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    length = 0;
  } else if (::GetFileSizeEx(h, &size)) {
    length = static_cast<uint64_t>(size.QuadPart);
  } else {
    ::CloseHandle(h);
    return -1;
  }
  if (identity) *identity = identity_of(h);
  int fd = adopt(h, _O_RDONLY);
  if (fd >= 0 && host_out) *host_out = std::move(host);
  return fd;
}

long read_raw(int fd, uint8_t* buffer, size_t count, int& err) {
  HANDLE h = handle_of(fd);
  size_t got = 0;
  while (got < count) {
    DWORD n = 0;
    size_t left = count - got;
    DWORD want = static_cast<DWORD>(left < IO_CHUNK_MAX ? left : IO_CHUNK_MAX);
    if (!::ReadFile(h, buffer + got, want, &n, nullptr)) {
      DWORD code = ::GetLastError();
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
      err = static_cast<int>(code);
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return static_cast<long>(got);
}

void close_file(int fd) {
  if (fd >= 0) ::_close(fd);
}

bool same_file(std::string_view dos_a, std::string_view dos_b) {
  std::string a = find_host_file(dos_a);
  std::string b = find_host_file(dos_b);
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (a.empty() || b.empty() || !file_identity(a, ia) || !file_identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

OutputFile::~OutputFile() {
  if (owns_fd_) ::_close(fd_);
}

bool write_whole_file(const std::string& host, std::string_view data) {
  HANDLE h = ::CreateFileA(host.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Only a disk file is removed after a failure, never a device.
  bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
  bool ok = write_all(h, data.data(), data.size());
  if (!::CloseHandle(h)) ok = false;
  if (!ok && disk) ::DeleteFileA(host.c_str());
  return ok;
}

bool OutputFile::create(const std::string& dos_path, bool devices) {
  std::string device = devices ? device_name(dos_path) : std::string();
  if (device == "NUL") {
    discard_ = true;
    return true;
  }
  if (device == "CON") {
    // Standard output, written around the console's text mode: the
    // expansion's bytes arrive as they are in a file.
    create_console();
    return true;
  }
  if (!device.empty()) return false;  // no host counterpart
  std::string host = host_path(dos_path);
  if (windows_device(host) == DEVICE_REFUSED) return false;
  HANDLE h = ::CreateFileA(host.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  identity_ = identity_of(h);  // unknown when the host cannot say: never taken for a file read
  fd_ = adopt(h, _O_WRONLY);
  owns_fd_ = fd_ >= 0;
  return fd_ >= 0;
}

bool OutputFile::drain(const char* data, size_t size) {
  drained_ += size;
  if (limit_ && drained_ > limit_) return false;
  if (copy_) copy_->append(data, size);
  if (discard_) return true;
  if (sink_) {
    sink_->append(data, size);
    return true;
  }
  return write_all(output_handle(fd_, owns_fd_), data, size);
}

bool OutputFile::close() {
  bool ok = flush();
  if (owns_fd_ && ::_close(fd_) != 0) ok = false;
  owns_fd_ = false;
  fd_ = -1;
  discard_ = false;
  sink_ = nullptr;
  copy_ = nullptr;
  return ok;
}

}  // namespace mxp
