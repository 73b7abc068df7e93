/*
 * Serves fixed help rows to hover and completion from one constant table. A lookup by word scans
 * the table in order, and the span hands out the same rows, so both give the same text. A check at
 * compile time walks directive_table against the rows, and a directive added there without a row
 * stops the build. The check runs one way: a row whose word is not in directive_table passes
 * unnoticed.
 */
#include "lsp/directive_help.h"

#include "input/keywords.h"

namespace mxp::lsp {
namespace {

// Words stand in upper case without '%', since the lookup compares them exactly. A row with fewer
// than four syntax lines leaves the rest null, and readers skip those; a fifth line would not fit
// the array.
constexpr SyntaxHelp HELP[] = {
    {"MACRO", {"name %MACRO [formal[, formal]...]"}, "Defines a macro, up to its %ENDM."},
    {"ENDM", {"%ENDM"}, "Ends a macro definition."},
    {"EXITM", {"%EXITM"}, "Leaves the expansion of a macro or block early."},
    {"LOCAL", {"%LOCAL name[, name]..."}, "Names that stand for a fresh label (??0000, ...) at every call."},
    {"GENSYM", {"%LOCAL name[, name]..."}, "%GENSYM is another name for %LOCAL."},
    {"REPT", {"%REPT count"}, "Repeats the block up to %ENDREPT count times."},
    {"ENDREPT", {"%ENDREPT"}, "Ends a %REPT or %FOR block."},
    {"FOR",
     {"%FOR name = first TO last [BY step]", "%FOR name IN item[, item]...", "%FOR name CHARS text"},
     "Repeats the block up to %ENDFOR for each value, item or character."},
    {"ENDFOR", {"%ENDFOR"}, "Ends a %FOR or %REPT block."},
    {"INCLUDE", {"%INCLUDE name", "%INCLUDE <name>", "%INCLUDE 'path'", "%INCLUDE \"path\""},
     "Reads another file here; <name> looks in the INCLUDE directories."},
    {"IF", {"%IF expression"}, "Processes the lines up to %ELSEIF, %ELSE or %ENDIF when the value is not 0."},
    {"IFEQ", {"%IFEQ a, b"}, "True when the two texts are equal."},
    {"IFNE", {"%IFNE a, b"}, "True when the two texts differ."},
    {"IFB", {"%IFB a"}, "True when the text is empty."},
    {"IFNB", {"%IFNB a"}, "True when the text is not empty."},
    {"IFDEF", {"%IFDEF name"}, "True when the name is a symbol defined by EQU, TEQ or DEFINE."},
    {"IFNDEF", {"%IFNDEF name"}, "True when the name is no defined symbol."},
    {"ELSE", {"[%ELSE"}, "The lines processed when no condition before was true."},
    {"ELSEIF", {"[%ELSEIF expression"}, "A further condition of an %IF block."},
    {"ENDIF", {"%ENDIF"}, "Ends an %IF block."},
    {"SWITCH", {"%SWITCH expression"}, "Processes the lines of the first %CASE of the same value, or %DEFAULT."},
    {"CASE", {"[%CASE expression"}, "A case of a %SWITCH block."},
    {"DEFAULT", {"[%DEFAULT"}, "The lines processed when no %CASE matched."},
    {"ENDSW", {"%ENDSW"}, "Ends a %SWITCH block."},
    {"EQU", {"name EQU expression"}, "Defines a symbol for mxp's expressions (and the assembler's)."},
    {"TEQ", {"name TEQ expression"}, "Defines a symbol, as EQU does; either may define it again."},
    {"END", {"[label] END [operand]"}, "Ends the program: nothing after it is read."},
};

// Compares two null-terminated strings in a form the static_assert can evaluate; neither may be
// null.
constexpr bool same(const char* a, const char* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  // The loop stops at the first difference or at the end of a, so equality here means both ended
  // together: "IF" against "IFEQ" stops at '\0' against 'E' and is false.
  return *a == *b;
}

// Every directive of the scanner has its row, but %SET, which passes through.
constexpr bool every_directive_helped() {
  for (const Directive& d : directive_table) {
    bool found = same(d.name, "SET");
    for (const SyntaxHelp& h : HELP) found = found || same(h.word, d.name);
    if (!found) return false;
  }
  return true;
}
static_assert(every_directive_helped(), "a directive of directive_table has no syntax help");

}  // namespace

// No case folding and no stripping of '%' here: "if" or "%IF" finds nothing. The pointer is into
// the constant table, so it stays valid and is not to be freed.
const SyntaxHelp* syntax_help(std::string_view upper_word) {
  for (const SyntaxHelp& h : HELP)
    if (upper_word == h.word) return &h;
  return nullptr;
}

std::span<const SyntaxHelp> syntax_table() { return HELP; }

}  // namespace mxp::lsp
