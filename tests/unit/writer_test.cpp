// The writers of the expansion file: each line as is, commented or as a call
// line, what is left out inside expansions, and the line's diagnostic after
// it.

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/error.h"
#include "harness.h"
#include "input/line_reader.h"
#include "macros/next_line.h"
#include "output/writer.h"
#include "state/run.h"

namespace mxp {
namespace {

// Selects the function that the table test calls to write the line.
enum class Writer { line, statement, call };

// One line and the state it is written in. An empty written means that the line is left out of the
// expansion file.
struct WriterCase {
  const char* what;
  const char* line;  // without its CR LF
  Writer writer;
  bool in_expansion;
  bool showcomments;
  const char* written;
};

// Lets GoogleTest name a failing row by its what text.
std::ostream& operator<<(std::ostream& os, const WriterCase& c) { return os << c.what; }

const WriterCase WRITER_CASES[] = {
    {"a line as it is", "\tdb 1 ; x", Writer::line, false, false, "\tdb 1 ; x\r\n"},
    {"a line inside an expansion", "\tdb 1 ; x", Writer::line, true, false, "\tdb 1 ; x\r\n"},
    {"a comment line", "; note", Writer::line, false, false, "; note\r\n"},
    {"a comment line inside an expansion is left out", "; note", Writer::line, true, false, ""},
    {"a comment line inside an expansion with SHOWCOMMENTS", "; note", Writer::line, true, true, "; note\r\n"},
    {"only a comment in the first column is a comment line", " ; note", Writer::line, true, false, " ; note\r\n"},
    {"a statement is commented", "L:\t%IF 1", Writer::statement, false, false, ";L:\t%IF 1\r\n"},
    {"a statement inside an expansion is left out", "\t%IF 1", Writer::statement, true, false, ""},
    {"a statement inside an expansion with SHOWCOMMENTS", "\t%IF 1", Writer::statement, true, true, ";\t%IF 1\r\n"},
    {"a call line gets its ';' before the name", "L1:\tMAC 5", Writer::call, false, false, "L1:\t;MAC 5\r\n"},
    {"a call line inside an expansion is written", "\tMAC 5", Writer::call, true, false, "\t;MAC 5\r\n"},
};

// The table tests run under the suite name Lines/Writers, apart from the plain TEST(Writers, ...)
// tests below.
class Writers : public ::testing::TestWithParam<WriterCase> {};

TEST_P(Writers, WrittenLineAndItsDiagnostic) {
  const WriterCase& c = GetParam();
  // Each row runs twice with a fresh run, so the second pass starts with an empty expansion and no
  // queued diagnostic.
  for (bool with_diag : {false, true}) {
    SCOPED_TRACE(with_diag ? "with a diagnostic" : "without");
    test::TestRun t;
    mxp::Run& run = t.run();
    t.source(std::string(c.line) + "\r\n", test::Expansion::capture);
    run.expansion_depth = c.in_expansion ? 1 : 0;
    run.opt.showcomments = c.showcomments;
    next_line(run);
    if (with_diag) queue_err(run, W_JUNK);
    finish_line(run);
    switch (c.writer) {
      case Writer::line:
        write_line(run);
        break;
      case Writer::statement:
        write_statement(run);
        break;
      case Writer::call:
        // Points at the macro name inside the line in hand, where the ';' goes: in "L1:\tMAC 5"
        // that is offset 4, so the label stays outside the comment.
        write_call_line(run, run.in.line_start + std::string(c.line).find("MAC"));
        break;
    }
    // The diagnostic follows even when the line is left out.
    std::string expected = c.written;
    if (with_diag) expected += "-----> MAIN.ASM:1 Warning P1004: Unrecognized junk at end of operand field\r\n";
    EXPECT_EQ(t.expansion(), expected);
    // Writing the line also empties the queue, so its diagnostic cannot appear again after the
    // next line.
    EXPECT_EQ(run.errs.count, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, Writers, ::testing::ValuesIn(WRITER_CASES));

// The source ends its lines with LF alone, and neither writer may turn that into CR LF.
TEST(Writers, LinesKeepTheirOwnLineEnds) {
  test::TestRun t;
  t.source("\tdb 1\n\t%IF 1\n", test::Expansion::capture);
  next_line(t.run());
  finish_line(t.run());
  write_line(t.run());
  next_line(t.run());
  finish_line(t.run());
  write_statement(t.run());
  EXPECT_EQ(t.expansion(), "\tdb 1\n;\t%IF 1\n");
}

// With asmdirs at 0 the two listing directives each become an empty line, so the number of lines
// written stays the same. $RESETLN is written even then.
TEST(Writers, ListingDirectivesFollowAsmdirs) {
  test::TestRun t;
  t.source("", test::Expansion::capture);
  write_listoff_line(t.run());
  write_liston_line(t.run());
  t.run().opt.asmdirs = 0;
  write_listoff_line(t.run());
  write_liston_line(t.run());
  write_resetln(t.run());
  EXPECT_EQ(t.expansion(), "\tlistoff\r\n\tliston\r\n\r\n\r\n$RESETLN\r\n");
}

// The search flag chooses between $SETLN and $SETLNSRCH. The name in parentheses is the argument,
// while the commented statement keeps the source's own spelling; inside an expansion it is dropped
// unless SHOWCOMMENTS is on.
TEST(Writers, IncludeLines) {
  struct Case {
    bool search;
    bool in_expansion;
    bool showcomments;
    const char* written;
  } cases[] = {
      {false, false, false, "$SETLN(X.INC);\t%INCLUDE x.inc\r\n"},
      {true, false, false, "$SETLNSRCH(X.INC);\t%INCLUDE x.inc\r\n"},
      {false, true, false, "$SETLN(X.INC)\r\n"},
      {false, true, true, "$SETLN(X.INC);\t%INCLUDE x.inc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    test::TestRun t;
    mxp::Run& run = t.run();
    t.source("\t%INCLUDE x.inc\r\n", test::Expansion::capture);
    run.expansion_depth = c.in_expansion ? 1 : 0;
    run.opt.showcomments = c.showcomments;
    next_line(run);
    finish_line(run);
    write_include_line(run, c.search, "X.INC");
    EXPECT_EQ(t.expansion(), c.written);
  }
}

TEST(Writers, AFailedWriteIsFatal) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.source("\tdb 1\r\n", test::Expansion::capture);
  run.out.set_limit(100);
  next_line(run);
  // One byte more than the buffer holds cannot all wait in memory, so this call itself has to
  // write to the file and meet the limit of 100.
  EXPECT_THROW(out_write(run, std::string(OutputFile::BUFFER_SIZE + 1, 'x')), FatalError);
  EXPECT_EQ(t.reported(), "Fatal Error P8011 (MAIN.ASM:1): Can't write macro expansion file '" + run.out_name + "'");
}

}  // namespace
}  // namespace mxp
