// A line of source as the core's tables read it: the label and operation
// fields by the walk mxp makes over a line head, the directive row of a
// '%' operation, and the names, strings and comment of the operand field by
// the scanner's character classes. Nothing here knows a spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/keywords.h"

namespace mxp::lsp {

// A name as mxp keys it: upper case, cut to its significant characters.
std::string name_key(std::string_view name);

struct Word {
  size_t begin = 0, end = 0;  // byte columns: [begin, end)
  std::string_view text;
  bool percent = false;  // a '%' stands just before it
};

struct LineFields {
  bool label = false;
  Word label_word;                       // when label
  bool operation = false;                // a name (or a '%' word) in the operation field
  Word op;                               // the operation's name, without its '%'
  size_t op_column = 0;                  // where the operation field starts (its '%' when percent)
  size_t operand_column = 0;             // after the operation's name
  const Directive* directive = nullptr;  // a '%' operation that is a directive: its row
  const Keyword* keyword = nullptr;      // a plain operation that is a word of the operator table
};

LineFields line_fields(std::string_view line);

// The row of a directive's word (without its '%'), or nullptr.
const Directive* directive_row(std::string_view word);
// The operation's token: a directive's, or an operator-table word's (EQU,
// TEQ, END); 0 for a macro call or an instruction.
uint16_t operation_token(const LineFields& f);

// The name at or just before a byte column; empty text when none.
Word word_at(std::string_view line, size_t column);

// What a byte column of a line lies in.
enum class Region : uint8_t { CODE, STRING, COMMENT };
Region region_at(std::string_view line, size_t column);

// The names from column on, left to right, outside strings and the comment.
std::vector<Word> names_from(std::string_view line, size_t column);

// The name `key` on a line from column on; npos when it is not there.
size_t find_name(std::string_view line, std::string_view key, size_t column = 0);

// Which argument of a call the column is in, counted from `from` (the
// operand field): arguments end at a blank or a ',' (blanks then a ','
// end one), a string or a <...> group is part of one, '^' takes the next
// character as it is. `count` is told how many the line holds.
size_t argument_index(std::string_view line, size_t from, size_t column, size_t* count = nullptr);

}  // namespace mxp::lsp
