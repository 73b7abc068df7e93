// The base protocol's framing: "Content-Length: N\r\n\r\n" then N bytes of
// JSON. The reader takes bytes as they arrive and hands out whole bodies.
//
// A wrong Content-Length loses at most its own message: the reader finds
// its way back to the next "Content-Length:" header. Too short a length
// leaves the body's rest before that header, on its line, where it is
// passed over; too long a length takes the next header into the body,
// which then ends where that header starts (a header's line end cannot
// stand in JSON text, so a body never holds one).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace mxp::lsp {

// A body over this is read past and dropped, never held.
constexpr size_t MAX_MESSAGE_BYTES = size_t{64} << 20;
// A header block that grows past this without its blank line is garbage.
constexpr size_t MAX_HEADER_BYTES = 4096;

struct Frame {
  std::string body;
  std::string error;  // not empty: no body, the reason (a bad header, an oversized body)
};

class FrameReader {
 public:
  void feed(std::string_view bytes);
  bool has_frame() const { return !frames_.empty(); }
  Frame pop();

 private:
  void parse_headers(std::string_view headers);

  std::string buffer_;
  bool in_body_ = false;
  size_t body_length_ = 0;   // of the body being read
  size_t body_scanned_ = 0;  // bytes of it searched for a header, from the body's start
  size_t to_skip_ = 0;       // bytes of an oversized body still to drop
  bool in_garbage_ = false;  // garbage was reported, and no header has been read since
  std::deque<Frame> frames_;
};

// The frame of a body, headers included.
std::string frame(std::string_view body);

}  // namespace mxp::lsp
