// Files on a POSIX host: descriptors, read(2) and write(2).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

namespace mxp {
namespace {

// Writes every byte, retrying short and interrupted writes.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

FileIdentity identity_of(const struct stat& st) {
  FileIdentity id;
  if (!S_ISREG(st.st_mode)) return id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.number = static_cast<uint64_t>(st.st_ino);
  id.known = true;
  return id;
}

}  // namespace

int open_read_only(std::string_view dos_path, uint64_t& length, std::string* host_out, FileIdentity* identity) {
  // The exact name first: one system call in the common case.
  std::string host = host_path(dos_path);
  int fd = host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    host = find_host_file(dos_path);
    if (!host.empty()) fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  length = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  if (identity) *identity = identity_of(st);
  if (host_out) *host_out = std::move(host);
  return fd;
}

long read_raw(int fd, uint8_t* buffer, size_t count, int& err) {
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(fd, buffer + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

void close_file(int fd) {
  if (fd >= 0) ::close(fd);
}

bool same_file(std::string_view dos_a, std::string_view dos_b) {
  std::string a = find_host_file(dos_a);
  std::string b = find_host_file(dos_b);
  struct stat sa, sb;
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OutputFile::~OutputFile() {
  if (owns_fd_) ::close(fd_);
}

bool write_whole_file(const std::string& host, std::string_view data) {
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // A device such as /dev/null or a pipe named as the file stays what it
  // is after a failure. Anything else is removed, also when fstat fails:
  // the failed run must not leave the file behind.
  struct stat st;
  bool device = ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
  bool ok = write_all(fd, data.data(), data.size());
  if (::close(fd) != 0) ok = false;
  if (!ok && !device) ::unlink(host.c_str());
  return ok;
}

bool OutputFile::create(const std::string& dos_path, bool devices) {
  std::string device = devices ? device_name(dos_path) : std::string();
  if (device == "NUL") {
    discard_ = true;
    return true;
  }
  if (device == "CON") {
    create_console();
    return true;
  }
  if (!device.empty()) return false;  // no host counterpart
  // Write over an existing file of another case rather than beside it.
  std::string host = find_host_file(dos_path);
  if (host.empty()) host = host_path(dos_path);
  fd_ = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  owns_fd_ = fd_ >= 0;
  if (fd_ < 0) return false;
  // Which file it is, so that an include of it is known (source_files.cpp);
  // a file that cannot say is refused, as open_read_only refuses one.
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    ::close(fd_);
    fd_ = -1;
    owns_fd_ = false;
    return false;
  }
  identity_ = identity_of(st);
  return true;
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
  return write_all(fd_, data, size);
}

bool OutputFile::close() {
  bool ok = flush();
  if (owns_fd_ && ::close(fd_) != 0) ok = false;
  owns_fd_ = false;
  fd_ = -1;
  discard_ = false;
  sink_ = nullptr;
  copy_ = nullptr;
  return ok;
}

}  // namespace mxp
