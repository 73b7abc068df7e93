// One run from start to end, as the program and the fuzzer call it: runs
// that share a process, the bounds a harness may set, and the INCLUDE value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_mxp.h"
#include "harness.h"
#include "platform/console.h"

namespace mxp {
namespace {

class RunMxp : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args, const char* include_env = nullptr, const RunLimits& limits = {}) {
    console_ = StringConsole{};
    return run_mxp(args, include_env, console_, limits).status;
  }
  std::string expansion() const { return test::ScratchDir::read(dir_.path() / "T.mxp"); }

  test::ScratchDir dir_;
  test::CurrentDir in_dir_{dir_.path()};
  StringConsole console_;
};

// Nothing of one run is seen by the next: symbols, macros, label numbers.
TEST_F(RunMxp, RunsInOneProcessAreIndependent) {
  dir_.write("T.ASM",
             "\t%IFDEF X\r\n\tdb X\r\n\t%ENDIF\r\n"
             "\t%IFNDEF M_SEEN\r\nM_SEEN\tEQU 1\r\nM\t%MACRO\r\n\t%LOCAL L\r\nL:\r\n\t%ENDM\r\n\t%ENDIF\r\n"
             "\tM\r\n\tEND\r\n");
  const std::string first =
      ";\t%IFDEF X\r\n\tdb X\r\n;\t%ENDIF\r\n"
      ";\t%IFNDEF M_SEEN\r\nM_SEEN\tEQU 1\r\n;M\t%MACRO\r\n;\t%LOCAL L\r\n;L:\r\n;\t%ENDM\r\n;\t%ENDIF\r\n"
      "\t;M\r\n\tlistoff\r\n??0000:\r\n\tliston\r\n\tEND\r\n";
  EXPECT_EQ(run({"T.ASM", "QUIET", "DF=X"}), 0);
  EXPECT_EQ(expansion(), first);
  EXPECT_EQ(run({"T.ASM", "QUIET"}), 0);
  EXPECT_EQ(expansion(), ";\t%IFDEF X\r\n;\tdb X\r\n;\t%ENDIF\r\n" + first.substr(first.find(";\t%IFNDEF")));
  EXPECT_EQ(console_.stderr_text, "");
}

TEST_F(RunMxp, ALineBoundEndsARunThatNeverEnds) {
  dir_.write("T.ASM", "M\t%MACRO\r\n\tM\r\n\t%ENDM\r\n\tM\r\n\tEND\r\n");
  RunLimits limits;
  limits.max_lines = 100;
  EXPECT_EQ(run({"T.ASM", "QUIET"}, nullptr, limits), 1);
  EXPECT_EQ(console_.stderr_text, "");  // stopped, not failed
}

TEST_F(RunMxp, AnOutputBoundIsAFailedWrite) {
  dir_.write("T.ASM", "\t%REPT 30000\r\n\tdb 'some text to fill the file'\r\n\t%ENDREPT\r\n\tEND\r\n");
  RunLimits limits;
  limits.max_output = 50000;
  EXPECT_EQ(run({"T.ASM", "QUIET"}, nullptr, limits), 1);
  EXPECT_EQ(console_.stderr_text.rfind("Fatal Error P8011 (T.ASM:3): Can't write macro expansion file 'T.mxp'", 0), 0u)
      << console_.stderr_text;
  // What was written before stays.
  EXPECT_GE(expansion().size(), 32768u);
  EXPECT_LE(expansion().size(), 50000u);
}

// Under an output bound a run with its shortcuts must stop where one
// without them stops: the same bytes kept, the same line named, also where
// a run of plain file lines would be passed in one piece.
TEST_F(RunMxp, AnOutputBoundStopsTheShortcutsWhereItStopsTheGeneralPaths) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "\tdb\t1234567890\r\n";
  const std::string wide = "\tdb\t" + std::string(20000, 'x') + "\r\n";
  struct Case {
    const char* what;
    std::string source;
    uint64_t bound;
  } cases[] = {
      {"plain lines of more than half a block", many + "\tEND\r\n", 20000},
      {"short lines before one of more than half a block", "\tdb\t1\r\n\tdb\t2\r\n\tdb\t3\r\n" + wide + "\tEND\r\n",
       10000},
      {"a line of more than half a block after a statement", "\t%IF 1\r\n" + wide + "\t%ENDIF\r\n\tEND\r\n", 10000},
  };
  for (const Case& c : cases) {
    dir_.write("T.ASM", c.source);
    RunLimits limits;
    limits.max_output = c.bound;
    limits.fast_paths = false;
    int status = run({"T.ASM", "QUIET"}, nullptr, limits);
    std::string written = expansion();
    std::string reported = console_.stderr_text;
    limits.fast_paths = true;
    EXPECT_EQ(run({"T.ASM", "QUIET"}, nullptr, limits), status) << c.what;
    EXPECT_EQ(console_.stderr_text, reported) << c.what;
    std::string kept = expansion();
    EXPECT_TRUE(kept == written) << c.what << ": " << kept.size() << " bytes kept, " << written.size()
                                 << " without the shortcuts";
  }
}

// Plain lines of an expansion are built straight into the output block,
// from the macro's plan where the label and operation do not depend on the
// arguments; a run without shortcuts takes every line through the
// statement loop one by one. Both must write the same bytes. The source
// makes an expansion of several blocks, with lines that end just before, on
// and after a block's end, hidden comment lines (one of them begun by an
// argument), statement lines among plain ones, labels and operations made
// of local labels, arguments and '&', an operation that becomes a macro
// between two calls, and a line of over half a block.
TEST_F(RunMxp, PlainExpansionLinesWriteWhatLineByLineWrites) {
  std::string big(40000, 'x');
  std::string source =
      "M\t%MACRO A, B\r\n"
      "\tdb A, B\r\n"
      "; a comment the expansion hides\r\n"
      "A\tEQU 1\r\n"
      "\tdw B&A\r\n"
      "\t%ENDM\r\n"
      "W\t%MACRO T\r\n"
      "\tdb T, T, T, T\r\n"
      "\t%ENDM\r\n"
      "N\t%MACRO P\r\n"
      "\t%LOCAL LL\r\n"
      "LL:\tinner P\r\n"
      "LL&P:\tinner P\r\n"
      "P\tdb 1\r\n"
      "\tmov&P ax\r\n"
      "\tP\r\n"
      "\tTEQ&P 1\r\n"
      "\t%ENDM\r\n";
  for (size_t i = 0; i < 6000; ++i) source += "\tM\tL" + std::to_string(i) + ", " + std::string(i % 97, 'q') + "\r\n";
  source += "\tN\tx\r\n\tN\t<^;y>\r\nINNER\t%MACRO X\r\n\tdb 'inner', X\r\n\t%ENDM\r\n\tN\tz\r\n";
  source += "\tW\t" + big + "\r\n\tM\tZ, 1\r\n\tEND\r\n";
  dir_.write("T.ASM", source);
  RunLimits line_by_line;
  line_by_line.fast_paths = false;
  ASSERT_EQ(run({"T.ASM", "QUIET"}, nullptr, line_by_line), 0);
  std::string expected = expansion();
  ASSERT_EQ(run({"T.ASM", "QUIET"}), 0);
  ASSERT_GT(expected.size(), 3 * 256 * 1024u);
  EXPECT_EQ(expected.find("hides\r\nL"), std::string::npos);
  EXPECT_EQ(expected.find(";y\tdb 1"), std::string::npos);
  EXPECT_NE(expected.find("\tdb 'inner', z"), std::string::npos);
  EXPECT_TRUE(expansion() == expected);
}

// A block body's lines are substituted straight into the output block too;
// the line that does not fit is left to the statement loop, wherever in the
// line the block ends: after a text, inside one, at the line end.
TEST_F(RunMxp, BlockLinesAtABlockEndWriteWhatLineByLineWrites) {
  for (int shift = 0; shift < 12; ++shift) {
    SCOPED_TRACE(shift);
    dir_.write("T.ASM", "; " + std::string(static_cast<size_t>(shift), 'x') +
                            "\r\n\t%REPT\t30\r\n\t%FOR\tI = 1 TO 1000\r\n\tMOV\tAX, I\r\n"
                            "\t%ENDFOR\r\n\t%ENDREPT\r\n\tEND\r\n");
    RunLimits line_by_line;
    line_by_line.fast_paths = false;
    ASSERT_EQ(run({"T.ASM", "QUIET"}, nullptr, line_by_line), 0);
    std::string expected = expansion();
    ASSERT_EQ(run({"T.ASM", "QUIET"}), 0);
    ASSERT_GT(expected.size(), 256 * 1024u);
    ASSERT_TRUE(expansion() == expected);
  }
}

// A run of plain file lines goes out in one piece; under an output bound it
// must still meet the bound at the line, and keep the bytes, that writing
// line by line does. Here the bound falls in the second inclusion of a file
// of plain lines, after a block of long lines.
TEST_F(RunMxp, AnOutputBoundFallsWhereLineByLineWritingMeetsIt) {
  std::string inc;
  for (int i = 0; i < 250; ++i) inc += "\tNOP\t; " + std::to_string(1000 + i) + "\r\n";
  dir_.write("A.INC", inc);
  for (int count : {9652, 9685}) {
    SCOPED_TRACE(count);
    dir_.write("T.ASM", "\t%REPT " + std::to_string(count) + "\r\n\tDB\t'" + std::string(100, 'x') +
                            "'\r\n\t%ENDREPT\r\n\t%INCLUDE A.INC\r\n\t%INCLUDE A.INC\r\n\tEND\r\n");
    RunLimits bound;
    bound.max_output = 1 << 20;
    bound.fast_paths = false;
    int status = run({"T.ASM", "QUIET"}, nullptr, bound);
    std::string expected = expansion(), console = console_.stderr_text;
    bound.fast_paths = true;
    EXPECT_EQ(run({"T.ASM", "QUIET"}, nullptr, bound), status);
    EXPECT_EQ(console_.stderr_text, console);
    EXPECT_TRUE(expansion() == expected) << expansion().size() << " bytes, line by line " << expected.size();
  }
}

// INCLUDE is split at ';', empty parts dropped, each directory ending in a
// separator; the first directory that has the file wins.
TEST_F(RunMxp, IncludeDirectoriesFromTheEnvironment) {
  dir_.write("one/A.INC", "\tdb 1\r\n");
  dir_.write("two/A.INC", "\tdb 2\r\n");
  dir_.write("two/B.INC", "\tdb 3\r\n");
  dir_.write("T.ASM", "\t%INCLUDE <A.INC>\r\n\t%INCLUDE <B.INC>\r\n\t%INCLUDE <C.INC>\r\n\tEND\r\n");
  EXPECT_EQ(run({"T.ASM", "QUIET"}, ";one;;two/"), 0);
  EXPECT_EQ(expansion(),
            "$SETLNSRCH(A.INC);\t%INCLUDE <A.INC>\r\n\tdb 1\r\n$RESETLN\r\n"
            "$SETLNSRCH(B.INC);\t%INCLUDE <B.INC>\r\n\tdb 3\r\n$RESETLN\r\n"
            "$SETLNSRCH(C.INC);\t%INCLUDE <C.INC>\r\n\tEND\r\n"
            "-----> T.ASM:4 Error   P2000: Can't open include file 'one\\C.INC'\r\n");
}

}  // namespace
}  // namespace mxp
