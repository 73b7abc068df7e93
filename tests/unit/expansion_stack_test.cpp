// The expansion stack: texts at 16-bit offsets, frames saved and restored,
// the mark that bodies are collected from, and its limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "harness.h"
#include "input/scanner.h"
#include "macros/expansion_stack.h"
#include "state/run.h"

namespace mxp {
namespace {

std::string text_at(const ExpansionStack& st, uint16_t offset) {
  return reinterpret_cast<const char*>(st.text_at(offset));
}

// Offsets follow from the bytes pushed. "AB" with its terminator fills 1 to 3, so "CD" starts at
// 4. "CD" has none and fills 4 and 5, so "E" starts at 6 and a read from 4 runs on through it.
TEST(ExpansionStack, OffsetZeroIsTheEmptyText) {
  test::TestRun t;
  ExpansionStack& st = t.run().stack;
  EXPECT_EQ(st.top(), 1);
  EXPECT_EQ(text_at(st, NO_FRAME), "");
  EXPECT_EQ(st.push_text(t.run(), "AB", true), 1);
  EXPECT_EQ(st.push_text(t.run(), "CD", false), 4);
  EXPECT_EQ(st.push_text(t.run(), "E", true), 6);
  EXPECT_EQ(text_at(st, 1), "AB");
  EXPECT_EQ(text_at(st, 4), "CDE");  // no terminator of its own
  EXPECT_EQ(text_at(st, 0), "");
}

TEST(ExpansionStack, PopRestoresTheFrameAndFreesItsTexts) {
  test::TestRun t;
  mxp::Run& run = t.run();
  ExpansionStack& st = run.stack;
  st.frame.texts[0] = st.push_text(run, "outer", true);
  st.frame.value = 7;
  // Taken after the text and before push_frame, so the last check shows that popping gives back
  // both the saved record and whatever the inner frame pushed.
  const uint16_t outer_top = st.top();

  st.push_frame(run, FRAME_COUNTED, nullptr);
  EXPECT_EQ(st.frame.kind, FRAME_COUNTED);
  EXPECT_EQ(st.saved_frame().texts[0], 1);
  EXPECT_EQ(st.saved_frame().value, 7);
  st.frame.texts[0] = st.push_text(run, "middle", true);
  st.frame.value = 8;
  const uint16_t middle_top = st.top();

  st.push_frame(run, FRAME_LIST, nullptr);
  st.frame.texts[0] = st.push_text(run, "inner", true);
  EXPECT_EQ(text_at(st, st.frame.texts[0]), "inner");

  st.pop_frame(run);
  EXPECT_EQ(st.frame.kind, FRAME_COUNTED);
  EXPECT_EQ(st.frame.value, 8);
  EXPECT_EQ(text_at(st, st.frame.texts[0]), "middle");
  EXPECT_EQ(st.top(), middle_top);
  st.pop_frame(run);
  EXPECT_EQ(st.frame.kind, FRAME_MACRO);
  EXPECT_EQ(st.frame.value, 7);
  EXPECT_EQ(text_at(st, st.frame.texts[0]), "outer");
  EXPECT_EQ(st.top(), outer_top);
}

TEST(ExpansionStack, TheSavedRecordCanBeChanged) {
  test::TestRun t;
  mxp::Run& run = t.run();
  ExpansionStack& st = run.stack;
  st.frame.read_pos = {nullptr, 10};
  st.push_frame(run, FRAME_CHARS, nullptr);
  // This is a local copy. Changing its offset from 10 to 42 reaches the stack only through
  // set_saved_frame, and pop_frame then loads the changed record into st.frame.
  expansion_frame saved = st.saved_frame();
  EXPECT_EQ(saved.read_pos.offset, 10u);
  saved.read_pos.offset = 42;
  st.set_saved_frame(saved);
  st.pop_frame(run);
  EXPECT_EQ(st.frame.read_pos.offset, 42u);
}

TEST(ExpansionStack, PopWithoutAFrameIsFatal) {
  test::TestRun t;
  // A new run has a current frame but no saved one beneath it, so the first pop already has
  // nothing to restore.
  EXPECT_THROW(t.run().stack.pop_frame(t.run()), FatalError);
  EXPECT_EQ(t.reported(), "Fatal Error P8006: Stack frame pop failure");
}

TEST(ExpansionStack, TakeMovesTheBytesFromTheMark) {
  test::TestRun t;
  mxp::Run& run = t.run();
  ExpansionStack& st = run.stack;
  st.push_text(run, "below", true);
  // "below" and its terminator fill offsets 1 to 6, so the mark stands at 7. take must bring the
  // top back there and leave the text beneath readable.
  const uint16_t mark = st.top();
  st.mark();
  st.push_text(run, "line 1\n", false);
  st.push_text(run, "line 2\n", false);
  std::vector<uint8_t> block = st.take(run);
  // Neither push wrote a terminator, yet the block ends in one: two lines of 7 bytes come back as
  // 15.
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string("line 1\nline 2\n") + '\0');
  EXPECT_EQ(st.top(), mark);
  EXPECT_EQ(text_at(st, 1), "below");
  // The mark is used up.
  EXPECT_THROW(st.take(run), FatalError);
  EXPECT_EQ(t.reported(), "Fatal Error P8003: Macro stack not marked");
}

TEST(ExpansionStack, GrowsUpToSixteenBitOffsetsThenIsFatal) {
  test::TestRun t;
  mxp::Run& run = t.run();
  ExpansionStack& st = run.stack;
  const std::string chunk(1000, 'x');
  std::vector<uint16_t> at;
  while (st.top() + chunk.size() + 2 <= STACK_LIMIT) at.push_back(st.push_text(run, chunk.c_str(), true));
  // Each push takes 1001 bytes, so more than 60 of them prove that over 60,000 bytes fit.
  EXPECT_GT(at.size(), 60u);
  // Read back only after the last push, so a text lost or shifted while the stack grew would show
  // here.
  for (uint16_t offset : at) ASSERT_EQ(text_at(st, offset), chunk);
  // The message names its place from these two fields, as "(MAIN.ASM:12)".
  run.in.cur_name = "MAIN.ASM";
  run.in.line_no = 12;
  EXPECT_THROW(st.push_text(run, chunk.c_str(), true), FatalError);
  EXPECT_EQ(t.reported(), "Fatal Error P8007 (MAIN.ASM:12): Macro too long or missing %ENDM");
}

TEST(ExpansionStack, PushTokenCopiesTheTokenAsWritten) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.set_line("\tmixedCase 'a;b' ");
  scan_token(run);
  uint16_t name = run.stack.push_token(run);
  scan_token(run);
  uint16_t string = run.stack.push_token(run);
  // push_token adds no terminator, so this pushes the single zero byte of "" to end the text. The
  // name therefore reads on into the string, and the blanks around the tokens are not copied.
  run.stack.push_bytes(run, "", 1);
  EXPECT_EQ(text_at(run.stack, name), "mixedCase'a;b'");
  EXPECT_EQ(text_at(run.stack, string), "'a;b'");
}

TEST(ExpansionStack, InitStartsAfresh) {
  test::TestRun t;
  mxp::Run& run = t.run();
  // A saved frame, a text and a counter are left behind so that init has something to clear. The
  // failing pop at the end proves that the saved frame is gone too.
  run.stack.push_frame(run, FRAME_LIST, nullptr);
  run.stack.push_text(run, "x", true);
  run.label_counter = 5;
  run.stack.init(run);
  EXPECT_EQ(run.stack.top(), 1);
  EXPECT_EQ(run.stack.frame.kind, FRAME_MACRO);
  EXPECT_EQ(run.label_counter, 0);
  EXPECT_THROW(run.stack.pop_frame(run), FatalError);
}

}  // namespace
}  // namespace mxp
