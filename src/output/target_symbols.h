// EQU and TEQ written for a TARGET assembler, which has no TEQ and takes a
// symbol's value in its own syntax. The assembler defines each symbol with
// the value mxp gave it:
//
//   Y   EQU 3 SHL 2   ; twelve     ->   Y   EQU 12   ; twelve
//   X   TEQ X+1                    ->   %assign X 2
//
// EQU keeps the line, with the operand replaced by mxp's value, unless
// that value depends on the assembler ('$', a label, a symbol defined
// later): then the operand is the expression in the assembler's spelling
// (target_expr.h). TEQ becomes the preprocessor's redefinable %assign. An
// operand mxp cannot read whole is the assembler's own (0x10, 1 << 4): EQU
// passes unchanged, TEQ as %assign with that operand. The label and the
// comment stay as written.
//
// Warning 1008 marks a definition the assembler will refuse: a TEQ whose
// value needs '$' or a name not yet defined (%assign takes constants only),
// a comparison for yasm, which has none, and an EQU of a name defined
// before by TEQ (which the preprocessor would replace), for yasm by
// anything, for nasm with another value.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

struct SymbolStatement {
  uint16_t token;          // TOK_EQU or TOK_TEQ
  const uint8_t* operand;  // just after the EQU or TEQ
  uint16_t value;          // what eval_expr gave
  bool readable;           // read whole by mxp, without a diagnostic
};

// Finishes and writes the statement in hand, its label defined already;
// the scanner stands at the end of the operand, as the definition left it.
void write_target_symbol(Run& run, const SymbolStatement& statement);

}  // namespace mxp
