// An EQU or TEQ operand of mxp's written as an expression of a TARGET
// assembler, for the definitions whose value mxp cannot know (a '$', an
// assembler label, a symbol defined later).
//
// What mxp knows goes in as its value: numbers in any radix, strings, NUL
// and symbols with a value become decimal numbers. '$' and the other names
// are written as the source spells them, for the assembler to resolve.
// Operators are spelt the assembler's way (SHL as <<, MOD as %, EQ as ==,
// HIGH x as x >> 8, ...), every operation in parentheses, so that the
// grouping is mxp's whatever the assembler's precedences. The assembler
// computes in its own, wider arithmetic: where an operation's result
// depends on more than the low 16 bits of an operand (division, MOD, SHR,
// HIGH, comparisons), that operand is cut to 16 bits first, and a
// comparison's truth is -1, all bits set, as mxp's 0FFFFh.
#pragma once

#include <string>

namespace mxp {

struct Run;

struct TargetExpr {
  std::string text;       // the expression for the assembler, or mxp's value in decimal
  bool depends = false;   // on '$' or a name mxp has no value for
  bool unknown = false;   // on '$' or a name mxp never defined: no preprocessor can read it
  bool compares = false;  // uses a comparison (EQ ... GE), which yasm has not
  bool whole = false;     // the operand was read to the end of the statement
};

// Reads the operand at the scanner's position to the end of the statement
// and translates it; the scanner is left at that end. The operand must be
// one that eval_expr read whole without a diagnostic: value is what it
// gave, written when nothing depends on the assembler.
TargetExpr translate_operand(Run& run, uint16_t value);

}  // namespace mxp
