#include "input/lexemes.h"

#include <bit>
#include <cstring>

#include "diagnostics/error.h"
#include "input/operators.h"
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

// Stored in the order of their hash values; the index below is built from
// the rows, and the static_assert holds the rows to that order.
constexpr Keyword operator_rows[] = {
    {"CHARS", TOK_CHARS},
    {"LOW", TOK_OPERATOR, OP_LOW, C_BYTE},
    {"NE", TOK_OPERATOR, OP_NE, C_REL},
    {"NOT", TOK_OPERATOR, OP_NOT, C_NOT},
    {"GT", TOK_OPERATOR, OP_GT, C_REL},
    {"TO", TOK_TO},
    {"OR", TOK_OPERATOR, OP_OR, C_OR},
    {"IN", TOK_IN},
    {"BY", TOK_BY},
    {"MOD", TOK_OPERATOR, OP_MOD, C_MUL},
    {"XOR", TOK_OPERATOR, OP_XOR, C_AND},
    {"HIGH", TOK_OPERATOR, OP_HIGH, C_BYTE},
    {"SHL", TOK_OPERATOR, OP_SHL, C_MUL},
    {"EQU", TOK_EQU},
    {"SHR", TOK_OPERATOR, OP_SHR, C_MUL},
    {"TEQ", TOK_TEQ},
    {"LE", TOK_OPERATOR, OP_LE, C_REL},
    {"EQ", TOK_OPERATOR, OP_EQ, C_REL},
    {"AND", TOK_OPERATOR, OP_AND, C_AND},
    {"LT", TOK_OPERATOR, OP_LT, C_REL},
    {"NUL", TOK_NUL},
    {"END", TOK_END},
    {"GE", TOK_OPERATOR, OP_GE, C_REL},
};

// Found through a perfect hash of their names: any order.
constexpr Keyword directive_rows[] = {
    {"ENDM", TOK_ENDM, 0, 0},       {"GENSYM", TOK_LOCAL, 0, 0},  {"SET", TOK_SET, 0, 0},
    {"IFEQ", TOK_IFEQ, 0, 0},       {"MACRO", TOK_MACRO, 0, 0},   {"SWITCH", TOK_SWITCH, 0, 0},
    {"ELSE", TOK_ELSE, 0, 0},       {"CASE", TOK_CASE, 0, 0},     {"ENDSW", TOK_ENDSW, 0, 0},
    {"IF", TOK_IF, 0, 0},           {"IFDEF", TOK_IFDEF, 0, 0},   {"LOCAL", TOK_LOCAL, 0, 0},
    {"IFNB", TOK_IFNB, 0, 0},       {"IFNE", TOK_IFNE, 0, 0},     {"ENDREPT", TOK_ENDREPT, 0, 0},
    {"REPT", TOK_REPT, 0, 0},       {"ENDIF", TOK_ENDIF, 0, 0},   {"EXITM", TOK_EXITM, 0, 0},
    {"INCLUDE", TOK_INCLUDE, 0, 0}, {"FOR", TOK_FOR, 0, 0},       {"IFB", TOK_IFB, 0, 0},
    {"ELSEIF", TOK_ELSEIF, 0, 0},   {"IFNDEF", TOK_IFNDEF, 0, 0}, {"DEFAULT", TOK_DEFAULT, 0, 0},
    {"ENDFOR", TOK_ENDFOR, 0, 0},
};

static_assert(std::size(operator_rows) == 23 && std::size(directive_rows) == 25);

template <size_t N>
constexpr bool in_hash_order(const Keyword (&rows)[N]) {
  for (size_t i = 1; i < N; ++i)
    if (name_hash(rows[i - 1].name) > name_hash(rows[i].name)) return false;
  return true;
}
static_assert(in_hash_order(operator_rows), "operator rows must stay in hash order");

struct IndexEntry {
  uint8_t first;  // first row with this hash
  uint8_t count;  // rows with this hash
};

using KeywordBlock = std::array<char, KEYWORD_BYTES>;

// The rows' names, each padded with zeros to one block.
template <size_t N>
constexpr std::array<KeywordBlock, N> name_blocks(const Keyword (&rows)[N]) {
  std::array<KeywordBlock, N> blocks{};
  for (size_t i = 0; i < N; ++i)
    for (size_t j = 0; rows[i].name[j]; ++j) blocks[i][j] = rows[i].name[j];
  return blocks;
}

template <size_t N>
constexpr bool fit_blocks(const Keyword (&rows)[N]) {
  for (const Keyword& k : rows) {
    size_t len = 0;
    while (k.name[len]) ++len;
    if (len >= KEYWORD_BYTES) return false;
  }
  return true;
}
static_assert(fit_blocks(operator_rows) && fit_blocks(directive_rows), "a keyword and a zero fill one block");

constexpr auto operator_blocks = name_blocks(operator_rows);

template <size_t N>
constexpr std::array<IndexEntry, HASH_SIZE> make_index(const Keyword (&rows)[N]) {
  std::array<IndexEntry, HASH_SIZE> index{};
  for (size_t i = 0; i < N; ++i) {
    IndexEntry& e = index[static_cast<size_t>(name_hash(rows[i].name))];
    if (e.count == 0) e.first = static_cast<uint8_t>(i);
    ++e.count;
  }
  return index;
}

constexpr auto operator_index = make_index(operator_rows);

template <size_t N>
const Keyword* lookup(const Keyword (&rows)[N], const std::array<KeywordBlock, N>& blocks,
                      const std::array<IndexEntry, HASH_SIZE>& index, const char* name, uint16_t key) {
  const IndexEntry& e = index[key % HASH_SIZE];
  for (int i = e.first; i < e.first + e.count; ++i)
    if (std::memcmp(blocks[static_cast<size_t>(i)].data(), name, KEYWORD_BYTES) == 0) return &rows[i];
  return nullptr;
}

// A name of at most KEYWORD_BYTES - 1 characters as a word: character i is
// bits 8i to 8i+7, the rest zero.
constexpr uint64_t name_word(const char* name) {
  uint64_t word = 0;
  for (size_t j = 0; name[j]; ++j) word |= uint64_t{static_cast<uint8_t>(name[j])} << (8 * j);
  return word;
}

// The directives by a perfect hash of their words: the top bits of the word
// times a constant that gives every directive a slot of its own (found by
// trying constants; the static_assert below holds it to that).
constexpr uint64_t DIRECTIVE_MULTIPLIER = 0x15c0cdd59836404d;
constexpr unsigned DIRECTIVE_SLOT_BITS = 6;

constexpr size_t directive_slot(uint64_t word) {
  return static_cast<size_t>((word * DIRECTIVE_MULTIPLIER) >> (64 - DIRECTIVE_SLOT_BITS));
}

struct DirectiveSlot {
  uint64_t word;  // the directive's name as a word, 0 for a free slot
  uint16_t token;
  uint16_t key;  // name_key of the name
};

using DirectiveSlots = std::array<DirectiveSlot, size_t{1} << DIRECTIVE_SLOT_BITS>;

constexpr DirectiveSlots make_directive_slots() {
  DirectiveSlots slots{};
  for (const Keyword& k : directive_rows)
    slots[directive_slot(name_word(k.name))] = {name_word(k.name), k.token, name_key(k.name)};
  return slots;
}

constexpr DirectiveSlots directive_slots = make_directive_slots();

constexpr bool every_directive_has_a_slot() {
  for (const Keyword& k : directive_rows)
    if (directive_slots[directive_slot(name_word(k.name))].word != name_word(k.name)) return false;
  return true;
}
static_assert(every_directive_has_a_slot(), "two directives share a slot: pick another multiplier");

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
  return lookup(operator_rows, operator_blocks, operator_index, name, key);
}

uint16_t scan_directive(Run& run, const uint8_t* percent) {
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
  s.tok_bucket = static_cast<uint8_t>(d.key % HASH_SIZE);
  s.tok_start = percent;
  run.in.scan_pos = name + len;
  return d.token;
}

const uint8_t* copy_ident(Run& run, const uint8_t* p) {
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
  s.tok_bucket = static_cast<uint8_t>(h % HASH_SIZE);
  std::memset(out, 0, KEYWORD_BYTES);
  s.tok_text_len = static_cast<uint16_t>(len);
  s.tok_len = static_cast<uint16_t>(len);
  return q;
}

uint16_t scan_number(Run& run, const uint8_t* p) {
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
