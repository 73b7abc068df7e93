// The base protocol's framing: "Content-Length: N\r\n\r\n" then N bytes of
// JSON. The reader takes bytes as they arrive and hands out whole bodies.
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
  size_t body_length_ = 0;  // of the body being read
  size_t to_skip_ = 0;      // bytes of an oversized body still to drop
  std::deque<Frame> frames_;
};

// The frame of a body, headers included.
std::string frame(std::string_view body);

}  // namespace mxp::lsp
