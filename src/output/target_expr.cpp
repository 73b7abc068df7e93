#include "output/target_expr.h"

#include <array>
#include <string_view>

#include "input/lexemes.h"
#include "input/operators.h"
#include "input/scanner.h"
#include "state/run.h"
#include "symbols/evaluator.h"

namespace mxp {
namespace {

constexpr uint16_t TRUE_VALUE = 0xFFFF;
constexpr const char* WORD_MASK = " & 0FFFFh)";  // cuts a wider value to mxp's 16 bits
constexpr const char* BYTE_MASK = " & 0FFh)";

// What the assembler's operation needs of its operands, and gives.
enum SpellingFlag : uint8_t {
  EXACT_LEFT = 0x01,    // the left operand's value, not just its low 16 bits, decides
  EXACT_RIGHT = 0x02,   // the same for the right operand
  EXACT_RESULT = 0x04,  // the result is a 16-bit value when the operands are
  KEEPS_EXACT = 0x08,   // the result is a 16-bit value when both operands are
  COMPARISON = 0x10,    // true is 1 for the assembler: negated to mxp's -1
};

struct Spelling {
  uint16_t op;
  std::string_view text;
  uint8_t flags;
};

// The binary operators of mxp's operator table, as nasm and yasm write them.
constexpr auto binary_spellings = std::to_array<Spelling>({
    {OP_ADD, "+", 0},
    {OP_SUB, "-", 0},
    {OP_MUL, "*", 0},
    {OP_DIV, "/", EXACT_LEFT | EXACT_RIGHT | EXACT_RESULT},
    {OP_MOD, "%", EXACT_LEFT | EXACT_RIGHT | EXACT_RESULT},
    {OP_AND, "&", KEEPS_EXACT},
    {OP_OR, "|", KEEPS_EXACT},
    {OP_XOR, "^", KEEPS_EXACT},
    {OP_SHL, "<<", 0},  // the count as mxp takes it: binary() below
    {OP_SHR, ">>", EXACT_LEFT | EXACT_RESULT},
    {OP_EQ, "==", EXACT_LEFT | EXACT_RIGHT | COMPARISON},
    {OP_NE, "!=", EXACT_LEFT | EXACT_RIGHT | COMPARISON},
    {OP_LT, "<", EXACT_LEFT | EXACT_RIGHT | COMPARISON},
    {OP_LE, "<=", EXACT_LEFT | EXACT_RIGHT | COMPARISON},
    {OP_GT, ">", EXACT_LEFT | EXACT_RIGHT | COMPARISON},
    {OP_GE, ">=", EXACT_LEFT | EXACT_RIGHT | COMPARISON},
});

const Spelling* binary_spelling(uint16_t op) {
  for (const Spelling& s : binary_spellings)
    if (s.op == op) return &s;
  return nullptr;
}

// A translated operand: its text, and whether its value for the assembler
// is mxp's 16-bit value itself, not just the same in its low 16 bits.
struct Node {
  std::string text;
  bool exact = true;
  bool single = true;    // one number or name: needs no parentheses
  bool wrapped = false;  // in parentheses of its own
  bool known = false;    // a number: value is its value
  uint16_t value = 0;
  bool byte = false;  // a value from 0 to 255 (LOW)
};

std::string exact_text(const Node& n) {
  if (n.exact) return n.text;
  return "(" + n.text + WORD_MASK;
}

Node number(uint16_t value) { return {std::to_string(value), true, true, false, true, value, value <= 0xFF}; }

constexpr uint16_t SHIFT_COUNT_MASK = 0xFF;  // mxp shifts by the count's low byte
constexpr uint16_t SHIFT_OUT = 16;           // and a count from 16 up leaves 0

bool is_shift(uint16_t op) { return op == OP_SHL || op == OP_SHR; }

// The grouping is mxp's evaluator's, level by level from the loosest:
//   or   := and { OR and }
//   and  := rel { (AND | XOR) rel }
//   rel  := add { (EQ | NE | LT | LE | GT | GE) add }
//   add  := mul { (+ | -) mul }
//   mul  := unary { (* | / | MOD | SHL | SHR) unary }
//   unary := NOT rel | (HIGH | LOW | + | -) unary | operand | ( or )
// NOT takes everything up to the next AND, XOR or OR, as mxp reads it.
class Translator {
 public:
  Translator(Run& run, TargetExpr& out) : run_(run), out_(out) { next(); }

  Node expression() { return or_level(); }
  bool at_end() const { return ok_ && token_ == TOK_EOS; }

 private:
  void next() { token_ = scan_token(run_); }

  bool is_operator(uint8_t cls) const { return token_ == TOK_OPERATOR && run_.scan.tok_prec == cls; }

  Node binary(uint16_t op, const Node& left, const Node& right) {
    const Spelling* s = binary_spelling(op);
    if (!s) {
      ok_ = false;
      return number(0);
    }
    std::string l = (s->flags & EXACT_LEFT) ? exact_text(left) : left.text;
    std::string r = (s->flags & EXACT_RIGHT) ? exact_text(right) : right.text;
    if (is_shift(op)) {
      // The count as mxp takes it: its low byte, and from 16 up all bits
      // shifted out. The assembler's own shifts wrap at 64.
      if (right.known && (right.value & SHIFT_COUNT_MASK) >= SHIFT_OUT) return number(0);
      if (right.known) {
        r = std::to_string(right.value & SHIFT_COUNT_MASK);
      } else {
        std::string count = right.byte ? right.text : "(" + right.text + BYTE_MASK;
        // Below 16 by the count itself; from 16 up by 16 more, which (count
        // + 0F0h) >> 8, 1 just then, adds.
        std::string shift(s->text);
        Node n;
        n.single = false;
        n.wrapped = true;
        n.exact = s->flags & EXACT_RESULT;
        n.text = "((" + l + " " + shift + " (" + count + " & 0Fh)) " + shift + " (((" + count + " + 0F0h) >> 8) * 16))";
        return n;
      }
    }
    Node n;
    n.single = false;
    n.wrapped = !(s->flags & COMPARISON);
    n.text = "(" + l + " " + std::string(s->text) + " " + r + ")";
    if (s->flags & COMPARISON) {
      out_.compares = true;
      n.text = "-" + n.text;
    }
    n.exact = (s->flags & EXACT_RESULT) || ((s->flags & KEEPS_EXACT) && left.exact && right.exact);
    return n;
  }

  template <class Level, class IsOperator>
  Node left_to_right(Level next_level, IsOperator is_op) {
    Node left = (this->*next_level)();
    while (ok_ && is_op()) {
      uint16_t op = run_.scan.tok_value;
      if (token_ == '+') op = OP_ADD;
      if (token_ == '-') op = OP_SUB;
      if (token_ == '*') op = OP_MUL;
      if (token_ == '/') op = OP_DIV;
      next();
      Node right = (this->*next_level)();
      left = binary(op, left, right);
    }
    return left;
  }

  Node or_level() {
    return left_to_right(&Translator::and_level, [this] { return is_operator(C_OR); });
  }
  Node and_level() {
    return left_to_right(&Translator::rel_level, [this] { return is_operator(C_AND); });
  }
  Node rel_level() {
    return left_to_right(&Translator::add_level, [this] { return is_operator(C_REL); });
  }
  Node add_level() {
    return left_to_right(&Translator::mul_level, [this] { return token_ == '+' || token_ == '-'; });
  }
  Node mul_level() {
    return left_to_right(&Translator::unary, [this] { return token_ == '*' || token_ == '/' || is_operator(C_MUL); });
  }

  Node prefixed(std::string_view op, const Node& arg, bool exact) {
    Node n;
    n.single = false;
    n.exact = exact;
    bool grouped = arg.single || arg.wrapped;
    n.text = std::string(op) + (grouped ? arg.text : "(" + arg.text + ")");
    return n;
  }

  Node unary() {
    if (token_ == '+') {
      next();
      return unary();
    }
    if (token_ == '-') {
      next();
      return prefixed("-", unary(), false);
    }
    if (token_ != TOK_OPERATOR) return operand();
    uint16_t op = run_.scan.tok_value;
    next();
    Node n;
    n.single = false;
    n.wrapped = true;
    switch (op) {
      case OP_NOT:
        return prefixed("~", rel_level(), false);
      case OP_HIGH:
        n.text = "(" + exact_text(unary()) + " >> 8)";
        return n;
      case OP_LOW:
        n.text = "(" + unary().text + BYTE_MASK;
        n.byte = true;
        return n;
      default:
        ok_ = false;
        return number(0);
    }
  }

  Node operand() {
    ScanState& s = run_.scan;
    Node n;
    switch (token_) {
      case TOK_NUMBER:
        n = number(s.tok_value);
        break;
      case TOK_STRING:
        n = number(string_value(run_, s.tok_text, s.tok_text_len));
        break;
      case TOK_NUL:
        // NUL is true when the statement ends after it; it reads that token.
        n = number(scan_token(run_) == TOK_EOS ? TRUE_VALUE : 0);
        break;
      case TOK_HERE:
        n.text = "$";
        out_.depends = out_.unknown = true;
        break;
      case TOK_NAME: {
        const sym_entry* sym = run_.names.find_sym(s.tok_text, s.tok_key);
        if (sym && !(sym->flags & SYM_UNDEF)) {
          n = number(sym->value);
          break;
        }
        // As the source spells it: the assembler tells case apart.
        n.text.assign(reinterpret_cast<const char*>(s.tok_start),
                      static_cast<size_t>(skip_name(s.tok_start) - s.tok_start));
        out_.depends = true;
        out_.unknown = out_.unknown || !sym;
        break;
      }
      case '(': {
        next();
        n = or_level();
        if (token_ != ')') ok_ = false;
        break;
      }
      default:
        ok_ = false;
        return number(0);
    }
    next();
    return n;
  }

  Run& run_;
  TargetExpr& out_;
  uint16_t token_ = TOK_EOS;
  bool ok_ = true;
};

}  // namespace

TargetExpr translate_operand(Run& run, uint16_t value) {
  // Read a second time, the operand raises nothing new; what a first
  // reading hid behind an earlier diagnostic stays hidden.
  RunObserver* observer = run.observer;
  uint8_t queued = run.errs.count;
  uint32_t raised = run.errs.errors_raised;
  run.observer = nullptr;
  TargetExpr out;
  Translator t(run, out);
  Node n = t.expression();
  out.whole = t.at_end();
  run.observer = observer;
  run.errs.count = queued;
  run.errs.errors_raised = raised;
  if (!out.depends) {
    out.text = std::to_string(value);
    return out;
  }
  // The outermost parentheses are not needed.
  out.text = n.wrapped ? n.text.substr(1, n.text.size() - 2) : n.text;
  return out;
}

}  // namespace mxp
