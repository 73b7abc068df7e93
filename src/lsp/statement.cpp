/*
 * Finds the label, operation and operand positions of one source line, and scans the line for
 * names, strings, the comment and call arguments. The head comes from mxp's own walk_line_head,
 * and the scans past it go by the char_class table, so both follow the tables mxp reads with. The
 * functions keep no state between calls. A Word that is found views the caller's line, so the
 * line's storage must outlive it.
 */
#include "lsp/statement.h"

#include <algorithm>

#include "input/lexemes.h"
#include "input/line_head.h"
#include "platform/letter_case.h"

namespace mxp::lsp {
namespace {

// Lines up to this long are walked in a buffer on the stack.
constexpr size_t LINE_BUFFER = 512;

uint8_t at(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }
bool is_quote(uint8_t c) { return char_class[c] == CC_SQUOTE || char_class[c] == CC_DQUOTE; }

size_t name_end(std::string_view line, size_t i) {
  while (i < line.size() && has_flag(at(line, i), CF_IDENT)) ++i;
  return i;
}

// After the string whose quote is at i: after its closing quote, or the
// line's end.
size_t string_end(std::string_view line, size_t i) {
  // A doubled quote is not special: 'a''b' is walked as two strings side by side, which end at the
  // same column as one would.
  size_t close = line.find(line[i], i + 1);
  return close == std::string_view::npos ? line.size() : close + 1;
}

Word make_word(std::string_view line, size_t begin, size_t end) {
  return {begin, end, line.substr(begin, end - begin), begin > 0 && line[begin - 1] == '%'};
}

// p holds the bytes of line and a line end after them, so a pointer's distance from p is a column
// of line. Words are cut from line, not from p, because p's buffer is gone once line_fields
// returns.
LineFields walk(std::string_view line, const uint8_t* p) {
  LineFields f;
  LineHead h = walk_line_head(p, SourceText{});
  if (h.label) {
    f.label = true;
    f.label_word = make_word(line, 0, static_cast<size_t>(skip_name(p) - p));
  }
  // The line end in p lies one byte past line, so the column is capped to stay within line.
  size_t op = std::min(static_cast<size_t>(h.op - p), line.size());
  f.op_column = f.operand_column = op;
  if (h.shape == SHAPE_OPERATION) {
    f.operation = true;
    f.op = make_word(line, op, static_cast<size_t>(h.op_end - p));
    f.operand_column = f.op.end;
    f.keyword = nullptr;
    std::string key = name_key(f.op.text);
    for (const Keyword& k : operator_table)
      if (key == k.name) f.keyword = &k;
  } else if (op + 1 < line.size() && char_class[at(line, op)] == CC_PERCENT &&
             char_class[at(line, op + 1)] == CC_IDENT) {
    // For "%IF X" op is [1, 3) while op_column stays 0. A word that is no directive still counts
    // as an operation here, with directive left null.
    f.operation = true;
    f.op = make_word(line, op + 1, name_end(line, op + 1));
    f.operand_column = f.op.end;
    f.directive = directive_row(f.op.text);
  }
  return f;
}

}  // namespace

// Names that differ only after IDENT_MAX bytes get the same key, so compare keys and not the
// texts.
std::string name_key(std::string_view name) { return upper(name.substr(0, IDENT_MAX)); }

const Directive* directive_row(std::string_view word) {
  std::string key = name_key(word);
  for (const Directive& d : directive_table)
    if (key == d.name) return &d;
  return nullptr;
}

uint16_t operation_token(const LineFields& f) {
  if (f.directive) return f.directive->token;
  return f.keyword ? f.keyword->token : 0;
}

LineFields line_fields(std::string_view line) {
  // The walk stops at a line end byte: give it one.
  if (line.size() < LINE_BUFFER) {
    // The strict test above leaves a byte for the line end: 511 bytes of text at most, then '\n'.
    uint8_t buf[LINE_BUFFER];
    std::copy(line.begin(), line.end(), buf);
    buf[line.size()] = '\n';
    return walk(line, buf);
  }
  std::string buf(line);
  buf += '\n';
  return walk(line, reinterpret_cast<const uint8_t*>(buf.data()));
}

// Grows both ways from the column, so a cursor just after a name still finds it: in "MOV AX"
// column 3 gives [0, 3).
Word word_at(std::string_view line, size_t column) {
  column = std::min(column, line.size());
  size_t begin = column;
  while (begin > 0 && has_flag(at(line, begin - 1), CF_IDENT)) --begin;
  size_t end = name_end(line, column);
  // A name starts with no digit: step over leading digits of a number.
  while (begin < end && char_class[at(line, begin)] != CC_IDENT) ++begin;
  if (begin >= end) return {column, column, {}, false};
  return make_word(line, begin, end);
}

Region region_at(std::string_view line, size_t column) {
  column = std::min(column, line.size());
  for (size_t i = 0; i < column;) {
    uint8_t c = at(line, i);
    if (char_class[c] == CC_COMMENT) return Region::COMMENT;
    if (is_quote(c)) {
      size_t end = string_end(line, i);
      // In 'ab' column 3 is in the string and column 4, after the closing quote, is code. An
      // unclosed 'ab still holds column 3, its end, because its last byte is no quote. A lone
      // quote at the line's end would pass that test, so it has its own.
      if (end > column || (end == line.size() && at(line, end - 1) != c) || end == i + 1) return Region::STRING;
      i = end;
    } else {
      ++i;
    }
  }
  return Region::CODE;
}

// column must lie outside a string: the first quote met is taken as an opening one.
std::vector<Word> names_from(std::string_view line, size_t column) {
  std::vector<Word> out;
  for (size_t i = column; i < line.size();) {
    uint8_t c = at(line, i);
    if (char_class[c] == CC_COMMENT) break;
    if (is_quote(c)) {
      i = string_end(line, i);
    } else if (char_class[c] == CC_IDENT) {
      size_t end = name_end(line, i);
      out.push_back(make_word(line, i, end));
      i = end;
    } else if (has_flag(c, CF_IDENT)) {
      i = name_end(line, i);  // a number: its radix letters are no name
    } else {
      ++i;
    }
  }
  return out;
}

// key must already be in name_key form, since only the line's names are converted.
size_t find_name(std::string_view line, std::string_view key, size_t column) {
  for (const Word& w : names_from(line, column))
    if (name_key(w.text) == key) return w.begin;
  return std::string_view::npos;
}

// Walks one argument per turn and sets found once, when the walk first reaches column; it then
// goes on so that args covers the whole line. In "A, B" from 0, column 1 touches A and gives 0,
// and column 2 is past the comma and gives 1.
size_t argument_index(std::string_view line, size_t from, size_t column, size_t* count) {
  size_t index = 0, found = SIZE_MAX, args = 0;
  size_t i = std::min(from, line.size());
  auto blank = [&](size_t k) { return k < line.size() && char_class[at(line, k)] == CC_BLANK; };
  auto ends = [&](size_t k) { return k >= line.size() || char_class[at(line, k)] == CC_COMMENT; };
  while (blank(i)) ++i;
  while (!ends(i)) {
    // One argument from i.
    if (found == SIZE_MAX && column < i) found = index;
    while (!ends(i) && !blank(i) && line[i] != ',') {
      uint8_t c = at(line, i);
      if (is_quote(c)) {
        i = string_end(line, i);
      } else if (c == '<') {
        // depth makes <a,<b>,c> one argument. An unclosed group takes the rest of the line.
        for (int depth = 0; i < line.size(); ++i) {
          if (line[i] == '^') ++i;
          else if (line[i] == '<') ++depth;
          else if (line[i] == '>' && --depth == 0) break;
        }
        i = std::min(i + 1, line.size());
      } else {
        i += c == '^' ? 2 : 1;
      }
    }
    // A '^' as the last byte moves i one past the end.
    i = std::min(i, line.size());
    if (found == SIZE_MAX && column <= i) found = index;
    while (blank(i)) ++i;
    if (!ends(i) && line[i] == ',') ++i;
    ++args;
    ++index;
    if (found == SIZE_MAX && column < i) found = index;
    while (blank(i)) ++i;
  }
  if (count) *count = args;
  // A column past everything gets the next index: at the end of "A," that is 1, while count is 1.
  return found == SIZE_MAX ? index : found;
}

}  // namespace mxp::lsp
