// Plain lines: the walk over label and operation that lets a line pass
// without the token scanner. It must never take a line that the statement
// head would carry out or report, and should take the usual assembly lines.

#include <gtest/gtest.h>

#include <string>

#include "driver/plain_lines.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "platform/console.h"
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
  StringConsole con;
  mxp::Run run(con);
  run.names.add_macro("MAC");
  set_buffer_line(run, (std::string(GetParam().line) + "\r\n").c_str());
  const uint8_t* op_end = plain_line_operation(run, run.in.line_start);
  EXPECT_EQ(op_end != nullptr, GetParam().plain);
  if (op_end) {
    // Nothing but blanks and a comment may lie between the operation's end
    // and the line end: that is where finish_line looks for the line feed.
    EXPECT_LE(op_end, run.in.line_start + run.in.line_buf_len - 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, PlainLines, ::testing::ValuesIn(PLAIN_CASES));

TEST(PlainLinesModes, ScannerModesOfAHandlerTakeTheFullPath) {
  StringConsole con;
  mxp::Run run(con);
  set_buffer_line(run, "\tMOV\tAX, 1\r\n");
  run.scan.in_body = true;
  EXPECT_EQ(plain_line_operation(run, run.in.line_start), nullptr);
  run.scan.in_body = false;
  run.scan.skip_blanks = false;
  EXPECT_EQ(plain_line_operation(run, run.in.line_start), nullptr);
}

}  // namespace
}  // namespace mxp
