#include "lsp/framing.h"

#include <algorithm>
#include <charconv>

#include "platform/letter_case.h"

namespace mxp::lsp {
namespace {

constexpr std::string_view LENGTH_HEADER = "Content-Length";
// Where the header's name has its '-': a name is found from its dash.
constexpr size_t NAME_DASH = LENGTH_HEADER.find('-');

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum class Match { NO, YES, CUT };  // CUT: the text ends before it can be told

// Whether a Content-Length header line starts at s[i]: the name, ':', a
// number and the line's end.
Match header_at(std::string_view s, size_t i) {
  size_t n = std::min(LENGTH_HEADER.size(), s.size() - i);
  if (!same_letters(s.substr(i, n), LENGTH_HEADER.substr(0, n))) return Match::NO;
  if (n < LENGTH_HEADER.size()) return Match::CUT;
  i += n;
  auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i == s.size();
  };
  if (blanks()) return Match::CUT;
  if (s[i++] != ':') return Match::NO;
  if (blanks()) return Match::CUT;
  if (!is_digit(s[i])) return Match::NO;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (blanks()) return Match::CUT;
  return s[i] == '\r' || s[i] == '\n' ? Match::YES : Match::NO;
}

struct HeaderAt {
  size_t at = std::string_view::npos;
  Match match = Match::NO;
};

// The first header line that starts in s from `from` on, or the first
// place where one may start but s ends too soon to tell.
HeaderAt find_header(std::string_view s, size_t from) {
  // By the name's dash: memchr's speed over a body.
  for (size_t dash = s.find('-', from + NAME_DASH); dash != std::string_view::npos; dash = s.find('-', dash + 1)) {
    Match m = header_at(s, dash - NAME_DASH);
    if (m != Match::NO) return {dash - NAME_DASH, m};
  }
  // A name cut before its dash.
  for (size_t i = std::max(from, s.size() - std::min(s.size(), NAME_DASH)); i < s.size(); ++i)
    if (header_at(s, i) == Match::CUT) return {i, Match::CUT};
  return {};
}

// The name of a Content-Length header in a line, after any garbage on it:
// the rest of a body whose length was too short.
size_t find_name(std::string_view line) {
  for (size_t dash = line.find('-', NAME_DASH); dash != std::string_view::npos; dash = line.find('-', dash + 1))
    if (same_letters(line.substr(dash - NAME_DASH, LENGTH_HEADER.size()), LENGTH_HEADER)) return dash - NAME_DASH;
  return std::string_view::npos;
}

}  // namespace

void FrameReader::parse_headers(std::string_view headers) {
  bool have_length = false;
  size_t length = 0;
  bool bad = false;
  in_garbage_ = false;
  while (!headers.empty()) {
    size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
    size_t name = find_name(line);
    if (name == std::string_view::npos) continue;
    std::string_view rest = trim(line.substr(name + LENGTH_HEADER.size()));
    if (rest.empty() || rest.front() != ':') continue;
    std::string_view value = trim(rest.substr(1));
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
  body_scanned_ = 0;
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
      // A header in the body: the length was too long, and the body ends
      // there. A header cut by the end of what has come is told when the
      // rest comes, or, at the body's end, taken for one.
      bool whole = left >= body_length_;
      std::string_view body(buffer_.data() + pos, std::min(left, body_length_));
      HeaderAt h = find_header(body, body_scanned_);
      if (h.match == Match::YES || (whole && h.match == Match::CUT)) {
        frames_.push_back({std::string(body.substr(0, h.at)), ""});
        pos += h.at;
        in_body_ = false;
        continue;
      }
      if (!whole) {
        body_scanned_ = h.match == Match::CUT ? h.at : body.size();
        break;
      }
      frames_.push_back({std::string(body), ""});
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
        // Garbage: told once, and dropped up to a header that may follow.
        if (!in_garbage_) {
          frames_.push_back({"", "header block over " + std::to_string(MAX_HEADER_BYTES) + " bytes"});
          in_garbage_ = true;
        }
        HeaderAt h = find_header(std::string_view(buffer_).substr(pos), 1);
        pos = h.match != Match::NO ? pos + h.at : buffer_.size();
        if (h.match == Match::YES) continue;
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
