// Conditional and switch blocks: the branch taken, the lines skipped (written
// commented), nesting, and an END met while skipping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "output/report.h"
#include "harness.h"
#include "state/run.h"

namespace mxp {
namespace {

// One source and the full text it must expand to. Comparing whole expansions checks the lines left
// out as well as those taken, since a skipped line is still written, with a semicolon in front.
struct CondCase {
  const char* what;
  // A block left open here meets the END that the test adds, which is how the last two rows reach
  // their errors.
  std::vector<std::string> lines;      // the source, END follows
  // Must include that END, as its place matters: an error about an unclosed block comes after it.
  // Messages stand between the source lines, with the line number of the source, not of the
  // expansion.
  std::vector<std::string> expansion;  // the whole expansion file
};

// Lets GoogleTest print a row by its description. It must stay in the namespace of CondCase to be
// found there.
std::ostream& operator<<(std::ostream& os, const CondCase& c) { return os << c.what; }

const CondCase COND_CASES[] = {
    {"%IF takes its branch and skips to the matching %ENDIF",
     {"\t%IF 1", "\tdb 1", "\t%IF 0", "\t%ELSE", "\t%ENDIF", "\t%ELSE", "\tdb 2", "\t%ENDIF"},
     {";\t%IF 1", "\tdb 1", ";\t%IF 0", ";\t%ELSE", ";\t%ENDIF", ";\t%ELSE", ";\tdb 2", ";\t%ENDIF", "\tEND"}},
    {"the first true %ELSEIF wins; an inner block's %ELSE is not taken",
     {"\t%IF 0", "\t%IF 1", "\t%ELSE", "\tdb 3", "\t%ENDIF", "\t%ELSEIF 0", "\t%ELSEIF 1", "\tdb 4", "\t%ELSEIF 1",
      "\tdb 5", "\t%ELSE", "\tdb 6", "\t%ENDIF"},
     {";\t%IF 0", ";\t%IF 1", ";\t%ELSE", ";\tdb 3", ";\t%ENDIF", ";\t%ELSEIF 0", ";\t%ELSEIF 1", "\tdb 4",
      ";\t%ELSEIF 1", ";\tdb 5", ";\t%ELSE", ";\tdb 6", ";\t%ENDIF", "\tEND"}},
    {"every form of %IF nests while a block is skipped",
     {"\t%IF 0", "\t%IFEQ a", "\t%ENDIF", "\t%IFNE a", "\t%ENDIF", "\t%IFB", "\t%ENDIF", "\t%IFNB", "\t%ENDIF",
      "\t%IFDEF X", "\t%ENDIF", "\t%IFNDEF X", "\t%ENDIF", "\t%IF 1", "\t%ENDIF", "\tdb 1", "\t%ELSE", "\tdb 2",
      "\t%ENDIF"},
     {";\t%IF 0",  ";\t%IFEQ a", ";\t%ENDIF",   ";\t%IFNE a", ";\t%ENDIF",    ";\t%IFB",   ";\t%ENDIF",
      ";\t%IFNB",  ";\t%ENDIF",  ";\t%IFDEF X", ";\t%ENDIF",  ";\t%IFNDEF X", ";\t%ENDIF", ";\t%IF 1",
      ";\t%ENDIF", ";\tdb 1",    ";\t%ELSE",    "\tdb 2",     ";\t%ENDIF",    "\tEND"}},
    {"%IFEQ and %IFNE compare argument texts exactly; one argument equals itself",
     {"\t%IFEQ a,a", "\tdb 1", "\t%ENDIF", "\t%IFEQ a,A", "\tdb 2", "\t%ENDIF", "\t%IFNE <a b>,a", "\tdb 3", "\t%ENDIF",
      "\t%IFEQ a", "\tdb 4", "\t%ENDIF"},
     {";\t%IFEQ a,a", "\tdb 1", ";\t%ENDIF", ";\t%IFEQ a,A", ";\tdb 2", ";\t%ENDIF", ";\t%IFNE <a b>,a", "\tdb 3",
      ";\t%ENDIF", ";\t%IFEQ a", "\tdb 4", ";\t%ENDIF", "\tEND"}},
    {"%IFB and %IFNB look at one argument",
     {"\t%IFB", "\tdb 1", "\t%ENDIF", "\t%IFNB <>", "\tdb 2", "\t%ENDIF", "\t%IFNB x", "\tdb 3", "\t%ENDIF"},
     {";\t%IFB", "\tdb 1", ";\t%ENDIF", ";\t%IFNB <>", ";\tdb 2", ";\t%ENDIF", ";\t%IFNB x", "\tdb 3", ";\t%ENDIF",
      "\tEND"}},
    {"%IFDEF: a symbol still undefined by a forward reference is not defined",
     {"X\tEQU\t1", "Y\tEQU\tZ", "\t%IFDEF X", "\tdb 1", "\t%ENDIF", "\t%IFDEF Y", "\tdb 2", "\t%ENDIF", "\t%IFNDEF Z",
      "\tdb 3", "\t%ENDIF", "\t%IFDEF 5", "\tdb 4", "\t%ENDIF"},
     {"X\tEQU\t1", "Y\tEQU\tZ", ";\t%IFDEF X", "\tdb 1", ";\t%ENDIF", ";\t%IFDEF Y", ";\tdb 2", ";\t%ENDIF",
      ";\t%IFNDEF Z", "\tdb 3", ";\t%ENDIF", ";\t%IFDEF 5", "-----> MAIN.ASM:12 Warning P1006: Syntax error", ";\tdb 4",
      ";\t%ENDIF", "\tEND"}},
    {"%SWITCH takes the first matching %CASE and skips the rest",
     {"\t%SWITCH 2", "\t%CASE 1", "\tdb 1", "\t%CASE 2", "\tdb 2", "\t%SWITCH 1", "\t%CASE 2", "\t%ENDSW", "\t%CASE 2",
      "\tdb 3", "\t%DEFAULT", "\tdb 4", "\t%ENDSW"},
     {";\t%SWITCH 2", ";\t%CASE 1", ";\tdb 1", ";\t%CASE 2", "\tdb 2", ";\t%SWITCH 1", ";\t%CASE 2", ";\t%ENDSW",
      ";\t%CASE 2", ";\tdb 3", ";\t%DEFAULT", ";\tdb 4", ";\t%ENDSW", "\tEND"}},
    {"%DEFAULT when no case matches; a nested switch's cases are evaluated but never taken",
     {"\t%SWITCH 9", "\t%CASE 1", "\t%SWITCH 0", "\t%CASE 9", "\tdb 5", "\t%CASE 5/0", "\t%ENDSW", "\t%CASE FOO",
      "\t%DEFAULT", "\tdb 6", "\t%ENDSW"},
     {";\t%SWITCH 9", ";\t%CASE 1", ";\t%SWITCH 0", ";\t%CASE 9", ";\tdb 5", ";\t%CASE 5/0",
      "-----> MAIN.ASM:6 Error   P2017: Division by zero", ";\t%ENDSW", ";\t%CASE FOO", ";\t%DEFAULT", "\tdb 6",
      ";\t%ENDSW", "\tEND"}},
    {"END while skipping a conditional block ends the run",
     {"\t%IF 0", "\tdb 1"},
     {";\t%IF 0", ";\tdb 1", "\tEND", "-----> MAIN.ASM:3 Error   P2015: %ENDIF missing"}},
    {"END while skipping a switch block ends the run",
     {"\t%SWITCH 0", "\tdb 1"},
     {";\t%SWITCH 0", ";\tdb 1", "\tEND",
      "-----> MAIN.ASM:3 Error   P2014: %SWITCH statement without matching %ENDSW"}},
};

class Conditionals : public ::testing::TestWithParam<CondCase> {};

// Runs one row through the stepping functions and compares the captured expansion as a single
// string, so a wrong line end fails as much as a wrong line.
TEST_P(Conditionals, Expansion) {
  const CondCase& c = GetParam();
  std::string text = test::crlf_lines(c.lines);
  std::string expected = test::crlf_lines(c.expansion);
  test::TestRun t;
  t.source(text + "\tEND\r\n", test::Expansion::capture);
  t.step_to_end();
  // Has to come before the expansion is read: in the last two rows the error follows END, after
  // which no source line is left to bring it out.
  flush_errs(t.run());  // as the run does at its end
  EXPECT_EQ(t.expansion(), expected);
  // The argument texts of %IFEQ, %IFNE, %IFB and %IFNB are released.
  EXPECT_EQ(t.run().stack.top(), 1);
}

// Makes a separate test of each row, with its own TestRun, so no symbols or open blocks carry over
// and one failing row does not hide the others.
INSTANTIATE_TEST_SUITE_P(Blocks, Conditionals, ::testing::ValuesIn(COND_CASES));

}  // namespace
}  // namespace mxp
