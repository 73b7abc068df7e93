#include "symbols/evaluator.h"

#include <array>

#include "diagnostics/error.h"
#include "input/lexemes.h"
#include "input/line_reader.h"
#include "input/operators.h"
#include "input/scanner.h"
#include "state/run.h"

namespace mxp {
namespace {

// What the parser does with the element just read, given the class of head
// (the highest stack entry that is not a value):
//   S  shift: push the element; it becomes head.
//   S1 the same, for a ')' meeting its '(' (kept apart only for reading the
//      table; it acts as S).
//   R  reduce: fold the top of the stack (operand to value, unary or binary
//      operator applied, "( v )" to v) until the element can be shifted.
//   A  accept: the expression ends here.
//   E  end: the element cannot continue the expression (an operand after an
//      operand, a ')' at the start); it is left for the caller.
//   P  repair: a ')' is missing before the end; one is inserted (2021).
//   O  repair: an operator is missing before NOT, HIGH or LOW; a '+' is
//      inserted (2020).
//   X  internal fault: a value is never head or read, so no input reaches
//      these cells (2026 "EXPR").
// The numbers are the codes the table has always had; 7 is not used.
enum Act : uint8_t { S = 0, S1 = 1, R = 2, A = 3, E = 4, P = 5, O = 6, X = 8 };

// Row: class of head; column: class of the element just read.
constexpr uint8_t action_table[CLASS_COUNT][CLASS_COUNT] = {
    /* start   */ {A, S, X, S, E, S, S, S, S, S, S, S, S},
    /* operand */ {R, E, X, E, R, R, R, R, R, R, O, O, O},
    /* value   */ {X, X, X, X, X, X, X, X, X, X, X, X, X},
    /* (       */ {P, S, X, S, S1, S, S, S, S, S, S, S, S},
    /* )       */ {R, E, X, E, R, R, R, R, R, R, O, O, O},
    /* or      */ {R, S, X, S, R, R, S, S, S, S, S, S, S},
    /* rel     */ {R, S, X, S, R, R, R, R, S, S, S, S, S},
    /* and     */ {R, S, X, S, R, R, S, R, S, S, S, S, S},
    /* add     */ {R, S, X, S, R, R, R, R, R, S, S, S, S},
    /* mul     */ {R, S, X, S, R, R, R, R, R, R, S, S, S},
    /* not     */ {R, S, X, S, R, R, S, R, S, S, S, S, S},
    /* byte    */ {R, S, X, S, R, R, R, R, R, R, S, S, S},
    /* sign    */ {R, S, X, S, R, R, R, R, R, R, S, S, S},
};

constexpr int EXPR_STACK_SIZE = 102;  // two guards, the start entry, 99 working entries
constexpr int GUARDS = 2;
constexpr int START = GUARDS;              // the start entry
constexpr int LAST = EXPR_STACK_SIZE - 1;  // highest working entry
constexpr uint16_t TRUE_VALUE = 0xFFFF;
constexpr uint8_t NO_PROBLEM = 0;

enum Problem : uint8_t {
  PR_APPLY = 1,
  PR_UAPPLY = 2,
  PR_NO_OPERATOR_BELOW = 4,
  PR_OPEN_ON_TOP = 5,
  PR_ACTION_X = 6,
  PR_STACK_FULL = 7,
  PR_EMPTY = 9,
  PR_NO_CLOSE = 10,
  PR_NO_LEFT = 11,
  PR_NO_RIGHT = 12,
  PR_EMPTY_PARENS = 13,
  PR_NO_OPERATOR = 14,
  PR_DIVIDE_BY_ZERO = 15
};

// One problem is kept per evaluation: a newly noted one replaces the kept
// one only when its rank is strictly lower, so the first problem of the
// most serious rank is reported. Rank 1 are the parser's own faults and an
// overfull stack (which also stop the parse), rank 2 the repaired syntax
// errors, rank 3 a division by zero (its result is still well defined); 255
// is "none". Types 3 and 8 are not used: the numbers are those the problem
// types have always had.
constexpr std::array<uint8_t, 16> problem_rank = {255, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3};

bool is_shift(uint8_t action) { return action == S || action == S1; }

struct Element {
  uint8_t cls;
  uint16_t val;
};

struct ExprEntry {
  uint8_t cls;   // element class
  uint16_t val;  // operand value, operator code or computed value
  int below;     // nearest entry under it that is not a value
};

// One evaluation. Only the entries up to top are ever written, so the
// stack is left uninitialised.
class Parser {
 public:
  explicit Parser(Run& run) : run_(run), forward_ref_(run.eval.forward_ref) {}
  uint16_t evaluate();

 private:
  void read_element();
  uint8_t reduce_one();
  uint8_t apply_binary();
  uint8_t apply_unary();
  void note_problem(uint8_t type) {
    if (problem_rank[type] < problem_rank[problem_]) problem_ = type;
  }
  void skip_expression();
  void report();
  ExprEntry& at(int i) { return stack_[i]; }
  // Turns entry i into a value; head moves to the entry under it.
  void make_value(int i, uint16_t v) {
    at(i).cls = C_VALUE;
    at(i).val = v;
    head_ = at(i).below;
  }

  Run& run_;
  Element el_{};
  bool skipped_ = false;
  bool& forward_ref_;             // the value depends on something not known yet
  uint8_t problem_ = NO_PROBLEM;  // kept problem type
  bool prev_operand_ = false;     // the last element was an operand or ')'
  int top_ = START;
  int head_ = START;  // highest entry that is not a value
  ExprEntry stack_[EXPR_STACK_SIZE];
};

void Parser::read_element() {
  ScanState& s = run_.scan;
  uint16_t tok = scan_token(run_);
  el_ = {C_END, 0};
  switch (tok) {
    case '(':
      el_.cls = C_OPEN;
      break;
    case ')':
      el_.cls = C_CLOSE;
      break;
    case '+':
      el_ = {C_ADD, OP_ADD};
      break;
    case '-':
      el_ = {C_ADD, OP_SUB};
      break;
    case '*':
      el_ = {C_MUL, OP_MUL};
      break;
    case '/':
      el_ = {C_MUL, OP_DIV};
      break;
    case TOK_NUMBER:
      el_ = {C_OPERAND, s.tok_value};
      break;
    case TOK_NAME: {
      el_.cls = C_OPERAND;
      if (run_.observer) observe_use(run_, s.tok_text, s.tok_start);
      if (const sym_entry* sym = run_.names.find_sym(s.tok_text, s.tok_key)) {
        el_.val = sym->value;
        if ((sym->flags & SYM_UNDEF) && run_.eval.undef_warn) queue_err(run_, W_UNDEFINED_SYMBOL | ERR_TEXT, s.tok_text);
      } else {
        forward_ref_ = true;
      }
      break;
    }
    case TOK_STRING:
      el_ = {C_OPERAND, string_value(run_, s.tok_text, s.tok_text_len)};
      break;
    case TOK_OPERATOR:
      el_ = {s.tok_prec, s.tok_value};
      break;
    case TOK_NUL:
      el_ = {C_OPERAND, scan_token(run_) == TOK_EOS ? TRUE_VALUE : uint16_t{0}};
      break;
    case TOK_HERE:
      el_.cls = C_OPERAND;
      forward_ref_ = true;
      break;
    default:
      break;
  }
  if (el_.cls == C_ADD && !prev_operand_) el_.cls = C_SIGN;
  prev_operand_ = el_.cls == C_OPERAND || el_.cls == C_CLOSE;
}

void Parser::skip_expression() {
  while (el_.cls != C_END) read_element();
  unscan(run_);
  top_ = head_ = START;
  skipped_ = true;
}

uint8_t Parser::apply_binary() {
  uint16_t r = at(top_).val;
  ExprEntry& op = at(top_ - 1);
  ExprEntry& left = at(top_ - 2);
  uint16_t l = left.val;
  uint16_t v = 0;
  switch (op.val) {
    case OP_ADD:
      v = static_cast<uint16_t>(l + r);
      break;
    case OP_SUB:
      v = static_cast<uint16_t>(l - r);
      break;
    case OP_MUL:
      v = static_cast<uint16_t>(l * r);
      break;
    case OP_DIV:
    case OP_MOD:
      if (r == 0) note_problem(PR_DIVIDE_BY_ZERO);
      else v = op.val == OP_DIV ? static_cast<uint16_t>(l / r) : static_cast<uint16_t>(l % r);
      break;
    case OP_AND:
      v = l & r;
      break;
    case OP_OR:
      v = l | r;
      break;
    case OP_XOR:
      v = l ^ r;
      break;
    case OP_EQ:
      v = l == r ? TRUE_VALUE : 0;
      break;
    case OP_NE:
      v = l != r ? TRUE_VALUE : 0;
      break;
    case OP_LT:
      v = l < r ? TRUE_VALUE : 0;
      break;
    case OP_LE:
      v = l <= r ? TRUE_VALUE : 0;
      break;
    case OP_GT:
      v = l > r ? TRUE_VALUE : 0;
      break;
    case OP_GE:
      v = l >= r ? TRUE_VALUE : 0;
      break;
    case OP_SHL:
      v = static_cast<uint16_t>((r & 0xFF) >= 16 ? 0 : l << (r & 0xFF));
      break;
    case OP_SHR:
      v = static_cast<uint16_t>((r & 0xFF) >= 16 ? 0 : l >> (r & 0xFF));
      break;
    default:
      note_problem(PR_APPLY);
      break;
  }
  uint8_t cls = op.cls;
  top_ -= 2;
  left.val = v;
  head_ = left.below;
  return cls;
}

uint8_t Parser::apply_unary() {
  uint16_t v = at(top_).val;
  int op = top_ - 1;
  uint16_t r = 0;
  switch (at(op).val) {
    case OP_ADD:
      r = v;
      break;
    case OP_SUB:
      r = static_cast<uint16_t>(0 - v);
      break;
    case OP_HIGH:
      r = v >> 8;
      break;
    case OP_LOW:
      r = v & 0xFF;
      break;
    case OP_NOT:
      r = static_cast<uint16_t>(~v);
      break;
    default:
      note_problem(PR_UAPPLY);
      break;
  }
  uint8_t cls = at(op).cls;
  --top_;
  make_value(op, r);
  return cls;
}

uint8_t Parser::reduce_one() {
  int t = top_;
  ExprEntry& top = at(t);
  switch (top.cls) {
    case C_OPERAND:
      make_value(t, top.val);
      return C_OPERAND;
    case C_VALUE: {
      uint8_t below = at(t - 1).cls;
      if (below >= C_NOT) return apply_unary();
      if (below < C_OR) {
        note_problem(PR_NO_OPERATOR_BELOW);
        skip_expression();
        return C_END;
      }
      if (at(t - 2).cls == C_VALUE) return apply_binary();
      note_problem(PR_NO_LEFT);  // "OR 5" gives 5
      --top_;
      make_value(t - 1, top.val);
      return below;
    }
    case C_OPEN:
      note_problem(PR_OPEN_ON_TOP);
      skip_expression();
      return C_END;
    case C_CLOSE:
      if (at(t - 1).cls == C_VALUE) {
        uint16_t v = at(t - 1).val;
        top_ -= 2;
        make_value(t - 2, v);
      } else {
        note_problem(PR_EMPTY_PARENS);
        --top_;
        make_value(t - 1, 0);
        forward_ref_ = true;
      }
      return C_OPEN;
    default:
      break;
  }
  if (top.cls < C_OR) return C_END;
  // An operator with nothing after it.
  note_problem(PR_NO_RIGHT);
  uint8_t cls = top.cls;
  forward_ref_ = true;
  if (cls >= C_NOT) {
    make_value(t, 0);
  } else if (at(t - 1).cls == C_VALUE) {
    --top_;
    make_value(t - 1, 0);  // "5 +" gives 0
  } else {
    note_problem(PR_NO_LEFT);
    make_value(t, 0);
  }
  return cls;
}

void Parser::report() {
  switch (problem_) {
    case PR_APPLY:
      queue_err(run_, E_EVAL_MALFUNCTION | ERR_TEXT, "APPLY");
      break;
    case PR_UAPPLY:
      queue_err(run_, E_EVAL_MALFUNCTION | ERR_TEXT, "UAPPLY");
      break;
    case PR_NO_OPERATOR_BELOW:
    case PR_OPEN_ON_TOP:
    case PR_ACTION_X:
      queue_err(run_, E_EVAL_MALFUNCTION | ERR_TEXT, "EXPR");
      break;
    case PR_STACK_FULL:
      queue_err(run_, W_SYNTAX);
      break;
    case PR_EMPTY:
    case PR_NO_LEFT:
    case PR_NO_RIGHT:
    case PR_EMPTY_PARENS:
      queue_err(run_, E_MISSING_ARGUMENT);
      break;
    case PR_NO_CLOSE:
      queue_err(run_, E_MISSING_PAREN);
      break;
    case PR_NO_OPERATOR:
      queue_err(run_, E_MISSING_OPERATOR);
      break;
    case PR_DIVIDE_BY_ZERO:
      queue_err(run_, E_DIVISION_BY_ZERO);
      break;
    default:
      break;
  }
}

uint16_t Parser::evaluate() {
  forward_ref_ = false;
  for (int i = 0; i <= START; ++i) stack_[i] = {C_END, 0, 0};
  read_element();
  for (;;) {
    uint8_t action = action_table[at(head_).cls][el_.cls];
    if (action == A) break;
    switch (action) {
      case S:
      case S1:
        if (top_ == LAST) {
          note_problem(PR_STACK_FULL);
          skip_expression();
          continue;
        }
        ++top_;
        at(top_) = {el_.cls, el_.val, head_};
        head_ = top_;
        read_element();
        break;
      case R: {
        skipped_ = false;
        uint8_t r;
        do {
          r = reduce_one();
        } while (!skipped_ && !is_shift(action_table[at(head_).cls][r]));
        break;
      }
      case E:
        el_.cls = C_END;
        break;
      case P:
        note_problem(PR_NO_CLOSE);
        unscan(run_);
        el_ = {C_CLOSE, 0};
        prev_operand_ = true;
        break;
      case O:
        note_problem(PR_NO_OPERATOR);
        unscan(run_);
        el_ = {C_ADD, OP_ADD};
        prev_operand_ = false;
        break;
      default:
        note_problem(PR_ACTION_X);
        skip_expression();
        break;
    }
  }
  unscan(run_);
  uint16_t result = 0;
  if (top_ == START + 1 && at(top_).cls == C_VALUE) {
    result = at(top_).val;
  } else {
    note_problem(PR_EMPTY);
    forward_ref_ = true;
  }
  report();
  return result;
}

// Most expressions are one name or one decimal number and the end of the
// statement. Such an expression is read here without the parser and its
// dispatch, with the parser's outcome: its value, forward_ref, its one
// possible warning, and the scanner left as the parser leaves it (the end
// of the statement scanned and put back). False, with nothing changed, for
// any other expression.
bool single_operand(Run& run, uint16_t& value) {
  ScanState& s = run.scan;
  const uint8_t* p = skip_blanks(run.in.scan_pos);
  const uint8_t* e = p;
  bool name = char_class[*p] == CC_IDENT;
  if (name) {
    if (p == run.in.line_start) return false;  // a label
    e = skip_name(p);
  } else {
    // Only digits: no radix suffix, no diagnostic.
    while (has_flag(*e, CF_DECIMAL)) ++e;
    if (e == p || has_flag(*e, CF_IDENT)) return false;
  }
  const uint8_t* end = statement_end_at(run, e);
  if (!end) return false;
  bool forward = false;
  if (name) {
    copy_ident(run, p);
    if (find_operator_word(run)) return false;
    if (run.observer) observe_use(run, s.tok_text, p);
    if (const sym_entry* sym = run.names.find_sym(s.tok_text, s.tok_key)) {
      value = sym->value;
      if ((sym->flags & SYM_UNDEF) && run.eval.undef_warn) queue_err(run, W_UNDEFINED_SYMBOL | ERR_TEXT, s.tok_text);
    } else {
      value = 0;
      forward = true;
    }
  } else {
    value = s.tok_value = scan_number(run, p);
  }
  run.eval.forward_ref = forward;
  // The end, scanned and put back: the scanner stays at it.
  scan_statement_end(run, end);
  return true;
}

}  // namespace

uint16_t eval_expr(Run& run) {
  uint16_t value = 0;
  if (run.fast_paths && single_operand(run, value)) return value;
  return Parser(run).evaluate();
}

uint16_t eval_cond(Run& run) {
  uint16_t v = eval_expr(run);
  if (run.eval.forward_ref) queue_err(run, E_FORWARD_REFERENCE);
  return v;
}

uint16_t string_value(Run& run, const char* text, int len) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  uint16_t v = 0;
  int i = 0;
  for (int n = 0; n < 2 && i < len; ++n) {
    uint16_t c = t[i++];
    if (c == '\\') {
      if (i >= len) {
        queue_err(run, E_NO_CLOSING_QUOTE);
        c = 0;
      } else {
        uint8_t e = t[i++];
        if (has_flag(e, CF_CONTROL)) {
          queue_err(run, W_STRING_CHARACTER);
          c = e;
        } else {
          switch (e) {
            case '0':
              c = 0;
              break;
            case 'b':
              c = 8;
              break;
            case 'f':
              c = 12;
              break;
            case 'n':
              c = 10;
              break;
            case 'r':
              c = 13;
              break;
            case 't':
              c = 9;
              break;
            case 'x':
              if (i >= len) {  // "\x" ends the string: a character 0
                queue_err(run, W_SYNTAX);
                c = 0;
                break;
              }
              if (!has_flag(t[i], CF_HEX)) queue_err(run, W_SYNTAX);
              c = hex_digit_value(t[i++]);
              if (i < len && has_flag(t[i], CF_HEX)) c = static_cast<uint16_t>(c * 16 + hex_digit_value(t[i++]));
              c &= 0xFF;
              break;
            default:
              c = e;
              break;
          }
        }
      }
    }
    v = static_cast<uint16_t>(v * 256 + c);
  }
  return v;
}

void observe_use(Run& run, const char* name, const uint8_t* at) {
  bool in_expansion = run.expansion_depth > 0;
  uint32_t column = in_expansion ? 0 : static_cast<uint32_t>(at - run.in.line_start);
  run.observer->symbol_used(name, current_place(run), column, in_expansion);
}

}  // namespace mxp
