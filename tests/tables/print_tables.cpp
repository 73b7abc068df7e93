// Prints the program's tables for check_copies.py, which compares them with
// the copies kept outside the program. One row a line, fields apart by tabs:
//
//   directive  WORD  TOKEN
//   word       WORD  TOKEN  operator|keyword
//   option     LONG  SHORT  switch|text|choice  DEFAULT  CHOICE,CHOICE...
//   message    CODE  FORMAT
//   flag       SHORT  LONG  (either may be empty)
//   assembler  NASM|YASM  WORD  (a directive of the assembler's preprocessor)
#include <iostream>
#include <string_view>

#include "diagnostics/error.h"
#include "driver/flags.h"
#include "driver/options.h"
#include "input/assembler_directives.h"
#include "input/keywords.h"

namespace {

const char* kind_name(mxp::OptionKind kind) {
  switch (kind) {
    case mxp::OptionKind::SWITCH:
      return "switch";
    case mxp::OptionKind::TEXT:
      return "text";
    case mxp::OptionKind::CHOICE:
      return "choice";
  }
  return "?";
}

}  // namespace

int main() {
  using namespace mxp;
  for (const Directive& d : directive_table) std::cout << "directive\t" << d.name << '\t' << d.token << '\n';
  for (const Keyword& k : operator_table)
    std::cout << "word\t" << k.name << '\t' << k.token << '\t' << (k.token == TOK_OPERATOR ? "operator" : "keyword")
              << '\n';
  for (const OptionRow& o : opt_table) {
    std::cout << "option\t" << o.long_name << '\t' << o.short_name << '\t' << kind_name(o.kind) << '\t'
              << option_default(o) << '\t';
    std::string_view comma;
    for (std::string_view choice : o.choices) {
      std::cout << comma << choice;
      comma = ",";
    }
    std::cout << '\n';
  }
  for (const FlagRow& f : flag_table)
    std::cout << "flag\t" << (f.short_name ? f.short_name : "") << '\t' << (f.long_name ? f.long_name : "") << '\n';
  for (const ErrorEntry& e : error_table) std::cout << "message\t" << e.code << '\t' << e.message << '\n';
  for (std::string_view word : nasm_directives) std::cout << "assembler\tNASM\t" << word << '\n';
  for (std::string_view word : yasm_directives) std::cout << "assembler\tYASM\t" << word << '\n';
  return std::cout.good() ? 0 : 1;
}
