// The syntax lines of the manual for each '%' directive and for the
// assembler statements mxp reads (EQU, TEQ, END): what hover and completion
// show. The lsp.manual test holds every line to the manual page.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace mxp::lsp {

struct SyntaxHelp {
  const char* word;                   // upper case, without '%'
  std::array<const char*, 4> lines;   // the manual's syntax lines; null after the last
  const char* note;                   // one line of what it does
};

// nullptr for a word without help (%SET, which names no statement of mxp).
const SyntaxHelp* syntax_help(std::string_view upper_word);

// Every row, for the tests.
std::span<const SyntaxHelp> syntax_table();

}  // namespace mxp::lsp
