// The console on a POSIX host: file descriptors 1 and 2, written unbuffered.
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace mxp {
namespace {

void write_all(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // console output errors are ignored
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void reserve_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lower descriptors are open, so this one gets fd.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void StdConsole::out(std::string_view text) { write_all(1, text); }
void StdConsole::err(std::string_view text) { write_all(2, text); }

}  // namespace mxp
