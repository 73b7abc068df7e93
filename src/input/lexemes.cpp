#include "input/lexemes.h"

#include <bit>
#include <cstring>

#include "diagnostics/error.h"
#include "input/perfect_hash.h"
#include "input/scanner.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr bool in(uint8_t c, const char* set) {
  for (; *set; ++set)
    if (static_cast<uint8_t>(*set) == c) return true;
  return false;
}

constexpr bool is_letter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    uint8_t k = CC_PUNCT;
    if (is_letter(c) || c == '.' || c == '?' || c == '_') k = CC_IDENT;
    else if (c == 0xFF) k = CC_MARK;
    else if (c == '\n' || c == '\r') k = CC_LINE_END;
    else if (c == ';') k = CC_COMMENT;
    else if (c == ' ' || c == '\t') k = CC_BLANK;
    else if (c >= '0' && c <= '9') k = CC_DIGIT;
    else if (c == '\'') k = CC_SQUOTE;
    else if (c == '"') k = CC_DQUOTE;
    else if (c == '$') k = CC_DOLLAR;
    else if (c == '%') k = CC_PERCENT;
    else if (c == '@') k = CC_AT;
    else if (c == '&') k = CC_AMPERSAND;
    else if (c < 0x20 || c >= 0x80) k = CC_CONTROL;
    t[c] = k;
  }
  return t;
}

constexpr std::array<uint8_t, 256> make_flags() {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    uint8_t f = 0;
    bool digit = c >= '0' && c <= '9';
    bool start = is_letter(c) || c == '.' || c == '?' || c == '_';
    if (start || digit) f |= CF_IDENT;
    if (start) f |= CF_IDENT_START;
    if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) f |= CF_HEX;
    if (c >= '0' && c <= '7') f |= CF_OCTAL;
    if (digit) f |= CF_DECIMAL;
    if (c == '0' || c == '1') f |= CF_BINARY;
    if (in(static_cast<uint8_t>(c), "BDHOQbdhoq")) f |= CF_RADIX;
    if (c <= 0x08 || (c >= 0x0A && c <= 0x1F) || c >= 0x7F) f |= CF_CONTROL;
    t[c] = f;
  }
  return t;
}

using KeywordBlock = std::array<char, KEYWORD_BYTES>;

// A name of at most KEYWORD_BYTES - 1 characters as a word: character i is
// bits 8i to 8i+7, the rest zero.
constexpr uint64_t name_word(const char* name) {
  uint64_t word = 0;
  for (size_t j = 0; name[j]; ++j) word |= uint64_t{static_cast<uint8_t>(name[j])} << (8 * j);
  return word;
}

// The same name as a block of bytes, for a comparison in any byte order.
constexpr KeywordBlock name_block(const char* name) {
  KeywordBlock block{};
  for (size_t j = 0; name[j]; ++j) block[j] = name[j];
  return block;
}

// The operator words by a perfect hash of their name_key, which copy_ident
// has computed by the time a name is looked up.
constexpr unsigned OPERATOR_SLOT_BITS = 6;

// The hash keys of a table's words, for find_multiplier.
template <class Row, size_t N, class Key>
constexpr std::array<uint64_t, N> hash_keys(const std::array<Row, N>& rows, Key key) {
  std::array<uint64_t, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = key(rows[i].name);
  return keys;
}

constexpr uint64_t OPERATOR_MULTIPLIER =
    find_multiplier<OPERATOR_SLOT_BITS>(hash_keys(operator_table, [](const char* n) -> uint64_t { return name_key(n); }));
static_assert(OPERATOR_MULTIPLIER != 0, "two operator words share a name_key, or they want more slots");

constexpr size_t operator_slot(uint16_t key) { return hash_slot<OPERATOR_SLOT_BITS>(key, OPERATOR_MULTIPLIER); }

struct OperatorSlot {
  uint16_t key;        // name_key of the word
  KeywordBlock name;   // the word and zeros; all zeros in a free slot
  const Keyword* row;  // nullptr in a free slot
};

using OperatorSlots = std::array<OperatorSlot, size_t{1} << OPERATOR_SLOT_BITS>;

constexpr OperatorSlots make_operator_slots() {
  OperatorSlots slots{};
  for (const Keyword& k : operator_table)
    slots[operator_slot(name_key(k.name))] = {name_key(k.name), name_block(k.name), &k};
  return slots;
}

constexpr OperatorSlots operator_slots = make_operator_slots();

// The directives by a perfect hash of their words: scan_directive builds
// the word straight from the line, without copy_ident.
constexpr unsigned DIRECTIVE_SLOT_BITS = 6;

constexpr uint64_t DIRECTIVE_MULTIPLIER = find_multiplier<DIRECTIVE_SLOT_BITS>(hash_keys(directive_table, name_word));
static_assert(DIRECTIVE_MULTIPLIER != 0, "the directives want more slots");

constexpr size_t directive_slot(uint64_t word) { return hash_slot<DIRECTIVE_SLOT_BITS>(word, DIRECTIVE_MULTIPLIER); }

struct DirectiveSlot {
  uint64_t word;  // the directive's name as a word, 0 for a free slot
  uint16_t token;
  uint16_t key;  // name_key of the name
};

using DirectiveSlots = std::array<DirectiveSlot, size_t{1} << DIRECTIVE_SLOT_BITS>;

constexpr DirectiveSlots make_directive_slots() {
  DirectiveSlots slots{};
  for (const Directive& d : directive_table)
    slots[directive_slot(name_word(d.name))] = {name_word(d.name), d.token, name_key(d.name)};
  return slots;
}

constexpr DirectiveSlots directive_slots = make_directive_slots();

// Upper-cases the identifier characters of a word: among them the bytes
// from 'a' (0x61) up are the lower-case letters, and adding 0x1F sets the
// top bit of exactly those bytes, with no carry into the next.
constexpr uint64_t upper_ident_word(uint64_t word) {
  constexpr uint64_t ONES = 0x0101010101010101;
  uint64_t lower = ((word + 0x1F * ONES) & (0x80 * ONES)) >> 2;  // 0x20 in each lower-case byte
  return word - lower;
}
static_assert(upper_ident_word(name_word("aZz_.?09")) == name_word("AZZ_.?09"));

constexpr std::array<uint8_t, 256> make_upper() {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = upper_ascii(static_cast<uint8_t>(c));
  return t;
}

constexpr std::array<uint8_t, 256> upper_case = make_upper();

}  // namespace

const std::array<uint8_t, 256> char_class = make_classes();
const std::array<uint8_t, 256> char_flags = make_flags();

const Keyword* find_operator(const char* name, uint16_t key) {
  const OperatorSlot& slot = operator_slots[operator_slot(key)];
  // Most names are no keyword and differ in the key: the name itself, just
  // written byte by byte, is read only for a name that may be one.
  if (slot.key != key) return nullptr;
  return std::memcmp(slot.name.data(), name, KEYWORD_BYTES) == 0 ? slot.row : nullptr;
}

const Keyword* find_operator_word(const Run& run) {
  const ScanState& s = run.scan;
  return s.tok_len <= OPERATOR_WORD_MAX ? find_operator(s.tok_text, s.tok_key) : nullptr;
}

[[gnu::hot]] uint16_t scan_directive(Run& run, const uint8_t* percent) {
  const uint8_t* name = percent + 1;
  // No directive fills a word: a longer name is none.
  uint64_t word = 0;
  size_t len = 0;
  for (; has_flag(name[len], CF_IDENT); ++len) {
    if (len == KEYWORD_BYTES - 1) return 0;
    word |= uint64_t{name[len]} << (8 * len);
  }
  word = upper_ident_word(word);
  const DirectiveSlot& d = directive_slots[directive_slot(word)];
  if (d.word != word) return 0;
  // What copy_ident and scan_token leave for a directive.
  ScanState& s = run.scan;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(s.tok_text, &word, KEYWORD_BYTES);
  } else {
    for (size_t j = 0; j < KEYWORD_BYTES; ++j) s.tok_text[j] = static_cast<char>(word >> (8 * j));
  }
  std::memset(s.tok_text + KEYWORD_BYTES, 0, KEYWORD_BYTES);
  s.tok_text_len = static_cast<uint16_t>(len);
  s.tok_len = static_cast<uint16_t>(len + 1);
  s.tok_key = d.key;
  s.tok_start = percent;
  run.in.scan_pos = name + len;
  return d.token;
}

[[gnu::hot]] const uint8_t* copy_ident(Run& run, const uint8_t* p) {
  ScanState& s = run.scan;
  // One pass: copy, upper-case and hash the first 32 characters, then step
  // over the rest. Identifier characters are ASCII, so the signed bytes of
  // the hash are the plain ones.
  const uint8_t* q = p;
  const uint8_t* keep_end = p + IDENT_MAX;
  char* out = s.tok_text;
  uint16_t h = 0;
  for (; has_flag(*q, CF_IDENT) && q < keep_end; ++q) {
    uint8_t c = upper_case[*q];
    *out++ = static_cast<char>(c);
    h = static_cast<uint16_t>((h << 4) + c);
  }
  while (has_flag(*q, CF_IDENT)) ++q;
  size_t len = static_cast<size_t>(out - s.tok_text);
  s.tok_key = h;
  std::memset(out, 0, KEYWORD_BYTES);
  s.tok_text_len = static_cast<uint16_t>(len);
  s.tok_len = static_cast<uint16_t>(len);
  return q;
}

[[gnu::hot]] uint16_t scan_number(Run& run, const uint8_t* p) {
  const uint8_t* num_start = p;
  while (*p == '0') ++p;
  const uint8_t* digits = p;
  const uint8_t* run_end = p;
  while (has_flag(*run_end, CF_HEX)) ++run_end;

  unsigned radix = 10;
  uint8_t valid = CF_DECIMAL;
  const uint8_t* digits_end = run_end;
  const uint8_t* number_end = run_end;
  uint8_t suffix = upper_ascii(*run_end);
  uint8_t last = upper_ascii(run_end[-1]);  // at worst the byte before the number
  if (suffix == 'H') {
    radix = 16;
    valid = CF_HEX;
    number_end = run_end + 1;
    if (digits_end - digits > 5) queue_err(run, E_NUMBER_OVERFLOW);
  } else if (suffix == 'O' || suffix == 'Q') {
    radix = 8;
    valid = CF_OCTAL;
    number_end = run_end + 1;
  } else if (run_end > digits && last == 'B') {
    radix = 2;
    valid = CF_BINARY;
    digits_end = run_end - 1;
  } else if (run_end > digits && last == 'D') {
    digits_end = run_end - 1;
  }
  uint16_t value = 0;
  for (const uint8_t* d = digits; d < digits_end; ++d) {
    if (radix != 16 && !has_flag(*d, valid)) queue_err(run, E_ILLEGAL_DIGIT);
    uint16_t dv = radix == 16 ? hex_digit_value(*d) : static_cast<uint16_t>(*d - '0');
    value = static_cast<uint16_t>(value * radix + dv);
  }
  if (radix == 8 && digits_end - digits > 6) queue_err(run, E_NUMBER_OVERFLOW);
  run.in.scan_pos = number_end;
  run.scan.tok_len = static_cast<uint16_t>(number_end - num_start);
  return value;
}

void scan_string(Run& run, uint8_t quote, const uint8_t* p) {
  ScanState& s = run.scan;
  size_t count = 0;
  for (;; ++p) {
    uint8_t c = *p;
    if (c == quote) {
      ++p;
      break;
    }
    if (has_flag(c, CF_CONTROL)) {
      if (c == '\r' || c == '\n') {
        queue_err(run, E_NO_CLOSING_QUOTE);
        break;
      }
      queue_err(run, W_STRING_CHARACTER);
    }
    if (count < STRING_MAX) s.tok_text[count] = static_cast<char>(c);
    ++count;
  }
  size_t kept = count < STRING_MAX ? count : STRING_MAX;
  s.tok_text[kept] = 0;
  s.tok_text_len = static_cast<uint16_t>(kept);
  if (count > STRING_MAX) {
    queue_err(run, E_STRING_TOO_LONG);
    s.tok_len = STRING_MAX;
  } else {
    s.tok_len = static_cast<uint16_t>(count + 2);
  }
  run.in.scan_pos = p;
}

}  // namespace mxp
