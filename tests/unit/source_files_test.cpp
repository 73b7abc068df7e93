// Source files read in blocks, the files kept in memory, and the include
// stack.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "input/line_reader.h"
#include "input/source_files.h"
#include "state/run.h"

namespace mxp {
namespace {

class SourceFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }

  // Every line the reader hands out, in order, until the file is exhausted,
  // with the number of the block each came from (0 for the first read) and
  // the buffer size the reader ended with.
  struct Reading {
    std::vector<std::string> lines;
    std::vector<int> blocks;
    uint32_t buf_size = 0;
  };
  Reading read_all(const std::string& bytes) {
    test::TestRun t;
    mxp::Run& run = t.run();
    SourceFile* f = open_source(run, write("src.asm", bytes));
    Reading r;
    EXPECT_NE(f, nullptr);
    if (!f) return r;
    int block = 0;
    for (;;) {
      if (f->exhausted_buffer()) {
        if (!next_buffer(run, f)) break;
        ++block;
        continue;
      }
      const uint8_t* start = f->pos;
      f->pos = const_cast<uint8_t*>(skip_line(start));
      r.lines.emplace_back(reinterpret_cast<const char*>(start), static_cast<size_t>(f->pos - start));
      r.blocks.push_back(block);
    }
    r.buf_size = f->buf_size;
    return r;
  }
  std::vector<std::string> lines_of(const std::string& bytes) { return read_all(bytes).lines; }

  test::ScratchDir dir_;
};

TEST_F(SourceFileTest, DeliversWholeLines) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string bytes;
    V lines;
  } cases[] = {
      {"empty file", "", {}},
      {"last line gets CR LF", "A\r\nB", {"A\r\n", "B\r\n"}},
      {"LF-only lines keep their ends", "A\nB\n", {"A\n", "B\n"}},
      {"trailing Ctrl-Z dropped", "A\r\n\x1a\x1a", {"A\r\n"}},
      {"Ctrl-Z inside is data",
       "A\x1a"
       "B\r\n",
       {"A\x1a"
        "B\r\n"}},
      {"only Ctrl-Z", "\x1a\x1a\x1a", {}},
      {"Ctrl-Z after an unended line", "A\x1a", {"A\r\n"}},
      {"a line starting with 0xFF is data",
       "\xff"
       "A\r\n\xff\r\nB\r\n",
       {"\xff"
        "A\r\n",
        "\xff\r\n", "B\r\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.what;
}

// A line that the first block's end cuts, in its text or between its CR and
// LF, arrives whole from the second block, and so does one that starts it.
TEST_F(SourceFileTest, CarriesLinesAcrossBlocks) {
  const std::string straddling = "straddling line\r\n";
  for (size_t in_first : {size_t{0}, size_t{1}, size_t{4}, straddling.size() - 1}) {
    std::string first(SOURCE_BLOCK - in_first - 2, 'a');
    first += "\r\n";
    Reading r = read_all(first + straddling + "END\r\n");
    ASSERT_EQ(r.lines.size(), 3u) << in_first << " bytes in the first block";
    EXPECT_TRUE(r.lines[0] == first) << in_first;
    EXPECT_EQ(r.lines[1], straddling) << in_first;
    EXPECT_EQ(r.lines[2], "END\r\n") << in_first;
    EXPECT_EQ(r.blocks, (std::vector<int>{0, 1, 1})) << in_first;
    EXPECT_EQ(r.buf_size, SOURCE_BLOCK) << "a carried line needs no larger buffer";
  }
}

// A line of two and a half blocks makes the buffer grow until it holds the
// line, which arrives whole between the lines around it; the unended last
// line gets its CR LF.
TEST_F(SourceFileTest, GrowsForLinesLongerThanTheBuffer) {
  std::string huge(SOURCE_BLOCK * 2 + SOURCE_BLOCK / 2, 'x');
  huge += "\r\n";
  std::string tail(SOURCE_BLOCK / 4, 'y');
  Reading r = read_all("A\r\n" + huge + "B\r\n" + tail);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "A\r\n");
  EXPECT_TRUE(r.lines[1] == huge) << "the long line is " << r.lines[1].size() << " bytes";
  EXPECT_EQ(r.lines[2], "B\r\n");
  EXPECT_EQ(r.lines[3], tail + "\r\n");
  EXPECT_GE(r.buf_size, huge.size());
  EXPECT_GT(r.blocks[1], 1) << "the long line took more than one refill";
}

TEST_F(SourceFileTest, SmallFilesGetSmallBuffers) {
  test::TestRun t;
  mxp::Run& run = t.run();
  SourceFile* f = open_source(run, write("small.asm", std::string(1000, 'x') + "\n"));
  ASSERT_NE(f, nullptr);
  EXPECT_LE(f->area_size, 1024u + 6);
  SourceFile* g = open_source(run, write("big.asm", std::string(50000, '\n')));
  EXPECT_LE(g->area_size, SOURCE_BLOCK + 6);
}

TEST_F(SourceFileTest, DirectoriesAndMissingFilesDoNotOpen) {
  test::TestRun t;
  mxp::Run& run = t.run();
  EXPECT_EQ(open_source(run, dir_.path().string()), nullptr);
  EXPECT_EQ(open_source(run, (dir_.path() / "missing.asm").string()), nullptr);
}

TEST_F(SourceFileTest, OpensWithoutRegardToCase) {
  test::TestRun t;
  mxp::Run& run = t.run();
  write("Sub/Macros.Inc", "X\r\n");
  EXPECT_NE(open_source(run, (dir_.path() / "SUB\\MACROS.INC").string()), nullptr);
}

TEST(IncludeStack, FiveLevelsThenFatal) {
  test::TestRun t;
  mxp::Run& run = t.run();
  run.in.cur_name = "MAIN.ASM";
  for (int i = 0; i < INCLUDE_DEPTH_MAX; ++i) {
    run.in.line_no = static_cast<uint16_t>(i + 1);
    push_include(run);
    run.in.cur_name = "INC" + std::to_string(i) + ".ASM";
  }
  run.in.line_no = 9;
  EXPECT_THROW(push_include(run), FatalError);
  EXPECT_EQ(t.reported(), "Fatal Error P8012 (INC4.ASM:9): Include files nested too deeply");
}

TEST(IncludeStack, PopRestoresNameAndLine) {
  test::TestRun t;
  mxp::Run& run = t.run();
  run.in.cur_name = "MAIN.ASM";
  run.in.line_no = 7;
  push_include(run);
  run.in.cur_name = "X.INC";
  run.in.line_no = 3;
  pop_include(run);
  EXPECT_EQ(run.in.cur_name, "MAIN.ASM");
  EXPECT_EQ(run.in.line_no, 7);
  EXPECT_TRUE(run.in.includes.empty());
  // Popping an empty stack is reported, not fatal.
  pop_include(run);
  ASSERT_EQ(run.errs.count, 1);
  EXPECT_EQ(t.queued_code(), 8000);
  EXPECT_EQ(t.queued_text(), "popinc()");
}

// The first line of a freshly opened file.
std::string first_line(SourceFile* f) {
  if (!f) return "(not opened)";
  const uint8_t* start = f->pos;
  return std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(skip_line(start) - start));
}

TEST_F(SourceFileTest, SmallFilesAreReadFromDiskOnce) {
  test::TestRun t;
  mxp::Run& run = t.run();
  std::string small = write("small.inc", "OLD\r\n");
  std::string big = write("big.inc", "OLD\r\n" + std::string(CACHE_FILE_MAX, '\n'));
  EXPECT_EQ(first_line(open_source(run, small)), "OLD\r\n");
  EXPECT_EQ(first_line(open_source(run, big)), "OLD\r\n");
  write("small.inc", "NEW\r\n");
  write("big.inc", "NEW\r\n" + std::string(CACHE_FILE_MAX, '\n'));
  EXPECT_EQ(first_line(open_source(run, small)), "OLD\r\n");  // kept in memory
  EXPECT_EQ(first_line(open_source(run, big)), "NEW\r\n");    // too big to keep
  EXPECT_EQ(run.in.file_cache.files.count(small), 1u);
  EXPECT_EQ(run.in.file_cache.files.count(big), 0u);
}

TEST_F(SourceFileTest, FilesReadAreRecordedOnceInOrder) {
  std::string main = write("Main.asm", "A\r\n");
  std::string inc = write("Inc.inc", "B\r\n");
  std::string big = write("Big.inc", std::string(CACHE_FILE_MAX + 1, '\n'));
  {
    test::TestRun t;
    mxp::Run& run = t.run();
    run.in.record_files = true;
    for (const std::string& name : {main, inc, main, big, inc, big, dir_.path().string() + "/MAIN.ASM"})
      EXPECT_NE(open_source(run, name), nullptr) << name;
    // A file opened under another case is the same host file.
    ASSERT_EQ(run.in.files_read.size(), 3u);
    // Host paths compared as paths: Windows spells the separators its own way.
    using std::filesystem::path;
    EXPECT_EQ(path(run.in.files_read[0]), path(main));
    EXPECT_EQ(path(run.in.files_read[1]), path(inc));
    EXPECT_EQ(path(run.in.files_read[2]), path(big));
  }
  test::TestRun t;
  EXPECT_NE(open_source(t.run(), main), nullptr);
  EXPECT_TRUE(t.run().in.files_read.empty());
}

TEST(IncludeStack, PopReleasesTheIncludeFileAndResumesTheOuterOne) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.add_file("MAIN.ASM", "M\r\n");
  t.add_file("X.INC", "X\r\n");
  run.in.cur_name = "MAIN.ASM";
  run.in.cur_file = open_source(run, "MAIN.ASM");
  SourceFile* outer = run.in.cur_file;
  push_include(run);
  run.in.cur_name = "X.INC";
  run.in.cur_file = open_source(run, "X.INC");
  ASSERT_EQ(run.in.open_files.size(), 2u);
  pop_include(run);
  EXPECT_EQ(run.in.cur_file, outer);
  EXPECT_EQ(run.in.open_files, std::vector<SourceFile*>{outer});
  EXPECT_EQ(t.queued_code(), 0);
}

}  // namespace
}  // namespace mxp
