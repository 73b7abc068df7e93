// The run state: files released one by one, and those left open by an END
// inside an include file closed with the run.

#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "input/source_files.h"
#include "state/run.h"

namespace mxp {
namespace {

TEST(RunState, ReleaseFileForgetsOnlyThatFile) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.add_file("A.ASM", "a\r\n");
  t.add_file("B.ASM", "b\r\n");
  SourceFile* a = open_source(run, "A.ASM");
  SourceFile* b = open_source(run, "B.ASM");
  ASSERT_EQ(run.in.open_files, (std::vector<SourceFile*>{a, b}));
  run.release_file(a);
  EXPECT_EQ(run.in.open_files, std::vector<SourceFile*>{b});
  run.release_file(nullptr);
  EXPECT_EQ(run.in.open_files, std::vector<SourceFile*>{b});
}

// Under the sanitizers a file not closed here shows as a leak.
TEST(RunState, FilesLeftOpenAreClosedWithTheRun) {
  test::ScratchDir dir;
  std::string big = dir.write("BIG.ASM", std::string(CACHE_FILE_MAX + 1, '\n'));
  test::TestRun t;
  mxp::Run& run = t.run();
  t.add_file("MAIN.ASM", "\t%INCLUDE X.INC\r\n");
  t.add_file("X.INC", "\tEND\r\n");
  t.open_main("MAIN.ASM");
  ASSERT_NE(open_source(run, big), nullptr);
  t.step();
  t.step();
  EXPECT_TRUE(run.end_seen);
  EXPECT_EQ(run.in.open_files.size(), 3u);
}

}  // namespace
}  // namespace mxp
