// What the name under the cursor stands for: a directive, a macro, a
// symbol, a label, a formal or local name of the macro around it, a %FOR
// variable of the block around it, or the file of an %INCLUDE line.
// Definition, hover and references start from it.
#pragma once

#include <string>

#include "lsp/features.h"

namespace mxp::lsp {

struct Target {
  enum Kind { NONE, DIRECTIVE, KEYWORD, INCLUDE, MACRO, SYMBOL, LABEL, FORMAL, LOCAL, FOR_VARIABLE } kind = NONE;
  std::string key;  // the name as mxp keys it; the upper-case word of a DIRECTIVE or KEYWORD
  Word word;
  const ObservedMacro* macro = nullptr;  // MACRO; FORMAL and LOCAL: the macro around
  const ObservedSymbol* symbol = nullptr;
  const ObservedLabel* label = nullptr;   // LABEL: its first definition
  const ObservedBlock* block = nullptr;   // FOR_VARIABLE: its block
  const ObservedFile* include = nullptr;  // INCLUDE: the file opened, or
  const ObservedMissing* missing = nullptr;  // the paths tried
  size_t index = 0;  // FORMAL: its position, from 0
  bool call = false;  // MACRO: the word is a call's operation
};

Target target_at(const Cursor& c);

// The label of a definition line: EQU, TEQ or %MACRO with a label.
bool is_definition_line(const LineFields& f);

}  // namespace mxp::lsp
