// The choice of the next line: a substituted body line while the current
// frame is expanding, otherwise the next file line, popping include files
// at their end.

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/error.h"
#include "harness.h"
#include "input/line_reader.h"
#include "input/source_files.h"
#include "macros/body.h"
#include "macros/next_line.h"
#include "state/run.h"

namespace mxp {
namespace {

std::string current_line(const Run& run) {
  const uint8_t* start = run.in.line_start;
  return std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(skip_line(start) - start));
}

// Reads the next line and consumes it.
std::string read_line(Run& run) {
  next_line(run);
  std::string line = current_line(run);
  finish_line(run);
  return line;
}

TEST(NextLine, ExpandingFrameGivesSubstitutedBodyLinesThenEnd) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.source("file line\r\n");
  const uint8_t body[] = {'d', 'b', ' ', REF, 1, '\r', '\n', 'n', 'o', 'p', '\n', 0};
  ExpansionStack& st = run.stack;
  st.push_frame(run, FRAME_MACRO, nullptr);
  st.frame.texts[0] = st.push_text(run, "AX", true);
  st.frame.expanding = true;
  st.frame.read_pos = {body, 0};
  EXPECT_EQ(read_line(run), "db AX\r\n");
  EXPECT_TRUE(run.in.line_in_buf);
  EXPECT_EQ(read_line(run), "nop\n");
  EXPECT_EQ(st.frame.read_pos.offset, 11u);
  EXPECT_EQ(t.queued_code(), 0);
  // A body without its closing line ends in an inserted END.
  EXPECT_EQ(read_line(run), "\tEND\r\n");
  EXPECT_EQ(t.queued_code(), 1003);
  EXPECT_EQ(run.in.line_no, 0);  // body lines are not counted
  run.errs.count = 0;
  st.pop_frame(run);
  EXPECT_EQ(read_line(run), "file line\r\n");
  EXPECT_EQ(run.in.line_no, 1);
}

TEST(NextLine, IncludeFilesArePoppedAtTheirEnd) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.add_file("A.INC", "");
  t.add_file("B.INC", "b\r\n");
  t.source("main 1\r\nmain 2\r\n", test::Expansion::capture);
  EXPECT_EQ(read_line(run), "main 1\r\n");
  for (const char* name : {"A.INC", "B.INC"}) {
    push_include(run);
    run.in.cur_name = name;
    run.in.cur_file = open_source(run, name);
    run.in.line_no = 0;
  }
  EXPECT_EQ(read_line(run), "b\r\n");
  EXPECT_EQ(run.in.cur_name, "B.INC");
  EXPECT_EQ(t.expansion(), "");
  // B.INC ends, and the empty A.INC right after it: both are popped on the way.
  EXPECT_EQ(read_line(run), "main 2\r\n");
  EXPECT_EQ(run.in.cur_name, "MAIN.ASM");
  EXPECT_EQ(run.in.line_no, 2);
  EXPECT_TRUE(run.in.includes.empty());
  EXPECT_EQ(t.expansion(), "$RESETLN\r\n$RESETLN\r\n");
}

TEST(NextLine, ALineBudgetStopsTheRun) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.source("1\r\n2\r\n3\r\n");
  run.line_budget = 3;
  EXPECT_EQ(read_line(run), "1\r\n");
  EXPECT_EQ(read_line(run), "2\r\n");
  EXPECT_THROW(next_line(run), FatalError);
}

}  // namespace
}  // namespace mxp
