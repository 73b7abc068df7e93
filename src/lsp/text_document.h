// A document's text as bytes, the way mxp reads it, with the map between
// byte offsets and the client's positions (line, column in UTF-16 code
// units, or in bytes when the client takes UTF-8 positions).
//
// Bytes above 127 are read as UTF-8: a well-formed sequence is one
// character (two UTF-16 units above U+FFFF), and a byte that starts or
// continues no well-formed sequence (text in an MS-DOS code page, read from
// disk) counts as one unit, as if it were the character of that code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxp::lsp {

enum class Encoding : uint8_t { UTF16, UTF8 };

struct Position {
  uint32_t line = 0;       // 0-based
  uint32_t character = 0;  // in the encoding's units
};

struct Range {
  Position start, end;
};

// The units of a line's first `bytes` bytes.
uint32_t units_of(std::string_view line, size_t bytes, Encoding enc);
// The bytes of a line's first `units` units; past its end, its length. A
// column inside a character stands for the character's start.
size_t bytes_of(std::string_view line, uint32_t units, Encoding enc);

class TextDocument {
 public:
  TextDocument() : TextDocument(std::string()) {}
  explicit TextDocument(std::string text);

  const std::string& text() const { return text_; }
  // Lines end at LF; the last line may be empty.
  size_t line_count() const { return starts_.size(); }
  // The lines without the empty one after a last line end.
  size_t text_lines() const { return starts_.size() - (starts_.back() == text_.size() ? 1 : 0); }
  // A line without its line end (LF, or CR LF).
  std::string_view line(size_t n) const;
  size_t line_start(size_t n) const { return starts_[n]; }

  // The byte offset of a position; nullopt past the last line. A column
  // past its line's end stands for the end.
  std::optional<size_t> offset(const Position& p, Encoding enc) const;
  Position position(uint32_t line, size_t byte_column, Encoding enc) const;
  // The range of line n from its column (bytes) to its end.
  Range line_range(uint32_t n, size_t from, Encoding enc) const;

  // Replaces the range's text (the whole text without a range); false when
  // the range is out of the document.
  bool apply(const std::optional<Range>& range, std::string_view replacement, Encoding enc);

 private:
  void index_lines();

  std::string text_;
  std::vector<size_t> starts_;
};

}  // namespace mxp::lsp
