#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/line_reader.h"
#include "input/source_files.h"
#include "state/run.h"

namespace mxp {
namespace {

namespace fs = std::filesystem;

class SourceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mxp_source_files_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every line the reader hands out, in order, until the file is exhausted.
  std::vector<std::string> lines_of(const std::string& bytes) {
    StringConsole con;
    mxp::Run run(con);
    SourceFile* f = open_source(run, write("src.asm", bytes));
    EXPECT_NE(f, nullptr);
    std::vector<std::string> lines;
    for (;;) {
      if (f->exhausted_buffer()) {
        if (!next_buffer(run, f)) break;
        continue;
      }
      const uint8_t* start = f->pos;
      f->pos = const_cast<uint8_t*>(skip_line(start));
      lines.emplace_back(reinterpret_cast<const char*>(start), static_cast<size_t>(f->pos - start));
    }
    return lines;
  }

  fs::path dir_;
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

TEST_F(SourceFileTest, CarriesLinesAcrossBlocks) {
  // A line that straddles the 16384-byte boundary arrives whole.
  std::string first(16380, 'a');
  first += "\r\n";
  std::string straddling = "straddling line\r\n";
  std::vector<std::string> got = lines_of(first + straddling + "END\r\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], straddling);
}

TEST_F(SourceFileTest, GrowsForLinesLongerThanTheBuffer) {
  std::string huge(100000, 'x');
  huge += "\r\n";
  std::vector<std::string> got = lines_of("A\r\n" + huge + "B\r\n" + std::string(40000, 'y'));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1], huge);
  EXPECT_EQ(got[3], std::string(40000, 'y') + "\r\n");
}

TEST_F(SourceFileTest, SmallFilesGetSmallBuffers) {
  StringConsole con;
  mxp::Run run(con);
  SourceFile* f = open_source(run, write("small.asm", std::string(1000, 'x') + "\n"));
  ASSERT_NE(f, nullptr);
  EXPECT_LE(f->area_size, 1024u + 6);
  SourceFile* g = open_source(run, write("big.asm", std::string(50000, '\n')));
  EXPECT_LE(g->area_size, SOURCE_BLOCK + 6);
}

TEST_F(SourceFileTest, DirectoriesAndMissingFilesDoNotOpen) {
  StringConsole con;
  mxp::Run run(con);
  EXPECT_EQ(open_source(run, dir_.string()), nullptr);
  EXPECT_EQ(open_source(run, (dir_ / "missing.asm").string()), nullptr);
}

TEST_F(SourceFileTest, OpensWithoutRegardToCase) {
  StringConsole con;
  mxp::Run run(con);
  fs::create_directories(dir_ / "Sub");
  write("Sub/Macros.Inc", "X\r\n");
  EXPECT_NE(open_source(run, (dir_ / "SUB\\MACROS.INC").string()), nullptr);
}

TEST(IncludeStack, FiveLevelsThenFatal) {
  StringConsole con;
  mxp::Run run(con);
  run.in.cur_name = "MAIN.ASM";
  for (int i = 0; i < INCLUDE_DEPTH_MAX; ++i) {
    run.in.line_no = static_cast<uint16_t>(i + 1);
    push_include(run);
    run.in.cur_name = "INC" + std::to_string(i) + ".ASM";
  }
  run.in.line_no = 9;
  EXPECT_THROW(push_include(run), FatalError);
  EXPECT_EQ(con.stderr_text, "Fatal Error P8012 (INC4.ASM:9): Include files nested too deeply");
}

TEST(IncludeStack, PopRestoresNameAndLine) {
  StringConsole con;
  mxp::Run run(con);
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
  EXPECT_EQ(error_table[run.errs.slots[0].index - 1].code, 8000);
  EXPECT_STREQ(run.errs.slots[0].text, "popinc()");
}

}  // namespace
}  // namespace mxp
