// The line reader's file side: lines read in place, the inserted END line,
// the end of a line, and the progress display.

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "input/source_files.h"
#include "state/run.h"

namespace mxp {
namespace {

// The current line, from its start to its line feed.
std::string current_line(const Run& run) {
  // skip_line returns the position just past the line feed, so the string includes the line
  // ending, and it doesn't depend on how far scan_pos has moved.
  const uint8_t* start = run.in.line_start;
  return std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(skip_line(start) - start));
}

TEST(FileLines, MainFileEndsWithAnInsertedEnd) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.source("A\r\nB\n");
  ASSERT_TRUE(next_file_line(run));
  EXPECT_EQ(current_line(run), "A\r\n");
  EXPECT_FALSE(run.in.line_in_buf);
  EXPECT_EQ(run.in.line_no, 1);
  finish_line(run);
  ASSERT_TRUE(next_file_line(run));
  EXPECT_EQ(current_line(run), "B\n");
  finish_line(run);
  EXPECT_EQ(t.queued_code(), 0);
  ASSERT_TRUE(next_file_line(run));
  EXPECT_EQ(current_line(run), "\tEND\r\n");
  EXPECT_TRUE(run.in.line_in_buf);
  EXPECT_EQ(run.in.line_no, 3);
  EXPECT_EQ(t.queued_code(), 1003);
}

TEST(FileLines, IncludeFileEndsWithoutALine) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.add_file("X.INC", "X\r\n");
  t.source("A\r\n");
  // The push must come before the assignments below, because it saves the including file's name,
  // position and line number, which they overwrite.
  push_include(run);
  run.in.cur_name = "X.INC";
  run.in.cur_file = open_source(run, "X.INC");
  run.in.line_no = 0;
  ASSERT_TRUE(next_file_line(run));
  EXPECT_EQ(current_line(run), "X\r\n");
  finish_line(run);
  // With an include pushed, the end of the file gives false rather than an END line, and line_no
  // stays at 1. Popping is left to the caller.
  EXPECT_FALSE(next_file_line(run));
  EXPECT_EQ(run.in.line_no, 1);
  EXPECT_EQ(t.queued_code(), 0);
}

// Scanning may stop anywhere in a line; finishing it consumes it whole.
TEST(FileLines, FinishLineConsumesTheRestOfTheLine) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.source("\tdb 1 ; two\r\nnext\r\n");
  ASSERT_TRUE(next_file_line(run));
  scan_token(run);
  finish_line(run);
  // finish_line leaves line_start on the finished line, so line_start and line_end still delimit
  // it until the next read.
  EXPECT_EQ(std::string(run.in.line_start, line_end(run)), "\tdb 1 ; two\r\n");
  ASSERT_TRUE(next_file_line(run));
  EXPECT_EQ(current_line(run), "next\r\n");
}

TEST(BufferLines, SetAndEnd) {
  test::TestRun t;
  mxp::Run& run = t.run();
  set_buffer_line(run, "\tnop\r\n");
  EXPECT_TRUE(run.in.line_in_buf);
  EXPECT_EQ(run.in.scan_pos, run.in.line_start);
  EXPECT_EQ(current_line(run), "\tnop\r\n");
  finish_line(run);
  // A tab, three letters, CR and LF make 6 bytes.
  EXPECT_EQ(line_end(run), run.in.line_start + 6);
  insert_end_line(run);
  EXPECT_EQ(current_line(run), "\tEND\r\n");
  EXPECT_EQ(t.queued_code(), 1003);
}

TEST(Progress, ADotEveryTenLinesAndALineEndEveryFiftyDots) {
  test::TestRun t;
  mxp::Run& run = t.run();
  set_buffer_line(run, "x\r\n");
  // Lines finished without verbose aren't counted: had these nine been, the first call after
  // verbose is set would print a dot.
  for (int i = 0; i < 9; ++i) finish_line(run);
  EXPECT_EQ(t.printed(), "");  // only with VERBOSE
  run.opt.verbose = 1;
  for (int i = 0; i < 9; ++i) finish_line(run);
  EXPECT_EQ(t.printed(), "");
  finish_line(run);
  EXPECT_EQ(t.printed(), ".");
  // 10 + 490 = 500 lines give 50 dots, and the line end follows the fiftieth at once.
  for (int i = 0; i < 490; ++i) finish_line(run);
  EXPECT_EQ(t.printed(), std::string(50, '.') + "\n");
  for (int i = 0; i < 10; ++i) finish_line(run);
  EXPECT_EQ(t.printed(), std::string(50, '.') + "\n.");
}

TEST(SkipLine, StopsAfterTheFirstLineFeed) {
  const char text[] = "ab\r\ncd\n";
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  EXPECT_EQ(skip_line(p), p + 4);
  EXPECT_EQ(skip_line(p + 4), p + 7);
  // Index 3 is the line feed itself, so starting on it moves just one byte.
  EXPECT_EQ(skip_line(p + 3), p + 4);
}

}  // namespace
}  // namespace mxp
