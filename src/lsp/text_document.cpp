/*
 * Holds a document's bytes with an index of its line starts, and converts between byte columns and
 * client positions. units_of and bytes_of step through a line with the same character_at, so they
 * agree at character starts. Each change of text_ must be followed by index_lines, because line
 * and offset trust starts_. A view got from line() does not survive the next change.
 */
#include "lsp/text_document.h"

#include <algorithm>

namespace mxp::lsp {
namespace {

// The bytes of the well-formed UTF-8 sequence at s[i], or 0.
size_t sequence_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = byte(i);
  size_t n;
  uint32_t min;
  if (c < 0x80) return 1;
  // min is the smallest code point that needs n bytes. C0, C1 and bytes above F4 start no
  // well-formed sequence.
  if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000;
  else return 0;
  if (i + n > s.size()) return 0;
  // Keeps the 5, 4 or 3 value bits of the lead byte. For C3 A9 that is 3, and the loop makes it 3
  // * 64 + 0x29 = 0xE9.
  uint32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // E0 80 80 decodes to 0, below its min of 0x800, so its three bytes count one by one.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// One character at s[i]: its bytes and its units.
std::pair<size_t, uint32_t> character_at(std::string_view s, size_t i, Encoding enc) {
  size_t n = sequence_length(s, i);
  if (n == 0) return {1, 1};
  if (enc == Encoding::UTF8) return {n, static_cast<uint32_t>(n)};
  return {n, n == 4 ? 2u : 1u};
}

}  // namespace

uint32_t units_of(std::string_view line, size_t bytes, Encoding enc) {
  bytes = std::min(bytes, line.size());
  uint32_t units = 0;
  // A byte count that ends inside a character takes in the whole character.
  for (size_t i = 0; i < bytes;) {
    auto [n, u] = character_at(line, i, enc);
    i += n;
    units += u;
  }
  return units;
}

size_t bytes_of(std::string_view line, uint32_t units, Encoding enc) {
  size_t i = 0;
  uint32_t seen = 0;
  while (i < line.size()) {
    auto [n, u] = character_at(line, i, enc);
    // With one UTF-16 unit asked of a four-byte character, 0 + 2 > 1 stops before it.
    if (seen + u > units) break;
    seen += u;
    i += n;
  }
  return i;
}

TextDocument::TextDocument(std::string text) : text_(std::move(text)) { index_lines(); }

void TextDocument::index_lines() {
  starts_.assign(1, 0);
  for (size_t i = text_.find('\n'); i != std::string::npos; i = text_.find('\n', i + 1)) starts_.push_back(i + 1);
}

std::string_view TextDocument::line(size_t n) const {
  if (n >= starts_.size()) return {};
  size_t begin = starts_[n];
  size_t end = n + 1 < starts_.size() ? starts_[n + 1] - 1 : text_.size();
  if (end > begin && text_[end - 1] == '\r') --end;
  return std::string_view(text_).substr(begin, end - begin);
}

std::optional<size_t> TextDocument::offset(const Position& p, Encoding enc) const {
  if (p.line >= starts_.size()) {
    // The position just after a last line end is the text's end.
    return std::nullopt;
  }
  return starts_[p.line] + bytes_of(line(p.line), p.character, enc);
}

Position TextDocument::position(uint32_t n, size_t byte_column, Encoding enc) const {
  return {n, units_of(line(n), byte_column, enc)};
}

Range TextDocument::line_range(uint32_t n, size_t from, Encoding enc) const {
  std::string_view l = line(n);
  return {position(n, from, enc), position(n, l.size(), enc)};
}

bool TextDocument::apply(const std::optional<Range>& range, std::string_view replacement, Encoding enc) {
  if (!range) {
    text_.assign(replacement);
    index_lines();
    return true;
  }
  auto begin = offset(range->start, enc), end = offset(range->end, enc);
  // A range may end on the line after the last, at column 0: the text's end.
  if (!end && range->end.line == starts_.size() && range->end.character == 0) end = text_.size();
  if (!begin && range->start.line == starts_.size() && range->start.character == 0) begin = text_.size();
  // A range that ends before it starts is refused too, with the text unchanged.
  if (!begin || !end || *begin > *end) return false;
  text_.replace(*begin, *end - *begin, replacement);
  index_lines();
  return true;
}

}  // namespace mxp::lsp
