// Character tables, numbers, strings and keyword lookup for the scanner.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "input/keywords.h"

namespace mxp {

struct Run;

// The key of a name: h = h * 16 + c over the bytes taken as signed, kept to
// 16 bits. The name table chains names by it and the operator words are
// found by it; copy_ident computes it while it copies a name.
constexpr uint16_t name_key(const char* name) {
  uint16_t h = 0;
  for (; *name; ++name) h = static_cast<uint16_t>((h << 4) + static_cast<signed char>(*name));
  return h;
}

enum CharClass : uint8_t {
  CC_IDENT = 0,
  CC_MARK = 1,
  CC_LINE_END = 2,
  CC_COMMENT = 3,
  CC_BLANK = 4,
  CC_DIGIT = 5,
  CC_SQUOTE = 6,
  CC_DQUOTE = 7,
  CC_DOLLAR = 8,
  CC_PERCENT = 9,
  CC_AT = 10,
  CC_AMPERSAND = 11,
  CC_CONTROL = 12,
  CC_PUNCT = 13,
};

enum CharFlag : uint8_t {
  CF_IDENT = 0x01,
  CF_IDENT_START = 0x02,
  CF_HEX = 0x04,
  CF_OCTAL = 0x08,
  CF_DECIMAL = 0x10,
  CF_BINARY = 0x20,
  CF_RADIX = 0x40,
  CF_CONTROL = 0x80,
};

extern const std::array<uint8_t, 256> char_class;
extern const std::array<uint8_t, 256> char_flags;

inline bool has_flag(uint8_t c, uint8_t flag) { return (char_flags[c] & flag) != 0; }

// The first byte at or after p that is no blank.
inline const uint8_t* skip_blanks(const uint8_t* p) {
  while (char_class[*p] == CC_BLANK) ++p;
  return p;
}

// The first byte at or after p that is no identifier character.
inline const uint8_t* skip_name(const uint8_t* p) {
  while (has_flag(*p, CF_IDENT)) ++p;
  return p;
}

constexpr uint8_t upper_ascii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// A hexadecimal digit's value; other characters convert the same way
// (code - 48 up to '9', else the upper-cased code - 55).
constexpr uint16_t hex_digit_value(uint8_t c) {
  return static_cast<uint16_t>(c <= '9' ? c - '0' : upper_ascii(c) - 55);
}

// The row of the operator table, or nullptr. name is tok_text as copy_ident
// leaves it, zero from its end to KEYWORD_BYTES; key is its name_key.
const Keyword* find_operator(const char* upper_name, uint16_t key);

// The operator-table row of the name that copy_ident has just copied, or
// nullptr: only names short enough are looked up.
const Keyword* find_operator_word(const Run& run);

// The directive token of the '%' word at percent, with the scanner's state
// left as scan_token leaves it for that token; 0, and nothing changed, when
// the word is no directive.
uint16_t scan_directive(Run& run, const uint8_t* percent);

// Copies the identifier at p into tok_text, upper-cased, cut to 32
// characters and followed by zeros up to KEYWORD_BYTES, and leaves its
// name_key in tok_key; returns the position after the whole identifier.
const uint8_t* copy_ident(Run& run, const uint8_t* p);

// Reads the digit-led number at p; sets scan_pos after it and tok_len.
uint16_t scan_number(Run& run, const uint8_t* p);

// Reads a string whose opening quote stands just before p.
void scan_string(Run& run, uint8_t quote, const uint8_t* p);

}  // namespace mxp
