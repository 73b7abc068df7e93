// Option words, the DEFINE value and the expansion file's name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "driver/options.h"
#include "harness.h"
#include "platform/paths.h"
#include "state/run.h"

namespace mxp {
namespace {

// Runs each test in a fresh directory, so "is a directory" has something to see.
class MakeMxpName : public ::testing::Test {
 protected:
  // dir_ must stay declared before in_dir_: members are initialized in declaration order and
  // in_dir_ is built from dir_.path(). Destruction runs in reverse, so in_dir_ goes before the
  // directory it was given.
  test::ScratchDir dir_;
  test::CurrentDir in_dir_{dir_.path()};
};

TEST_F(MakeMxpName, FollowsTheMacfileTable) {
  // The table's D:\ as this host can have it: a directory named "D:" on a
  // POSIX host; on Windows, where D: may be no drive, this test's directory.
#ifdef _WIN32
  const std::string d = std::filesystem::current_path().string() + "\\";
#else
  const std::string d = "D:\\";
#endif
  // Only TMP is created, which is what separates the TMP row, taken as a directory, from the
  // NOTDIR row, which just gets the extension.
  std::filesystem::create_directories(host_path(d + "TMP"));
  struct Case {
    std::string macfile;
    std::string expected;
  } cases[] = {
      {"", "PROG.mxp"},
      {"OUT", "OUT.mxp"},
      {"OUT.LST", "OUT.LST"},
      {".LST", "PROG.LST"},
      {d + "TMP\\", d + "TMP\\PROG.mxp"},
      {d + "TMP", d + "TMP\\PROG.mxp"},  // a directory
      {d + "NOTDIR", d + "NOTDIR.mxp"},  // not a directory
      {"nul", "NUL"},
      {"Con.txt", "CON"},
      {"C:\\X\\lpt1", "LPT1"},
      {"D:", "D:PROG.mxp"},
      {"sub/", "sub/PROG.mxp"},
      {"a.b.c", "a.b.c"},
  };
  // An empty part of the macfile is filled from PROG and .mxp: ".LST" lacks a base name and gives
  // PROG.LST, "OUT" lacks an extension and gives OUT.mxp. Device names lose their path and
  // extension and come out in upper case, so "C:\X\lpt1" becomes LPT1.
  for (const Case& c : cases) EXPECT_EQ(make_mxp_name("PROG", ".mxp", c.macfile), c.expected) << c.macfile;
}

TEST(ParseOption, AppliesWordsInTableOrder) {
  test::TestRun t;
  mxp::Run& run = t.run();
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
  // All steps share one run, so each starts from the flags the earlier ones left. QUIET=0 follows
  // noquiet and still sets the flag to 1: the word decides, not the text after it.
  for (const Step& s : steps) {
    parse_option(run, s.word);
    EXPECT_EQ(run.opt.*s.flag, s.expected) << s.word;
  }
}

TEST(ParseOption, TextValuesAndUnknownWords) {
  test::TestRun t;
  mxp::Run& run = t.run();
  struct Step {
    const char* word;
    const char* macfile;
  } steps[] = {
      {"MF=OUT.LST", "OUT.LST"}, {"XYZ", "OUT.LST"}, {"MACFILES=X", "OUT.LST"}, {"MF", ""},
      {"macfile(a b)", "a"},     {"MF()", ""},       {"NOMF=Y", "Y"},           {"MF=", ""},
      {"MF(x) y", "x"},
  };
  // The rows build on each other. XYZ and MACFILES=X keep OUT.LST because neither is an option
  // word, while a bare MF clears it. A value in parentheses ends at a blank or the closing
  // parenthesis, so "a b" gives "a", and the prefix in NOMF=Y doesn't stop the value from being
  // stored.
  for (const Step& s : steps) {
    parse_option(run, s.word);
    EXPECT_EQ(run.opt.macfile, s.macfile) << s.word;
  }
  // Unknown words are passed over silently, with nothing printed or reported.
  EXPECT_EQ(t.printed() + t.reported(), "");
}

// A choice is checked once every word is applied: empty or one of its
// choices in any case passes, anything else is the row's fatal error with
// the value as written.
TEST(ChoiceOption, OnlyEmptyOrOneOfItsChoicesPasses) {
  struct Case {
    std::vector<std::string> words;
    const char* fatal;  // the end of the fatal message, or ""
  } cases[] = {
      {{"TARGET=nasm"}, ""},
      {{"TG=YaSm"}, ""},
      {{"TG=TASM", "TG="}, ""},
      {{"NOTG(NASM)"}, ""},
      {{"TARGET=TASM"}, ": Unknown TARGET 'TASM' -- use NASM or YASM"},
      {{"TG=nasm", "tg=Nasm2"}, ": Unknown TARGET 'Nasm2' -- use NASM or YASM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    test::TestRun t;
    // Every word is applied before the check, so only the last value counts: TG=TASM followed by
    // TG= passes because the value is empty by then.
    for (const std::string& word : c.words) parse_option(t.run(), word);
    bool ended = false;
    try {
      check_option_choices(t.run());
    } catch (const FatalError&) {
      ended = true;
    }
    EXPECT_EQ(ended, *c.fatal != 0);
    if (ended) {
      // rfind with position 0 can match only at the start, so this tests the prefix; the end of
      // the message is compared separately, and what lies between is left open.
      EXPECT_EQ(t.reported().rfind("Fatal Error P8014", 0), 0u) << t.reported();
      EXPECT_TRUE(t.reported().ends_with(c.fatal)) << t.reported();
    }
  }
}

TEST(DefineOption, DefinesSymbolsAtOnce) {
  test::TestRun t;
  mxp::Run& run = t.run();
  parse_option(run, "DF=debug");
  parse_option(run, "DF(LEVEL,3)");
  parse_option(run, "DEFINE=A");
  parse_option(run, "DF=A");
  parse_option(run, "DF(HEXV,\t0FFH)");
  // Names are stored in upper case, a name without a number gets 1, and 0FFH is 15 * 16 + 15 =
  // 255.
  for (auto [name, value] : {std::pair{"DEBUG", 1}, {"LEVEL", 3}, {"A", 1}, {"HEXV", 255}}) {
    const sym_entry* s = run.names.find_sym(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->value, value) << name;
    EXPECT_EQ(s->flags, SYM_EQU) << name;
  }
  parse_option(run, "DF=A,5");
  EXPECT_EQ(run.names.find_sym("A")->value, 5);
  // The option keeps the text of the last DEFINE as written, while the symbols of the earlier ones
  // stay in the name table.
  EXPECT_EQ(run.opt.define, "A,5");
}

TEST(DefineOption, BadValuesDefineNothingFromTheBadPart) {
  test::TestRun t;
  mxp::Run& run = t.run();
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
  test::TestRun t;
  mxp::Run& run = t.run();
  parse_option(run, "DF=N,19Q");
  // 19Q is an octal number with a digit out of range; that queues one diagnostic and doesn't end
  // the run.
  EXPECT_EQ(run.errs.count, 1);
  EXPECT_EQ(t.queued_code(), 2002);
}

// define_option_symbol: NAME or NAME,number.

struct DefineCase {
  const char* text;
  const char* name;  // nullptr: nothing may be defined
  uint16_t value;
  // The code expected in the queue, or 0 when the value must scan without a diagnostic.
  uint16_t diag;
};

// GoogleTest finds this operator through the type's namespace and uses it to show the parameter;
// without it a failing row would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const DefineCase& c) { return os << "'" << c.text << "'"; }

// BIG keeps the low 16 bits of 123456H, so 3456H, and queues 2001. OCT still counts its 9: 1 * 8 +
// 9 = 17. In N(1) the name stops at the parenthesis and no comma follows, so the value is 1. The
// last name has 34 characters and is cut to 32.
const DefineCase DEFINE_CASES[] = {
    {"DEBUG", "DEBUG", 1, 0},
    {"LEVEL,3", "LEVEL", 3, 0},
    {"L, \t10H", "L", 16, 0},
    {"A.B?_1,1010B", "A.B?_1", 10, 0},
    {"BIG,123456H", "BIG", 0x3456, 2001},
    {"OCT,19Q", "OCT", 17, 2002},
    {"N(1)", "N", 1, 0},
    {"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCD", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB", 1, 0},
};

class DefineTable : public ::testing::TestWithParam<DefineCase> {};

// Each row runs as a test of its own with a new run, so a symbol found here can't come from
// another row.
TEST_P(DefineTable, DefinesOneSymbol) {
  const DefineCase& c = GetParam();
  test::TestRun t;
  mxp::Run& run = t.run();
  define_option_symbol(run, c.text);
  sym_entry* s = run.names.find_sym(c.name);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->value, c.value);
  EXPECT_EQ(s->flags, SYM_EQU);
  EXPECT_EQ(t.queued_code(), c.diag);
}

INSTANTIATE_TEST_SUITE_P(Values, DefineTable, ::testing::ValuesIn(DEFINE_CASES));

TEST(Define, RedefinitionUpdatesTheEntry) {
  test::TestRun t;
  mxp::Run& run = t.run();
  define_option_symbol(run, "A");
  sym_entry* a = run.names.find_sym("A");
  define_option_symbol(run, "A");
  define_option_symbol(run, "A,5");
  // The entry must be the same one, not just one of the same name: add_sym would put a newer entry
  // in front, and pointers already held would keep the old value.
  EXPECT_EQ(run.names.find_sym("A"), a);
  EXPECT_EQ(a->value, 5);
}

TEST(Define, ValueWithoutALeadingNameDefinesNothing) {
  for (const char* text : {"", ",5", "=X", " X", ",X"}) {
    SCOPED_TRACE(text);
    test::TestRun t;
    mxp::Run& run = t.run();
    // The name has to start at the first character. Even a leading blank isn't skipped, so " X"
    // defines neither X nor an empty name.
    define_option_symbol(run, text);
    EXPECT_EQ(run.names.find_sym(""), nullptr);
    EXPECT_EQ(run.names.find_sym("X"), nullptr);
  }
}

TEST(Define, BadValueAfterTheCommaDoesNotReadPastTheText) {
  for (const char* text : {"A,", "A,X", "A, ", "A,\t"}) {
    SCOPED_TRACE(text);
    test::TestRun t;
    mxp::Run& run = t.run();
    define_option_symbol(run, std::string(text));
    // In "A,X" the text after the comma is read as a number, so X must not become a symbol of its
    // own.
    EXPECT_EQ(run.names.find_sym("X"), nullptr);
  }
}

}  // namespace
}  // namespace mxp
