// Macro calls: reading arguments, local labels, the substitution of stored
// body lines, and the end of an expansion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body_cases.h"
#include "harness.h"
#include "macros/expansion_stack.h"
#include "macros/invoke.h"
#include "state/run.h"

namespace mxp {
namespace {

// The texts of parameters 1 up, pushed as a call pushes them.
void bind_texts(Run& run, const std::vector<std::string>& texts) {
  for (size_t k = 0; k < texts.size(); ++k) run.stack.frame.texts[k] = run.stack.push_text(run, texts[k].c_str(), true);
}

// Substitutes one stored line; returns the line built and checks that the
// whole stored line, and nothing more, was consumed.
std::string substitute(Run& run, const std::string& stored) {
  std::vector<uint8_t> bytes(stored.begin(), stored.end());
  bytes.push_back(0);  // the end of the body
  const uint8_t* after = substitute_line(run, bytes.data());
  EXPECT_EQ(after, bytes.data() + stored.size());
  EXPECT_EQ(run.in.line_buf[run.in.line_buf_len], 0);
  return std::string(reinterpret_cast<const char*>(run.in.line_buf.data()), run.in.line_buf_len);
}

class Substitution : public ::testing::TestWithParam<test::BodyCase> {};

TEST_P(Substitution, ReplayedLine) {
  const test::BodyCase& c = GetParam();
  test::TestRun t;
  bind_texts(t.run(), c.args);
  EXPECT_EQ(substitute(t.run(), c.stored + "\r\n"), c.replayed + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(BodyLines, Substitution, ::testing::ValuesIn(test::body_cases()));

TEST(Substitution, MissingTextsAndTheEmptyTextGiveNothing) {
  test::TestRun t;
  bind_texts(t.run(), {"X", ""});
  // Parameter 3 has no text: its slot holds offset 0, the empty text.
  EXPECT_EQ(substitute(t.run(), "<" + test::ref(1) + test::ref(2) + test::ref(3) + ">\n"), "<X>\n");
}

TEST(Substitution, LinesGrowPastTheBuffer) {
  test::TestRun t;
  const std::string arg(1000, 'a');
  bind_texts(t.run(), {arg});
  std::string stored = "\tdb ";
  for (int i = 0; i < 40; ++i) stored += test::ref(1) + ",";
  std::string expected = "\tdb ";
  for (int i = 0; i < 40; ++i) expected += arg + ",";
  EXPECT_EQ(substitute(t.run(), stored + std::string(500, 'x') + "\r\n"), expected + std::string(500, 'x') + "\r\n");
  // A short line after a long one is whole and ends where it should.
  EXPECT_EQ(substitute(t.run(), "\tnop\r\n"), "\tnop\r\n");
}

// Arguments as read from a call's operand field: their texts and the first
// diagnostic.
struct ArgCase {
  const char* operand;
  std::vector<std::string> texts;
  uint16_t diag = 0;
};

std::ostream& operator<<(std::ostream& os, const ArgCase& c) { return os << "'" << c.operand << "'"; }

const ArgCase ARG_CASES[] = {
    {"a b", {"a", "b"}},
    {"a,b", {"a", "b"}},
    {"a , b", {"a", "b"}},
    {"a,,b", {"a", "", "b"}},
    {",b", {"", "b"}},
    {"", {""}},
    {"Mixed_Case.1 'a, b' ; c", {"Mixed_Case.1", "'a, b'"}},
    {"a<b>c,d", {"a<b>c", "d"}},
    {"<a, b>, c", {"a, b", "c"}},
    {"<a <b> c>", {"a <b> c"}},
    {"<a ^> b>", {"a > b"}},
    {"<a ^, ^< b>", {"a , < b"}},
    {"<a>b", {"a", "b"}},
    {"<a> <b>", {"a", "b"}},
    {"<>", {""}},
    {"<a", {"a"}, 2011},
    {"<a <b>", {"a <b>"}, 2011},
    {"^,x", {",x"}},
    {"^^a", {"^a"}},
    {"^<a>", {"<a>"}},
    {"%3+4", {"7"}},
    {"%10, x", {"10", "x"}},
    {"%0FFFFH", {"65535"}},
    {"%-1", {"65535"}},
    {"%FOO+1", {"1"}, 2018},
    {"%1 2", {"1", ""}},  // whatever follows the value is taken as the separator
    {"%IF", {"%IF"}},
};

class Arguments : public ::testing::TestWithParam<ArgCase> {};

TEST_P(Arguments, TextsOfTheOperandField) {
  const ArgCase& c = GetParam();
  test::TestRun t;
  mxp::Run& run = t.run();
  t.set_line(std::string("\t") + c.operand);
  uint16_t top = run.stack.top();
  std::vector<std::string> texts;
  for (bool done = false; !done && texts.size() < 10;)
    texts.emplace_back(reinterpret_cast<const char*>(run.stack.text_at(read_argument(run, done))));
  EXPECT_EQ(texts, c.texts);
  EXPECT_EQ(t.queued_code(), c.diag);
  EXPECT_TRUE(run.scan.skip_blanks);
  // Each text lies on the stack with its terminator, one after the other.
  size_t bytes = 0;
  for (const std::string& s : texts) bytes += s.size() + 1;
  EXPECT_EQ(run.stack.top(), top + bytes);
}

INSTANTIATE_TEST_SUITE_P(Operands, Arguments, ::testing::ValuesIn(ARG_CASES));

TEST(BindArguments, MissingArgumentsAreEmptyAndExtraOnesReported) {
  struct Case {
    const char* operand;
    int count;
    int found;
    std::vector<std::string> texts;
    uint16_t diag;
  } cases[] = {
      {"a", 3, 1, {"a", "", ""}, 0},
      {"a,b,c", 3, 3, {"a", "b", "c"}, 0},
      {"a,b,c,d", 3, 3, {"a", "b", "c"}, 1004},
      {"a,b", 0, 0, {}, 0},  // a macro without formals reads nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    test::TestRun t;
    mxp::Run& run = t.run();
    t.set_line(std::string("\t") + c.operand);
    EXPECT_EQ(bind_arguments(run, c.count, 2), c.found);
    std::vector<std::string> texts;
    for (int k = 0; k < c.count; ++k)
      texts.emplace_back(reinterpret_cast<const char*>(run.stack.text_at(run.stack.frame.texts[2 + k])));
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(run.stack.frame.texts[0], 0);  // entries before first are left alone
    EXPECT_EQ(t.queued_code(), c.diag);
  }
}

TEST(LocalLabels, FourDigitsAtLeastAndWrapAfter65535) {
  test::TestRun t;
  mxp::Run& run = t.run();
  struct Case {
    uint16_t counter;
    const char* label;
  } cases[] = {{0, "??0000"}, {42, "??0042"}, {9999, "??9999"}, {10000, "??10000"}, {65535, "??65535"}};
  char label[8];
  for (const Case& c : cases) {
    run.label_counter = c.counter;
    format_label(run, label);
    EXPECT_STREQ(label, c.label);
  }
  EXPECT_EQ(run.label_counter, 0);
  format_label(run, label);
  EXPECT_STREQ(label, "??0000");
}

TEST(MacroCall, FramesTheExpansionAndNumbersLabelsAcrossCalls) {
  test::TestRun t;
  t.source(
      "M\t%MACRO\tA\r\n\t%LOCAL\tT,U\r\nT:\tdb A,U\r\n\t%ENDM\r\n"
      "L1:\tM 5\r\n"
      "\tm\t6, 7 ; two\r\n"
      "\tEND\r\n",
      test::Expansion::capture);
  t.step();  // the definition
  t.step();  // the call
  EXPECT_TRUE(t.run().stack.frame.expanding);
  EXPECT_EQ(t.run().expansion_depth, 1);
  t.step_to_end();
  EXPECT_EQ(t.run().expansion_depth, 0);
  EXPECT_FALSE(t.run().stack.frame.expanding);
  EXPECT_EQ(t.expansion(),
            ";M\t%MACRO\tA\r\n;\t%LOCAL\tT,U\r\n;T:\tdb A,U\r\n;\t%ENDM\r\n"
            "L1:\t;M 5\r\n"
            "\tlistoff\r\n"
            "??0000:\tdb 5,??0001\r\n"
            "\tliston\r\n"
            "\t;m\t6, 7 ; two\r\n"
            "-----> MAIN.ASM:6 Warning P1004: Unrecognized junk at end of operand field\r\n"
            "\tlistoff\r\n"
            "??0002:\tdb 6,??0003\r\n"
            "\tliston\r\n"
            "\tEND\r\n");
  EXPECT_EQ(t.reported(), "MAIN.ASM:6 Warning P1004: Unrecognized junk at end of operand field\n");
}

TEST(EndMacro, OutsideAnExpansionOnlyReports) {
  test::TestRun t;
  t.source("\t%ENDM\r\n\tEND\r\n", test::Expansion::capture);
  t.step();
  EXPECT_EQ(t.queued_code(), 2007);
  EXPECT_EQ(t.expansion(), ";\t%ENDM\r\n");
  EXPECT_EQ(t.run().stack.top(), 1);
}

TEST(EndMacro, WithABlockInnermostReportsAndEndsTheBlock) {
  test::TestRun t;
  t.source("\t%REPT 3\r\n\tnop\r\n\t%ENDM\r\n\tEND\r\n", test::Expansion::capture);
  t.step();  // the block is read
  t.step();  // nop
  t.step();  // %ENDM instead of %ENDREPT
  EXPECT_EQ(t.queued_code(), 2007);
  EXPECT_FALSE(t.run().stack.frame.expanding);
  EXPECT_EQ(t.run().expansion_depth, 0);
  t.step_to_end();
  EXPECT_EQ(t.expansion(),
            ";\t%REPT 3\r\n;\tnop\r\n;\t%ENDM\r\n\tlistoff\r\n"
            "\tnop\r\n"
            "\tliston\r\n"
            "\tEND\r\n"
            "-----> MAIN.ASM:4 Error   P2007: Badly placed %ENDM\r\n");
}

}  // namespace
}  // namespace mxp
