// What the server reads off one line of a source: its label and operation
// (by the walk mxp itself makes over a line head), the word under a
// column, and the names on it outside strings and comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  Word label_word;        // when label
  bool operation = false;  // a name (or a '%' word) in the operation field
  Word op;                // the operation's name, without its '%'
  size_t op_column = 0;   // where the operation field starts (its '%' when percent)
  size_t operand_column = 0;  // after the operation's name
};

// The label and operation fields, as mxp's statement head finds them.
LineFields line_fields(std::string_view line);

// The name at or just before a byte column; empty text when none.
Word word_at(std::string_view line, size_t column);

// The names on a line, left to right, outside strings and the comment.
std::vector<Word> names_on(std::string_view line);

// The words of a comma-separated list from column on, to the comment.
std::vector<Word> list_words(std::string_view line, size_t column);

// The commas before column outside strings and <...> brackets, counted
// from `from`: which argument of a call the column is in.
size_t argument_index(std::string_view line, size_t from, size_t column);

// The directive word of a '%' operation (MACRO, IF, ...), upper case, or
// empty when the word is no directive of mxp.
std::string_view directive_of(const LineFields& f);

}  // namespace mxp::lsp
