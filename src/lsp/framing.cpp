#include "lsp/framing.h"

#include <algorithm>
#include <charconv>

#include "platform/letter_case.h"

namespace mxp::lsp {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

void FrameReader::parse_headers(std::string_view headers) {
  bool have_length = false;
  size_t length = 0;
  bool bad = false;
  while (!headers.empty()) {
    size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!same_letters(trim(line.substr(0, colon)), "Content-Length")) continue;
    std::string_view value = trim(line.substr(colon + 1));
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    bad = ec != std::errc() || ptr != value.data() + value.size();
    have_length = !bad;
  }
  if (!have_length) {
    frames_.push_back({"", bad ? "bad Content-Length header" : "message without a Content-Length header"});
    return;
  }
  if (length > MAX_MESSAGE_BYTES) {
    frames_.push_back({"", "message of " + std::to_string(length) + " bytes is over the limit of " +
                               std::to_string(MAX_MESSAGE_BYTES) + " bytes"});
    to_skip_ = length;
    return;
  }
  in_body_ = true;
  body_length_ = length;
}

void FrameReader::feed(std::string_view bytes) {
  buffer_.append(bytes);
  size_t pos = 0;
  for (;;) {
    size_t left = buffer_.size() - pos;
    if (to_skip_) {
      size_t n = std::min(to_skip_, left);
      to_skip_ -= n;
      pos += n;
      if (to_skip_) break;
      continue;
    }
    if (in_body_) {
      if (left < body_length_) break;
      frames_.push_back({buffer_.substr(pos, body_length_), ""});
      pos += body_length_;
      in_body_ = false;
      continue;
    }
    // Headers end at an empty line; a lone LF is taken for CR LF.
    size_t end = std::string::npos, skip = 0;
    for (size_t i = pos; i < buffer_.size(); ++i) {
      if (buffer_[i] != '\n') continue;
      if (i + 1 < buffer_.size() && buffer_[i + 1] == '\n') {
        end = i, skip = 2;
        break;
      }
      if (i + 2 < buffer_.size() && buffer_[i + 1] == '\r' && buffer_[i + 2] == '\n') {
        end = i, skip = 3;
        break;
      }
    }
    if (end == std::string::npos) {
      if (left > MAX_HEADER_BYTES) {
        frames_.push_back({"", "header block over " + std::to_string(MAX_HEADER_BYTES) + " bytes"});
        pos = buffer_.size();
      }
      break;
    }
    parse_headers(std::string_view(buffer_).substr(pos, end - pos));
    pos = end + skip;
  }
  buffer_.erase(0, pos);
}

Frame FrameReader::pop() {
  Frame f = std::move(frames_.front());
  frames_.pop_front();
  return f;
}

std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}

}  // namespace mxp::lsp
