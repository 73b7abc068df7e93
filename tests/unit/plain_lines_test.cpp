// Plain lines: the walk over label and operation that lets a line pass
// without the token scanner. It must never take a line that the statement
// head would carry out or report, and should take the usual assembly lines.

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/error.h"
#include "driver/dispatch.h"
#include "driver/plain_lines.h"
#include "harness.h"
#include "input/scanner.h"
#include "state/run.h"

namespace mxp {
namespace {

struct PlainCase {
  const char* line;  // without its line end
  bool plain;
};

const PlainCase PLAIN_CASES[] = {
    {"\tMOV\tAX, [BX+SI+12]\t; load", true},
    {"LOOP1:\tCMP\tAX, 0FFFFh", true},
    {"LOOP1 : cmp ax,1", true},
    {"LOOP1", true},
    {"LOOP1:", true},
    {"; a comment", true},
    {"", true},
    {"\t\t", true},
    {"\tOR\tAX, BX", true},         // operator words pass through
    {"\tENDM", true},               // directives need their '%'
    {"\tMACRO2 1", true},           // not the macro's name
    {"\tMA 1", true},
    {"END", true},                  // in column 1, a label
    {"\tEND", false},
    {"\tend", false},
    {"L1:\tEnd", false},
    {"X\tEQU\t5", false},
    {"X\tteq\t5", false},
    {"\tMAC\t1, 2", false},         // a macro call
    {"\tmac", false},
    {"L1: MAC 5", false},
    {"\t%IF\t1", false},
    {"\t%FOO", false},
    {"$ANYTHING", false},
    {"\t12AB", false},              // the scanner reports its digits
    {"\t'unclosed", false},
    {"\t@777", false},
    {"L1+1", false},
    {"\t\x01", false},
};

std::ostream& operator<<(std::ostream& os, const PlainCase& c) { return os << '"' << c.line << '"'; }

class PlainLines : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainLines, TellsPlainLinesFromStatements) {
  test::TestRun t;
  mxp::Run& run = t.run();
  run.names.add_macro("MAC");
  t.set_line(GetParam().line);
  const uint8_t* op_end = plain_line_operation(run, run.in.line_start);
  EXPECT_EQ(op_end != nullptr, GetParam().plain);
  if (op_end) {
    // Nothing but blanks and a comment may lie between the operation's end
    // and the line end: that is where finish_line looks for the line feed.
    EXPECT_LE(op_end, run.in.line_start + run.in.line_buf_len - 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, PlainLines, ::testing::ValuesIn(PLAIN_CASES));

// percent_after_blank reads the walk's answer off without walking: where it
// holds, the walk finds no label and a '%' operation after the blank.
TEST(PlainLinesHead, PercentAfterBlankIsWhatTheWalkFinds) {
  for (const char* line : {" %IF 1", "\t%ENDM", "\t%", "\t%1", " %%", "\t%X Y", " %\r"}) {
    SCOPED_TRACE(line);
    std::string text = std::string(line) + "\r\n";
    const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
    ASSERT_TRUE(percent_after_blank(p));
    LineHead h = walk_line_head(p, SourceText{});
    EXPECT_FALSE(h.label);
    EXPECT_EQ(h.op, p + 1);
    EXPECT_EQ(h.shape, SHAPE_OTHER);
  }
  for (const char* line : {"%IF 1", "\t\t%IF", "L %IF", "\tNOP"}) {
    std::string text = std::string(line) + "\r\n";
    EXPECT_FALSE(percent_after_blank(reinterpret_cast<const uint8_t*>(text.c_str()))) << line;
  }
}

TEST(PlainLinesModes, ScannerModesOfAHandlerTakeTheFullPath) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.set_line("\tMOV\tAX, 1");
  run.scan.in_body = true;
  EXPECT_EQ(plain_line_operation(run, run.in.line_start), nullptr);
  run.scan.in_body = false;
  run.scan.skip_blanks = false;
  EXPECT_EQ(plain_line_operation(run, run.in.line_start), nullptr);
}

// The statement loop's head: a plain line is not scanned, a statement is,
// with its label taken off as statement_head takes it.
TEST(NextStatement, PassesPlainLinesUnscanned) {
  test::TestRun t;
  t.source("L1:\tmov ax, 1\r\nL2:\tEQU 2\r\n\tEND\r\n");
  EXPECT_EQ(next_statement(t.run()), TOK_EOS);
  EXPECT_FALSE(t.run().head.label_seen);
  dispatch_statement(t.run(), TOK_EOS);
  EXPECT_EQ(next_statement(t.run()), TOK_EQU);
  EXPECT_STREQ(t.run().head.label_text, "L2");
  dispatch_statement(t.run(), TOK_EQU);
  EXPECT_EQ(t.run().in.line_no, 2);
}

// At top level the plain lines ahead in the buffer go out in one piece, and
// the line count moves past them; the next statement is left in place.
TEST(PassPlainLines, WritesTheRunAndCountsItsLines) {
  test::TestRun t;
  const std::string plain = "\tNOP\r\nL1:\tmov ax, bx\r\n; a comment\n\r\n";
  t.source(plain + "\t%IF 1\r\n\tEND\r\n", test::Expansion::capture);
  pass_plain_lines(t.run());
  EXPECT_EQ(t.run().in.line_no, 4);
  EXPECT_EQ(t.expansion(), plain);
  EXPECT_EQ(next_statement(t.run()), TOK_IF);
  EXPECT_EQ(t.run().in.line_no, 5);
}

// A queued diagnostic belongs to the next line written: no run is taken
// until it has been.
TEST(PassPlainLines, WaitsForAQueuedDiagnostic) {
  test::TestRun t;
  t.source("\tNOP\r\n\tNOP\r\n\tEND\r\n", test::Expansion::capture);
  queue_err(t.run(), W_JUNK);
  pass_plain_lines(t.run());
  EXPECT_EQ(t.run().in.line_no, 0);
  EXPECT_EQ(t.expansion(), "");
}

}  // namespace
}  // namespace mxp
