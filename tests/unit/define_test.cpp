// Definitions: the formal-name list, the capture of bodies and the encoding
// of body lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body_cases.h"
#include "diagnostics/error.h"
#include "output/report.h"
#include "harness.h"
#include "macros/body.h"
#include "macros/define.h"
#include "state/run.h"
#include "symbols/name_table.h"

namespace mxp {
namespace {

// A stored body up to and including its closing zero byte; the byte after
// REF is data, whatever its value.
std::string stored_body(const uint8_t* body) {
  const uint8_t* p = body;
  while (*p) p += *p == REF ? 2 : 1;
  return std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(p + 1 - body));
}

// Defines M from the lines given and returns it.
const macro_entry* define(test::TestRun& t, const std::string& text) {
  t.source(text);
  t.step();
  return t.run().names.find_macro("M");
}

class Encoding : public ::testing::TestWithParam<test::BodyCase> {};

TEST_P(Encoding, StoredLine) {
  const test::BodyCase& c = GetParam();
  test::TestRun t;
  t.run().opt.expandcomments = c.expand_comments;
  std::string text = "M\t%MACRO\t" + c.formals + "\r\n";
  if (!c.locals.empty()) text += "\t%LOCAL\t" + c.locals + "\r\n";
  text += c.line + "\r\n\t%ENDM\r\n\tEND\r\n";
  const macro_entry* m = define(t, text);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->body, nullptr);
  // The %LOCAL line is not stored; the closing line is, and ends the body.
  EXPECT_EQ(stored_body(m->body), c.stored + "\r\n\t%ENDM\r\n" + std::string(1, '\0'));
  EXPECT_FALSE(t.run().end_seen);
}

INSTANTIATE_TEST_SUITE_P(BodyLines, Encoding, ::testing::ValuesIn(test::body_cases()));

// Whole definitions: what is stored, the counts, and the first diagnostic
// reported while the definition was read.
struct DefinitionCase {
  const char* what;
  std::vector<std::string> lines;   // the definition, from its %MACRO line on
  std::vector<std::string> stored;  // the stored lines, without their CR LF
  int formals;
  int locals;
  const char* reported;  // text of the first diagnostic line, or ""
};

std::ostream& operator<<(std::ostream& os, const DefinitionCase& c) { return os << c.what; }

const DefinitionCase DEFINITION_CASES[] = {
    {"no formals", {"M\t%MACRO", "\tnop", "\t%ENDM"}, {"\tnop", "\t%ENDM"}, 0, 0, ""},
    {"%LOCAL and %GENSYM lines at the outer level are not stored",
     {"M\t%MACRO\tA", "\t%LOCAL\tT1,T2", "\tjmp T2", "\t%GENSYM\tT3", "\tjmp T3", "\t%ENDM"},
     {"\tjmp " + test::ref(3), "\tjmp " + test::ref(4), "\t%ENDM"},
     1,
     3,
     ""},
    {"a name used before its %LOCAL line is not replaced on that line",
     {"M\t%MACRO", "\tjmp T", "\t%LOCAL\tT", "\tjmp T", "\t%ENDM"},
     {"\tjmp T", "\tjmp " + test::ref(1), "\t%ENDM"},
     0,
     1,
     ""},
    {"in a %LOCAL line a blank before the comma ends the list",
     {"M\t%MACRO", "\t%LOCAL\tA , B", "\tdb A,B", "\t%ENDM"},
     {"\tdb " + test::ref(1) + ",B", "\t%ENDM"},
     0,
     1,
     ""},
    {"a nested definition is stored whole, with the outer formals replaced",
     {"M\t%MACRO\tA", "N\t%MACRO\tB", "\tdb A,B", "\t%LOCAL\tT", "\t%ENDM", "\tdb A", "\t%ENDM"},
     {"N\t%MACRO\tB", "\tdb " + test::ref(1) + ",B", "\t%LOCAL\tT", "\t%ENDM", "\tdb " + test::ref(1), "\t%ENDM"},
     1,
     0,
     ""},
    {"blocks nest, and any closing line closes any opening one",
     {"M\t%MACRO", "L1: %REPT 3", "L2:%FOR I = 1 TO 2", "\t%ENDM", "\t%ENDREPT", "\t%ENDFOR"},
     {"L1: %REPT 3", "L2:%FOR I = 1 TO 2", "\t%ENDM", "\t%ENDREPT", "\t%ENDFOR"},
     0,
     0,
     ""},
    {"%ENDM in the first column does not close", {"M\t%MACRO", "%ENDM", "X\t%ENDM"}, {"%ENDM", "X\t%ENDM"}, 0, 0, ""},
    {"sixteen formals",
     {"M\t%MACRO\tA,B,C,D,E,F,G,H,I,J,K,L,N,O,P,Q", "\tdb Q", "\t%ENDM"},
     {"\tdb " + test::ref(16), "\t%ENDM"},
     16,
     0,
     ""},
    {"a seventeenth formal is dropped",
     {"M\t%MACRO\tA,B,C,D,E,F,G,H,I,J,K,L,N,O,P,Q,R", "\tdb Q,R", "\t%ENDM"},
     {"\tdb " + test::ref(16) + ",R", "\t%ENDM"},
     16,
     0,
     "MAIN.ASM:1 Error   P2016: Too many formal parameters"},
    {"a formal that is no name still takes its number",
     {"M\t%MACRO\t1,B", "\tdb B", "\t%ENDM"},
     {"\tdb " + test::ref(2), "\t%ENDM"},
     2,
     0,
     "MAIN.ASM:1 Error   P2010: Invalid formal parameter name"},
    {"a keyword formal is entered by its name, which only a label matches",
     {"M\t%MACRO\tAND,B", "AND\tdb 1 AND 2,B", "\t%ENDM"},
     {test::ref(1) + "\tdb 1 AND 2," + test::ref(2), "\t%ENDM"},
     2,
     0,
     "MAIN.ASM:1 Error   P2010: Invalid formal parameter name"},
    {"END inside the body keeps what was read",
     {"M\t%MACRO\tA", "\tdb A", "\tEND"},
     {"\tdb " + test::ref(1)},
     1,
     0,
     "MAIN.ASM:3 Error   P2012: END statement encountered unexpectedly"},
};

class Definitions : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(Definitions, StoredBodyAndCounts) {
  const DefinitionCase& c = GetParam();
  std::string text = test::crlf_lines(c.lines);
  std::string expected = test::crlf_lines(c.stored);
  expected += '\0';
  test::TestRun t;
  const macro_entry* m = define(t, text + "\tEND\r\n");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->body, nullptr);
  EXPECT_EQ(stored_body(m->body), expected);
  EXPECT_EQ(m->formal_count, c.formals);
  EXPECT_EQ(m->local_count, c.locals);
  flush_errs(t.run());  // a diagnostic of the last line read goes out as the run ends
  std::string first = t.reported().substr(0, t.reported().find('\n'));
  EXPECT_EQ(first, c.reported);
  // The definition was read to its end, and the stack holds nothing of it.
  EXPECT_EQ(t.run().stack.top(), 1);
}

INSTANTIATE_TEST_SUITE_P(Bodies, Definitions, ::testing::ValuesIn(DEFINITION_CASES));

TEST(Definition, EveryLineIsWrittenCommented) {
  test::TestRun t;
  t.source("M\t%MACRO\tA\r\n\t%LOCAL\tT\r\n\tdb A\r\n\t%ENDM\r\n\tEND\r\n", test::Expansion::capture);
  t.step();
  EXPECT_EQ(t.expansion(), ";M\t%MACRO\tA\r\n;\t%LOCAL\tT\r\n;\tdb A\r\n;\t%ENDM\r\n");
}

TEST(Definition, ANewDefinitionHidesTheOldOne) {
  test::TestRun t;
  t.source("M\t%MACRO\r\n\tone\r\n\t%ENDM\r\nM\t%MACRO\r\n\ttwo\r\n\t%ENDM\r\n\tEND\r\n");
  t.step();
  const macro_entry* first = t.run().names.find_macro("M");
  t.step();
  const macro_entry* second = t.run().names.find_macro("M");
  ASSERT_NE(second, first);
  EXPECT_EQ(stored_body(first->body), std::string("\tone\r\n\t%ENDM\r\n") + '\0');
  EXPECT_EQ(stored_body(second->body), std::string("\ttwo\r\n\t%ENDM\r\n") + '\0');
}

// The list holds 32 entries for blocks, which fill it in their own way.
TEST(FormalList, HoldsThirtyTwoEntriesAndFindsTheLowest) {
  test::TestRun t;
  mxp::Run& run = t.run();
  formals_clear(run);
  EXPECT_EQ(formal_add(run, "X"), 1);
  EXPECT_EQ(formal_add(run, "& & &"), 2);
  EXPECT_EQ(formal_add(run, "X"), 3);
  EXPECT_EQ(formal_index(run, "X", 1), 1);
  EXPECT_EQ(formal_index(run, "XY", 1), 1);  // only len bytes are compared
  EXPECT_EQ(formal_index(run, "XY", 2), 0);
  EXPECT_EQ(formal_index(run, "", 0), 0);
  for (int k = 4; k <= FORMALS_MAX; ++k) EXPECT_EQ(formal_add(run, ("F" + std::to_string(k)).c_str()), k);
  EXPECT_EQ(t.queued_code(), 0);
  EXPECT_EQ(formal_add(run, "LAST"), 0);
  EXPECT_EQ(t.queued_code(), 2016);
  EXPECT_EQ(formal_index(run, "F32", 3), FORMALS_MAX);
  formals_clear(run);
  EXPECT_EQ(formal_index(run, "X", 1), 0);
}

}  // namespace
}  // namespace mxp
