/*
 * Finds the label, operation, names and argument positions of one source line, given as text. The
 * words returned hold byte offsets and views into the caller's line, which must outlive them.
 * line_fields leans on the line walker of the input code, and directive_of takes its result; the
 * other functions scan the bytes themselves.
 */
#include "lsp/source_line.h"

#include "input/keywords.h"
#include "input/lexemes.h"
#include "input/line_head.h"

namespace mxp::lsp {
namespace {

bool starts_name(uint8_t c) { return char_class[c] == CC_IDENT; }
bool in_name(uint8_t c) { return has_flag(c, CF_IDENT); }

uint8_t at(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

Word make_word(std::string_view line, size_t begin, size_t end) {
  Word w{begin, end, line.substr(begin, end - begin), begin > 0 && line[begin - 1] == '%'};
  return w;
}

// The end of a string whose quote is at i: after its closing quote, or the
// line's end.
size_t skip_string(std::string_view line, size_t i) {
  // A doubled quote needs no case of its own: 'a''b' is passed as two strings that touch, with the
  // same end.
  char quote = line[i];
  size_t close = line.find(quote, i + 1);
  return close == std::string_view::npos ? line.size() : close + 1;
}

}  // namespace

std::string name_key(std::string_view name) {
  // Cut to IDENT_MAX, so names that agree that far share a key, whatever their case.
  std::string key(name.substr(0, IDENT_MAX));
  for (char& c : key) c = static_cast<char>(upper_ascii(static_cast<uint8_t>(c)));
  return key;
}

LineFields line_fields(std::string_view line) {
  LineFields f;
  // The walk stops at a line end byte: give it one.
  std::string buf(line);
  buf += '\n';
  const auto* p = reinterpret_cast<const uint8_t*>(buf.data());
  LineHead h = walk_line_head(p, SourceText{});
  if (h.label) {
    f.label = true;
    // Offsets in buf and line agree, so the words are cut from line; views into buf would dangle
    // after the return.
    f.label_word = make_word(line, 0, static_cast<size_t>(skip_name(p) - p));
  }
  size_t op = static_cast<size_t>(h.op - p);
  f.op_column = f.operand_column = std::min(op, line.size());
  if (h.shape == SHAPE_OPERATION) {
    f.operation = true;
    f.op = make_word(line, op, static_cast<size_t>(h.op_end - p));
    f.operand_column = f.op.end;
  } else if (op + 1 < line.size() && line[op] == '%' && starts_name(at(line, op + 1))) {
    // The word starts after the percent sign: in "  %IF X" op is 2, the name runs from 3 to 5, and
    // operand_column is 5.
    size_t end = op + 1;
    while (end < line.size() && in_name(at(line, end))) ++end;
    f.operation = true;
    f.op = make_word(line, op + 1, end);
    f.operand_column = end;
  }
  return f;
}

// A column just behind a name still finds it: column 3 in "MOV AX" gives MOV.
Word word_at(std::string_view line, size_t column) {
  column = std::min(column, line.size());
  size_t begin = column, end = column;
  while (begin > 0 && in_name(at(line, begin - 1))) --begin;
  while (end < line.size() && in_name(at(line, end))) ++end;
  // A name starts with no digit: step over leading digits of a number.
  while (begin < end && !starts_name(at(line, begin))) ++begin;
  if (begin >= end) return {column, column, {}, false};
  return make_word(line, begin, end);
}

std::vector<Word> names_on(std::string_view line) {
  std::vector<Word> out;
  if (!line.empty() && line[0] == '$') return out;  // a control line for the assembler
  for (size_t i = 0; i < line.size();) {
    uint8_t c = at(line, i);
    if (c == ';') break;
    if (c == '\'' || c == '"') {
      i = skip_string(line, i);
    } else if (starts_name(c)) {
      size_t end = i;
      while (end < line.size() && in_name(at(line, end))) ++end;
      out.push_back(make_word(line, i, end));
      i = end;
    } else if (in_name(c)) {
      // A number: its radix letters are no name.
      while (i < line.size() && in_name(at(line, i))) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<Word> list_words(std::string_view line, size_t column) {
  std::vector<Word> out;
  // Scans from the line's start, since a scan begun at column could start inside a string and take
  // its text for names.
  for (const Word& w : names_on(line))
    if (w.begin >= column) out.push_back(w);
  return out;
}

// Counts the commas before column, leaving out those in strings and angle brackets: in "M <a,b>,c"
// with from 1 and column 8, the comma at 4 is inside brackets and the one at 7 counts, so c has
// index 1.
size_t argument_index(std::string_view line, size_t from, size_t column) {
  size_t index = 0;
  int angle = 0;
  column = std::min(column, line.size());
  for (size_t i = from; i < column;) {
    char c = line[i];
    if (c == ';') break;
    if (c == '\'' || c == '"') {
      i = skip_string(line, i);
      continue;
    }
    if (c == '<') ++angle;
    else if (c == '>' && angle > 0) --angle;
    else if (c == ',' && angle == 0) ++index;
    ++i;
  }
  return index;
}

std::string_view directive_of(const LineFields& f) {
  if (!f.operation || !f.op.percent) return {};
  std::string key = name_key(f.op.text);
  // Returns the table's own name, as key ends with the function.
  for (const Directive& d : directive_table)
    if (key == d.name) return d.name;
  return {};
}

}  // namespace mxp::lsp
