#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver/options.h"
#include "platform/paths.h"
#include "state/run.h"

namespace mxp {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh directory, so "is a directory" has something to see.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("mxp_options_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

using MakeMxpName = InTempDir;

TEST_F(MakeMxpName, FollowsTheMacfileTable) {
  fs::create_directories("D:/TMP");  // "D:\TMP" as this host sees it
  struct Case {
    const char* macfile;
    const char* expected;
  } cases[] = {
      {"", "PROG.mxp"},
      {"OUT", "OUT.mxp"},
      {"OUT.LST", "OUT.LST"},
      {".LST", "PROG.LST"},
      {"D:\\TMP\\", "D:\\TMP\\PROG.mxp"},
      {"D:\\TMP", "D:\\TMP\\PROG.mxp"},  // a directory
      {"D:\\NOTDIR", "D:\\NOTDIR.mxp"},  // not a directory
      {"nul", "NUL"},
      {"Con.txt", "CON"},
      {"C:\\X\\lpt1", "LPT1"},
      {"D:", "D:PROG.mxp"},
      {"sub/", "sub/PROG.mxp"},
      {"a.b.c", "a.b.c"},
  };
  for (const Case& c : cases) EXPECT_EQ(make_mxp_name("PROG", ".mxp", c.macfile), c.expected) << c.macfile;
}

TEST(SplitPath, SplitsAsMsDosDoes) {
  PathParts p = split_path("E:\\SRC/sub\\PROG.ASM");
  EXPECT_EQ(p.drive, "E:");
  EXPECT_EQ(p.dir, "\\SRC/sub\\");
  EXPECT_EQ(p.name, "PROG");
  EXPECT_EQ(p.ext, ".ASM");
  EXPECT_EQ(join_path(p), "E:\\SRC/sub\\PROG.ASM");
  PathParts q = split_path("x.tar.gz");
  EXPECT_EQ(q.name, "x.tar");
  EXPECT_EQ(q.ext, ".gz");
  PathParts r = split_path(".LST");
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.ext, ".LST");
}

TEST(ParseOption, AppliesWordsInTableOrder) {
  StringConsole con;
  mxp::Run run(con);
  struct Step {
    const char* word;
    uint16_t Options::*flag;
    uint16_t expected;
  } steps[] = {
      {"QUIET", &Options::quiet, 1},
      {"noquiet", &Options::quiet, 0},
      {"QUIET=0", &Options::quiet, 1},
      {"NoVb", &Options::verbose, 0},
      {"vb", &Options::verbose, 1},
      {"NOADS", &Options::asmdirs, 0},
      {"asmdirs(x)", &Options::asmdirs, 1},
      {"SC", &Options::showcomments, 1},
      {"noExpandComments", &Options::expandcomments, 0},
      {"EC", &Options::expandcomments, 1},
  };
  for (const Step& s : steps) {
    parse_option(run, s.word);
    EXPECT_EQ(run.opt.*s.flag, s.expected) << s.word;
  }
}

TEST(ParseOption, TextValuesAndUnknownWords) {
  StringConsole con;
  mxp::Run run(con);
  struct Step {
    const char* word;
    const char* macfile;
  } steps[] = {
      {"MF=OUT.LST", "OUT.LST"}, {"XYZ", "OUT.LST"}, {"MACFILES=X", "OUT.LST"}, {"MF", ""},
      {"macfile(a b)", "a"},     {"MF()", ""},       {"NOMF=Y", "Y"},           {"MF=", ""},
      {"MF(x) y", "x"},
  };
  for (const Step& s : steps) {
    parse_option(run, s.word);
    EXPECT_EQ(run.opt.macfile, s.macfile) << s.word;
  }
  EXPECT_EQ(con.stdout_text + con.stderr_text, "");
}

TEST(DefineOption, DefinesSymbolsAtOnce) {
  StringConsole con;
  mxp::Run run(con);
  parse_option(run, "DF=debug");
  parse_option(run, "DF(LEVEL,3)");
  parse_option(run, "DEFINE=A");
  parse_option(run, "DF=A");
  parse_option(run, "DF(HEXV,\t0FFH)");
  for (auto [name, value] : {std::pair{"DEBUG", 1}, {"LEVEL", 3}, {"A", 1}, {"HEXV", 255}}) {
    const sym_entry* s = run.names.find_sym(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->value, value) << name;
    EXPECT_EQ(s->flags, SYM_EQU) << name;
  }
  parse_option(run, "DF=A,5");
  EXPECT_EQ(run.names.find_sym("A")->value, 5);
  EXPECT_EQ(run.opt.define, "A,5");
}

TEST(DefineOption, BadValuesDefineNothingFromTheBadPart) {
  StringConsole con;
  mxp::Run run(con);
  parse_option(run, "DF=-X");
  parse_option(run, "DF=");
  parse_option(run, "DF=,3");
  EXPECT_EQ(run.names.find_sym("-X"), nullptr);
  EXPECT_EQ(run.names.find_sym("X"), nullptr);
  EXPECT_EQ(run.names.find_sym(""), nullptr);
  // After the comma the number scanner reads whatever stands there: a bare
  // suffix and an empty text both give 0.
  parse_option(run, "DF=B,Q");
  parse_option(run, "DF=C,");
  EXPECT_EQ(run.names.find_sym("B")->value, 0);
  EXPECT_EQ(run.names.find_sym("C")->value, 0);
}

TEST(DefineOption, NumberDiagnosticsAreQueued) {
  StringConsole con;
  mxp::Run run(con);
  parse_option(run, "DF=N,19Q");
  EXPECT_EQ(run.errs.count, 1);
  EXPECT_EQ(error_table[run.errs.slots[0].index - 1].code, 2002);
}

}  // namespace
}  // namespace mxp
