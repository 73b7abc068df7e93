// Repetition blocks: %REPT and the counted, list and character forms of
// %FOR, with their iterations, local labels, early exits and misplaced
// closing lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "state/run.h"

namespace mxp {
namespace {

struct BlockCase {
  const char* what;
  std::vector<std::string> lines;      // the source, END follows
  std::vector<std::string> expansion;  // the expansion file, END and what follows it left out
};

// googletest finds this by argument type and prints the description for a failing case instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BlockCase& c) { return os << c.what; }

// A block first appears as comments, then its iterations between listoff and liston. %REPT 0
// writes no such pair, a %FOR without iterations an empty one, and a %FOR of unknown form only the
// liston. For 32766 TO 32767 the loop has to stop before stepping: 32768 wrapped to 16 bits is
// -32768, again below the end, and the loop would go on. From -32768 TO -32767 BY -1 the start is
// already past the end for a downward count, so nothing is repeated. Of seventeen list items the
// last brings warning P1004 and sixteen iterations run.
const BlockCase BLOCK_CASES[] = {
    {"%REPT repeats its body; %REPT 0 only reads past it",
     {"\t%REPT 2", "\tdb 1", "\t%ENDREPT", "\t%REPT 0", "\tdb 2", "\t%ENDREPT"},
     {";\t%REPT 2", ";\tdb 1", ";\t%ENDREPT", "\tlistoff", "\tdb 1", "\tdb 1", "\tliston", ";\t%REPT 0", ";\tdb 2",
      ";\t%ENDREPT"}},
    {"a counted loop stops at the 16-bit end without wrapping",
     {"\t%FOR I = 32766 TO 32767", "\tdb I", "\t%ENDFOR"},
     {";\t%FOR I = 32766 TO 32767", ";\tdb I", ";\t%ENDFOR", "\tlistoff", "\tdb 32766", "\tdb 32767", "\tliston"}},
    {"a negative step counts down, negative values are written with their sign",
     {"\t%FOR I = 3 TO 1 BY -1", "\tdb I", "\t%ENDFOR", "\t%FOR J = -5 TO -4", "\tdb J", "\t%ENDFOR"},
     {";\t%FOR I = 3 TO 1 BY -1", ";\tdb I", ";\t%ENDFOR", "\tlistoff", "\tdb 3", "\tdb 2", "\tdb 1", "\tliston",
      ";\t%FOR J = -5 TO -4", ";\tdb J", ";\t%ENDFOR", "\tlistoff", "\tdb -5", "\tdb -4", "\tliston"}},
    {"a step of 0 counts by 1",
     {"\t%FOR I = 1 TO 2 BY 0", "\tdb I", "\t%ENDFOR"},
     {";\t%FOR I = 1 TO 2 BY 0", ";\tdb I", ";\t%ENDFOR", "\tlistoff", "\tdb 1", "\tdb 2", "\tliston"}},
    {"a counted loop without iterations still frames its place",
     {"\t%FOR I = -32768 TO -32767 BY -1", "\tdb I", "\t%ENDFOR"},
     {";\t%FOR I = -32768 TO -32767 BY -1", ";\tdb I", ";\t%ENDFOR", "\tlistoff", "\tliston"}},
    {"list items are read as call arguments; an empty list has no iteration",
     {"\t%FOR X IN a, <b c>, %1+1", "\tdb X", "\t%ENDFOR", "\t%FOR X IN", "\tdb X", "\t%ENDFOR"},
     {";\t%FOR X IN a, <b c>, %1+1", ";\tdb X", ";\t%ENDFOR", "\tlistoff", "\tdb a", "\tdb b c", "\tdb 2", "\tliston",
      ";\t%FOR X IN", ";\tdb X", ";\t%ENDFOR", "\tlistoff", "\tliston"}},
    {"a list takes sixteen items",
     {"\t%FOR X IN 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "\tdb X", "\t%ENDFOR"},
     {";\t%FOR X IN 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
      "-----> MAIN.ASM:1 Warning P1004: Unrecognized junk at end of operand field",
      ";\tdb X",
      ";\t%ENDFOR",
      "\tlistoff",
      "\tdb 1",
      "\tdb 2",
      "\tdb 3",
      "\tdb 4",
      "\tdb 5",
      "\tdb 6",
      "\tdb 7",
      "\tdb 8",
      "\tdb 9",
      "\tdb 10",
      "\tdb 11",
      "\tdb 12",
      "\tdb 13",
      "\tdb 14",
      "\tdb 15",
      "\tdb 16",
      "\tliston"}},
    {"CHARS gives one character per iteration; a string is not marked",
     {"\t%FOR C CHARS <ab>", "\tdb \"C\",C", "\t%ENDFOR"},
     {";\t%FOR C CHARS <ab>", ";\tdb \"C\",C", ";\t%ENDFOR", "\tlistoff", "\tdb \"C\",a", "\tdb \"C\",b", "\tliston"}},
    {"local labels are new in each iteration",
     {"\t%REPT 2", "\t%LOCAL T", "T:\tjmp T", "\t%ENDREPT", "\t%FOR X IN a,b", "\t%GENSYM U", "U:\tdb X", "\t%ENDFOR"},
     {";\t%REPT 2", ";\t%LOCAL T", ";T:\tjmp T", ";\t%ENDREPT", "\tlistoff", "??0000:\tjmp ??0000",
      "??0001:\tjmp ??0001", "\tliston", ";\t%FOR X IN a,b", ";\t%GENSYM U", ";U:\tdb X", ";\t%ENDFOR", "\tlistoff",
      "??0002:\tdb a", "??0003:\tdb b", "\tliston"}},
    {"%EXITM ends the block at once",
     {"\t%REPT 3", "\tdb 1", "\t%EXITM", "\tdb 2", "\t%ENDREPT"},
     {";\t%REPT 3", ";\tdb 1", ";\t%EXITM", ";\tdb 2", ";\t%ENDREPT", "\tlistoff", "\tdb 1", "\tliston"}},
    {"blocks nest, the inner one starting afresh in each outer iteration",
     {"\t%REPT 2", "\t%FOR I = 1 TO 2", "\tdb I", "\t%ENDFOR", "\t%ENDREPT"},
     {";\t%REPT 2", ";\t%FOR I = 1 TO 2", ";\tdb I", ";\t%ENDFOR", ";\t%ENDREPT", "\tlistoff", "\tlistoff", "\tdb 1",
      "\tdb 2", "\tliston", "\tlistoff", "\tdb 1", "\tdb 2", "\tliston", "\tliston"}},
    {"a block in a macro body takes the macro's arguments, and the body goes on after it",
     {"M\t%MACRO\tA", "\t%REPT 2", "\tdb A", "\t%ENDREPT", "\tdw A", "\t%ENDM", "\tM 5"},
     {";M\t%MACRO\tA", ";\t%REPT 2", ";\tdb A", ";\t%ENDREPT", ";\tdw A", ";\t%ENDM", "\t;M 5", "\tlistoff",
      "\tlistoff", "\tdb 5", "\tdb 5", "\tliston", "\tdw 5", "\tliston"}},
    {"closing lines outside a block are reported",
     {"\t%ENDREPT", "\t%ENDFOR", "\tnop"},
     {";\t%ENDREPT", ";\t%ENDFOR", "-----> MAIN.ASM:2 Error   P2008: Badly placed %ENDREPT", "\tnop",
      "-----> MAIN.ASM:3 Error   P2006: Badly placed %ENDFOR"}},
    {"%ENDFOR made by substitution in a macro frame is reported and the macro goes on",
     {"M\t%MACRO\tA", "\t&A", "\tdb 1", "\t%ENDM", "\tM %ENDFOR"},
     {";M\t%MACRO\tA", ";\t&A", ";\tdb 1", ";\t%ENDM", "\t;M %ENDFOR", "\tlistoff", "\tdb 1",
      "-----> MAIN.ASM:5 Error   P2006: Badly placed %ENDFOR", "\tliston"}},
    {"a list block closed by %ENDREPT ends after one iteration",
     {"\t%FOR X IN a,b", "\tdb X", "\t%ENDREPT", "\tdb 0"},
     {";\t%FOR X IN a,b", ";\tdb X", ";\t%ENDREPT", "\tlistoff", "\tdb a", "\tliston", "\tdb 0",
      "-----> MAIN.ASM:4 Error   P2008: Badly placed %ENDREPT"}},
    {"a variable that is no name is reported, and the loop runs",
     {"\t%FOR 5 = 1 TO 2", "\tdb 1", "\t%ENDFOR"},
     {";\t%FOR 5 = 1 TO 2", "-----> MAIN.ASM:1 Error   P2010: Invalid formal parameter name", ";\tdb 1", ";\t%ENDFOR",
      "\tlistoff", "\tdb 1", "\tdb 1", "\tliston"}},
    {"a %FOR of no known form reads past its body",
     {"\t%FOR I 1", "\tdb I", "\t%ENDFOR"},
     {";\t%FOR I 1", "-----> MAIN.ASM:1 Warning P1006: Syntax error", ";\tdb I", ";\t%ENDFOR", "\tliston"}},
};

// Each row of the table becomes a test of its own, so one failing form does not keep the others
// from running.
class Blocks : public ::testing::TestWithParam<BlockCase> {};

// The row's source is run to its end with the expansion captured, then the text and the state left
// behind are both checked. The state matters as much as the text: a block can write the right
// lines and still leave a frame open that would spoil what follows.
TEST_P(Blocks, Expansion) {
  const BlockCase& c = GetParam();
  std::string text = test::crlf_lines(c.lines);
  std::string expected = test::crlf_lines(c.expansion);
  test::TestRun t;
  // END is added here so that no row has to carry it, and a source made only of blocks still
  // finishes normally.
  t.source(text + "\tEND\r\n", test::Expansion::capture);
  t.step_to_end();
  std::string out = t.expansion();
  // The search runs from the back, so the text is cut at the last END line, and anything reported
  // after it is dropped too. If no END was written, rfind gives npos and substr keeps the whole
  // output, which is then compared as it is.
  EXPECT_EQ(out.substr(0, out.rfind("\tEND\r\n")), expected);
  // Every frame is gone, and the stack holds nothing of the blocks.
  EXPECT_EQ(t.run().expansion_depth, 0);
  // This holds for every row, also where a block ends before its iterations are used up: by %EXITM
  // in the first of three passes, or by %ENDREPT closing a list of two items after one.
  EXPECT_FALSE(t.run().stack.frame.expanding);
  EXPECT_EQ(t.run().stack.top(), 1);
}

// The tests are numbered by their place in the table, so a row put in the middle shifts the names
// of those after it; a new row at the end leaves them alone.
INSTANTIATE_TEST_SUITE_P(Forms, Blocks, ::testing::ValuesIn(BLOCK_CASES));

}  // namespace
}  // namespace mxp
