// The expression evaluator: one row per expression, with its value, the
// forward-reference flag, the one diagnostic reported for it and the token
// left for the caller.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "harness.h"
#include "input/scanner.h"
#include "state/run.h"
#include "symbols/evaluator.h"
#include "symbols/name_table.h"

namespace mxp {
namespace {

constexpr int ANY = -1;

struct ExprCase {
  std::string expr;
  int value;  // or ANY
  bool forward_ref;
  uint16_t diag;            // code of the first diagnostic, 0 for none
  uint16_t left = TOK_EOS;  // the token the caller reads next
};

std::ostream& operator<<(std::ostream& os, const ExprCase& c) { return os << "'" << c.expr << "'"; }

// A line with the expression after a blank, and the symbols FIVE (5, by
// EQU) and UNDEF (3, still marked undefined).
class ExprLine : public test::TestRun {
 public:
  explicit ExprLine(const std::string& expr) {
    sym_entry* five = run().names.add_sym("FIVE");
    five->value = 5;
    five->flags = SYM_EQU;
    sym_entry* undef = run().names.add_sym("UNDEF");
    undef->value = 3;
    undef->flags = SYM_UNDEF;
    set_line(" " + expr);
  }
  uint16_t diag() const { return queued_code(); }
  std::string diag_text() const { return queued_text(); }
};

std::string nested(int depth, const std::string& inner) {
  return std::string(static_cast<size_t>(depth), '(') + inner + std::string(static_cast<size_t>(depth), ')');
}

const ExprCase EXPR_CASES[] = {
    // Precedence and associativity.
    {"2+3*4", 14, false, 0},
    {"(2+3)*4", 20, false, 0},
    {"10-4-3", 3, false, 0},
    {"100/7", 14, false, 0},
    {"7 MOD 3", 1, false, 0},
    {"2*-3", 0xFFFA, false, 0},
    {"-2*3", 0xFFFA, false, 0},
    {"- -1", 1, false, 0},
    {"+5", 5, false, 0},
    {"10 SHL 1 + 1", 21, false, 0},
    {"1+2 EQ 3", 0xFFFF, false, 0},
    {"1 OR 2 AND 3", 3, false, 0},
    {"1 XOR 3 AND 2", 2, false, 0},
    {"6 AND 3 XOR 1", 3, false, 0},
    {"3 XOR 5 OR 8", 14, false, 0},
    {"1 AND 2 EQ 2", 1, false, 0},
    {"1 EQ 1 EQ 1", 0, false, 0},
    {"NOT 0 EQ 1", 0xFFFF, false, 0},
    {"NOT 0 AND 0", 0, false, 0},
    {"NOT 0 OR 1", 0xFFFF, false, 0},
    {"NOT 1 + 1", 0xFFFD, false, 0},
    {"HIGH 1234H", 0x12, false, 0},
    {"LOW 1234H", 0x34, false, 0},
    {"HIGH -1", 0xFF, false, 0},
    {"HIGH 1234H + 1", 0x13, false, 0},
    {"HIGH 1234H * 2", 0x24, false, 0},
    {"LOW (1234H+1)", 0x35, false, 0},
    {"high 1234h", 0x12, false, 0},

    // Unsigned arithmetic, comparisons and shifts.
    {"-1", 0xFFFF, false, 0},
    {"1-2", 0xFFFF, false, 0},
    {"300*300", 24464, false, 0},
    {"-6/2", 0x7FFD, false, 0},
    {"-1 MOD 10", 5, false, 0},
    {"-1 LT 0", 0, false, 0},
    {"-1 GT 1", 0xFFFF, false, 0},
    {"1 LT 2 LT 3", 0, false, 0},
    {"2 NE 2", 0, false, 0},
    {"2 LE 2", 0xFFFF, false, 0},
    {"2 GE 3", 0, false, 0},
    {"2 GT 1 AND 3 LT 4", 0xFFFF, false, 0},
    {"1 SHL 4", 16, false, 0},
    {"8000H SHR 15", 1, false, 0},
    {"1 SHL 16", 0, false, 0},
    {"8000H SHR 16", 0, false, 0},
    {"1 SHL 256", 1, false, 0},
    {"1 SHL 257", 2, false, 0},

    // Strings.
    {"'A'", 0x41, false, 0},
    {"'AB'", 0x4142, false, 0},
    {"'ABC'", 0x4142, false, 0},
    {"''", 0, false, 0},
    {"'AB'+1", 0x4143, false, 0},
    {"'\\n'", 10, false, 0},
    {"'\\x4A'", 0x4A, false, 0},
    {"'\\x41\\x42'", 0x4142, false, 0},
    {"'\\x7G'", 0x0747, false, 0},
    {"'\\0A'", 0x0041, false, 0},
    {"'\\b\\f'", 0x080C, false, 0},
    {"'\\r\\t'", 0x0D09, false, 0},
    {"'\\q'", 'q', false, 0},
    {"\"\\\\\"", '\\', false, 0},
    {"\"\\'\"", '\'', false, 0},
    {"'\\\t'", 9, false, 0},
    {"'\\xFF\\xFF'", 0xFFFF, false, 0},
    {"'\xC1'", 0xC1, false, 1001},
    {"'\\xG'", 0x10, false, 1006},
    {"'\\x'", ANY, false, 1006},
    {"'A\\'", 0x4100, false, 2004},
    {"'AB\\x'", 0x4142, false, 0},

    // NUL, $ and names.
    {"NUL", 0xFFFF, false, 0},
    {"NUL ;x", 0xFFFF, false, 0},
    {"NUL X", 0, false, 0},
    {"NUL ,", 0, false, 0},
    {"NUL X Y", 0, true, 0, TOK_NAME},  // Y is read, and not found, before it ends the expression
    {"NOT NUL", 0, false, 0},
    {"$", 0, true, 0},
    {"$+2", 2, true, 0},
    {"FIVE*2", 10, false, 0},
    {"five", 5, false, 0},
    {"FOO", 0, true, 0},
    {"FOO+1", 1, true, 0},
    {"UNDEF+1", 4, false, 1005},

    // One operand and the end of the statement, and near misses.
    {"FIVE ;x", 5, false, 0},
    {"five\t ", 5, false, 0},
    {"UNDEF ;x", 3, false, 1005},
    {"FOO ;x", 0, true, 0},
    {"FIVE,", 5, false, 0, ','},
    {"FIVE FIVE", 5, false, 0, TOK_NAME},
    {"TO", 0, true, 2019, TOK_TO},
    {"AND", 0, true, 2019},
    {"not ;x", 0, true, 2019},
    {"nul", 0xFFFF, false, 0},
    {"0042", 42, false, 0},
    {"65537 ;x", 1, false, 0},
    {"12G", 12, true, 0, TOK_NAME},  // G is read, and not found
    {"10H", 16, false, 0},
    {"101B", 5, false, 0},
    {"19Q", 17, false, 2002},
    {"123456H", 0x3456, false, 2001},
    {"7(", 7, false, 0, '('},

    // Repairs, and the one problem reported.
    {"", 0, true, 2019},
    {"(1", 1, false, 2021},
    {"1)", 1, false, 0, ')'},
    {"()", 0, true, 2019},
    {"(", 0, true, 2021},
    {"1 2", 1, false, 0, TOK_NUMBER},
    {"1 NOT 0", 0, false, 2020},
    {"(1)HIGH 2", 1, false, 2020},
    {"5 +", 0, true, 2019},
    {"* 3", 3, false, 2019},
    {"OR 5", 5, false, 2019},
    {"NOT", 0, true, 2019},
    {"5/0", 0, false, 2017},
    {"5 MOD 0", 0, false, 2017},
    {"5/0 +", 0, true, 2019},
    {"5/0 + (1", 1, false, 2021},
    {"(1 +", 0, true, 2019},

    // Where the expression ends.
    {"1, 2", 1, false, 0, ','},
    {"3 TO 5", 3, false, 0, TOK_TO},
    {"1 ; comment", 1, false, 0},
    {"1 'A'", 1, false, 0, TOK_STRING},
    {"1 (2)", 1, false, 0, '('},
    {"(1)(2)", 1, false, 0, '('},
    {"1 = 2", 1, false, 0, '='},
    {"1 END", 1, false, 0, TOK_END},

    // The work stack: 97 nested parentheses fit, 98 do not.
    {nested(97, "1"), 1, false, 0},
    {nested(96, "1+2"), 3, false, 0},
    {nested(97, "1+2"), 0, true, 1006},
    {nested(98, "1"), 0, true, 1006},
    {nested(98, "1") + ", 5", 0, true, 1006, ','},
};

class EvalTable : public ::testing::TestWithParam<ExprCase> {};

TEST_P(EvalTable, ValueFlagReportAndNextToken) {
  const ExprCase& c = GetParam();
  ExprLine e(c.expr);
  uint16_t v = eval_expr(e.run());
  if (c.value != ANY) {
    EXPECT_EQ(v, c.value);
  }
  EXPECT_EQ(e.run().eval.forward_ref, c.forward_ref);
  EXPECT_EQ(e.diag(), c.diag);
  EXPECT_EQ(scan_token(e.run()), c.left);
}

INSTANTIATE_TEST_SUITE_P(Expressions, EvalTable, ::testing::ValuesIn(EXPR_CASES));

TEST(Eval, UndefinedSymbolWarningNamesTheSymbol) {
  ExprLine e("1+UNDEF");
  EXPECT_EQ(eval_expr(e.run()), 4);
  EXPECT_EQ(e.diag(), 1005);
  EXPECT_EQ(e.diag_text(), "UNDEF");
}

TEST(Eval, NoUndefinedSymbolWarningWhileUndefWarnIsClear) {
  ExprLine e("UNDEF+1");
  e.run().eval.undef_warn = false;
  EXPECT_EQ(eval_expr(e.run()), 4);
  EXPECT_FALSE(e.run().eval.forward_ref);
  EXPECT_EQ(e.diag(), 0);
}

// The parser puts the end of the statement back: the scanner is left at it
// with nothing in hand, whatever the expression.
TEST(Eval, LeavesTheScannerAtTheEndOfTheStatement) {
  for (const char* expr : {"FIVE", "FIVE  ", "UNDEF ;x", "FOO", "12\t;x", "(FIVE)  ;x", "1+FIVE", "NUL"}) {
    SCOPED_TRACE(expr);
    ExprLine e(expr);
    e.run().scan.tok_value = 99;
    eval_expr(e.run());
    const ScanState& s = e.run().scan;
    std::string line = std::string(" ") + expr;
    size_t end = line.find(';') == std::string::npos ? line.size() : line.find(';');  // the comment or the line end
    EXPECT_EQ(static_cast<size_t>(e.run().in.scan_pos - e.run().in.line_start), end);
    EXPECT_EQ(s.tok_start, e.run().in.scan_pos);
    EXPECT_EQ(s.tok_len, 0);
    EXPECT_STREQ(s.tok_text, "");
    EXPECT_EQ(s.tok_text_len, 0);
  }
}

// A name in column 1 is a label, which ends the expression before it starts.
TEST(Eval, NameInColumnOneIsNoOperand) {
  ExprLine e("");
  e.set_line("FIVE");
  EXPECT_EQ(eval_expr(e.run()), 0);
  EXPECT_TRUE(e.run().eval.forward_ref);
  EXPECT_EQ(e.diag(), 2019);
  EXPECT_EQ(scan_token(e.run()), TOK_LABEL);
}

// With EXPANDCOMMENTS a ';' in a body being captured is a token, not the
// end of the statement.
TEST(Eval, CommentScannedAsCodeEndsTheExpression) {
  ExprLine e("FIVE ;x");
  e.run().opt.expandcomments = 1;
  e.run().scan.in_body = true;
  EXPECT_EQ(eval_expr(e.run()), 5);
  EXPECT_EQ(e.diag(), 0);
  EXPECT_EQ(scan_token(e.run()), ';');
}

TEST(Eval, UndefinedSymbolAloneWarnsOnlyWhileUndefWarnIsSet) {
  ExprLine e("UNDEF");
  e.run().eval.undef_warn = false;
  EXPECT_EQ(eval_expr(e.run()), 3);
  EXPECT_FALSE(e.run().eval.forward_ref);
  EXPECT_EQ(e.diag(), 0);
  ExprLine w("UNDEF");
  EXPECT_EQ(eval_expr(w.run()), 3);
  EXPECT_EQ(w.diag(), 1005);
  EXPECT_EQ(w.diag_text(), "UNDEF");
}

struct CondCase {
  std::string expr;
  int value;
  uint16_t diag;
};

std::ostream& operator<<(std::ostream& os, const CondCase& c) { return os << "'" << c.expr << "'"; }

const CondCase COND_CASES[] = {
    {"1+1", 2, 0},  {"FOO", 0, 2018},   {"FOO+3", 3, 2018},
    {"$", 0, 2018}, {"5 +", 0, 2019},  // the evaluator's own report comes first
    {"", 0, 2019},  {"UNDEF", 3, 1005}, {"5/0", 0, 2017},
};

class CondTable : public ::testing::TestWithParam<CondCase> {};

TEST_P(CondTable, ForwardReferenceIsAnError) {
  const CondCase& c = GetParam();
  ExprLine e(c.expr);
  EXPECT_EQ(eval_cond(e.run()), c.value);
  EXPECT_EQ(e.diag(), c.diag);
}

INSTANTIATE_TEST_SUITE_P(Conditions, CondTable, ::testing::ValuesIn(COND_CASES));

TEST(Eval, EachEvaluationStartsAfresh) {
  ExprLine e("FOO , 1 , 5/0 , 2");
  EXPECT_EQ(eval_expr(e.run()), 0);
  EXPECT_TRUE(e.run().eval.forward_ref);
  EXPECT_EQ(scan_token(e.run()), ',');
  EXPECT_EQ(eval_expr(e.run()), 1);
  EXPECT_FALSE(e.run().eval.forward_ref);
  EXPECT_EQ(scan_token(e.run()), ',');
  EXPECT_EQ(eval_expr(e.run()), 0);
  EXPECT_EQ(e.diag(), 2017);
  EXPECT_EQ(scan_token(e.run()), ',');
  e.run().errs.count = 0;
  EXPECT_EQ(eval_expr(e.run()), 2);
  EXPECT_EQ(e.diag(), 0);
}

// What an evaluation leaves, to compare the one-operand shortcut with the
// parser.
struct Outcome {
  uint16_t value;
  bool forward_ref;
  uint16_t diag;
  std::string diag_text;
  ptrdiff_t pos, start;  // scan_pos and tok_start, from the line's start
  std::string tok_text;
  uint16_t tok_len, tok_value, next;
  bool operator==(const Outcome&) const = default;
};

Outcome evaluate(const std::string& expr, bool fast, bool expand_comments_in_body) {
  ExprLine e(expr);
  e.run().fast_paths = fast;
  e.run().opt.expandcomments = expand_comments_in_body;
  e.run().scan.in_body = expand_comments_in_body;
  const ScanState& s = e.run().scan;
  Outcome o{};
  o.value = eval_expr(e.run());
  o.forward_ref = e.run().eval.forward_ref;
  o.diag = e.diag();
  o.diag_text = e.diag_text();
  o.pos = e.run().in.scan_pos - e.run().in.line_start;
  o.start = s.tok_start - e.run().in.line_start;
  o.tok_text = s.tok_text;
  o.tok_len = s.tok_len;
  o.tok_value = s.tok_value;
  o.next = scan_token(e.run());
  return o;
}

// An expression of one name or one decimal number is read without the
// parser: everything it leaves must be what the parser leaves, for the
// expressions it takes and for their near misses, which it must leave to
// the parser untouched.
TEST(Eval, OneOperandShortcutLeavesWhatTheParserLeaves) {
  const char* exprs[] = {
      "FIVE",  "five  ", "UNDEF", "FOO",    "FOO ;x", "12",     "65535",  "99999", "007",  "12 ;x",   "12h",
      "12AB",  "FIVE+1", "FIVE 1", "NUL",   "TO",     "AND",    "NOT",    "12,3",  "FIVE,", "FIVE)", "$",
      "'ab'",  "",       "  ",    ";x",     "a.b?c_d", "LONGNAMEOVERTHIRTYTWOCHARACTERSLONG", "1 2", "FIVE\t;",
  };
  for (const char* expr : exprs) {
    for (bool in_body : {false, true}) {
      SCOPED_TRACE(std::string(expr) + (in_body ? " (comments as code)" : ""));
      Outcome fast = evaluate(expr, true, in_body);
      Outcome general = evaluate(expr, false, in_body);
      EXPECT_TRUE(fast == general) << "fast " << fast.value << " at " << fast.pos << ", general " << general.value
                                   << " at " << general.pos;
    }
  }
}

}  // namespace
}  // namespace mxp
