// The buffering of the expansion file, the same on every host; the host
// side (creating, writing out, closing) is in files_posix.cpp and
// files_win.cpp.
#include "platform/files.h"

#include <cstring>

namespace mxp {

// Called when the bytes fill the buffer at least: the buffer is filled up
// and written out, whole buffers' worth of the rest go to the file straight
// from data, and what remains waits in the buffer. The file so receives
// whole buffers only, as from a fully buffered stream.
bool OutputFile::write_slow(const char* data, size_t size) {
  if (!is_open()) return true;
  if (used_ > 0) {
    size_t room = BUFFER_SIZE - used_;
    std::memcpy(buffer_ + used_, data, room);
    data += room;
    size -= room;
    used_ = 0;
    if (!drain(buffer_, BUFFER_SIZE)) return false;
  }
  size_t whole = size - size % BUFFER_SIZE;
  if (whole > 0 && !drain(data, whole)) return false;
  std::memcpy(buffer_, data + whole, size - whole);
  used_ = size - whole;
  return true;
}

bool OutputFile::flush() {
  size_t n = used_;
  used_ = 0;
  if (!is_open() || n == 0) return true;
  return drain(buffer_, n);
}

}  // namespace mxp
