// The expression evaluator: an operator-precedence parser on a fixed stack.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

constexpr int EXPR_STACK_SIZE = 102;  // two guards, the start entry, 99 working entries

struct ExprEntry {
  uint8_t cls;   // element class
  uint16_t val;  // operand value, operator code or computed value
  int below;     // nearest entry under it that is not a value
};

struct Evaluator {
  ExprEntry stack[EXPR_STACK_SIZE];
  int top = 2;
  int head = 2;
  bool forward_ref = false;   // the value depends on something not known yet
  uint8_t problem = 0;        // kept problem type, 0 = none
  bool prev_operand = false;  // the last element was an operand or ')'
  bool undef_warn = true;     // warn of names marked SYM_UNDEF
};

// Evaluates the expression at the scanner's position; the token that ended
// it is put back for the caller.
uint16_t eval_expr(Run& run);

// eval_expr for counts and conditions: a forward reference is error 2018.
uint16_t eval_cond(Run& run);

// Value of a string operand: its first two characters, escapes resolved.
uint16_t string_value(Run& run, const char* text, int len);

}  // namespace mxp
