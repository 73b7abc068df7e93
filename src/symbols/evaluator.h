// The expression evaluator: an operator-precedence parser on a fixed stack.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

// What an evaluation leaves for its caller; the parser's own stack lives
// only while it runs.
struct Evaluator {
  bool forward_ref = false;  // the value depends on something not known yet
  bool undef_warn = true;    // warn of names marked SYM_UNDEF
};

// Evaluates the expression at the scanner's position; the token that ended
// it is put back for the caller.
uint16_t eval_expr(Run& run);

// eval_expr for counts and conditions: a forward reference is error 2018.
uint16_t eval_cond(Run& run);

// Value of a string operand: its first two characters, escapes resolved.
uint16_t string_value(Run& run, const char* text, int len);

// Tells the run's observer of a symbol read in an expression: name, the
// line in hand, and where the name starts in it.
void observe_use(Run& run, const char* name, const uint8_t* at);

}  // namespace mxp
