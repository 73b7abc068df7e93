// The name table: symbols and macros in separate hash tables, newest entry
// first, names compared exactly and kept in 512-byte pool blocks; and the
// statements and the option that define symbols through it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "driver/dispatch.h"
#include "driver/options.h"
#include "input/source_files.h"
#include "platform/console.h"
#include "state/run.h"
#include "symbols/name_table.h"

namespace mxp {
namespace {

TEST(NameHash, SignedBytesShiftedByFour) {
  EXPECT_EQ(name_hash("AB"), 96);  // 0x41 * 16 + 0x42 = 1106
  EXPECT_EQ(name_hash("TO"), 9);
  EXPECT_EQ(name_hash("\xFF"), 87);  // -1 is 0xFFFF, not 255
  EXPECT_EQ(name_hash("\xC1"
                      "A"),
            54);
  EXPECT_EQ(name_hash(""), 0);
}

TEST(NameTable, NewEntries) {
  NameTable t;
  sym_entry* s = t.add_sym("X");
  EXPECT_STREQ(s->name, "X");
  EXPECT_EQ(s->flags, SYM_UNDEF);
  EXPECT_EQ(s->value, 0);
  macro_entry* m = t.add_macro("X");
  EXPECT_STREQ(m->name, "X");
  EXPECT_EQ(m->body, nullptr);
  EXPECT_EQ(m->formal_count, 0);
  EXPECT_EQ(m->local_count, 0);
}

TEST(NameTable, SymbolAndMacroOfOneNameCoexist) {
  NameTable t;
  sym_entry* s = t.add_sym("FOO");
  macro_entry* m = t.add_macro("FOO");
  t.add_macro("MAC");
  t.add_sym("SYM");
  EXPECT_EQ(t.find_sym("FOO"), s);
  EXPECT_EQ(t.find_macro("FOO"), m);
  EXPECT_EQ(t.find_sym("MAC"), nullptr);
  EXPECT_EQ(t.find_macro("SYM"), nullptr);
  EXPECT_EQ(t.find_sym("BAR"), nullptr);
  EXPECT_EQ(t.find_macro("BAR"), nullptr);
}

TEST(NameTable, NewestEntryOfANameWins) {
  NameTable t;
  macro_entry* first = t.add_macro("M");
  macro_entry* second = t.add_macro("M");
  EXPECT_NE(first, second);
  EXPECT_EQ(t.find_macro("M"), second);
  // add_sym does not look for an existing entry either.
  sym_entry* a = t.add_sym("S");
  sym_entry* b = t.add_sym("S");
  EXPECT_NE(a, b);
  EXPECT_EQ(t.find_sym("S"), b);
}

TEST(NameTable, CollidingNamesAreToldApart) {
  // AB, FW, GG, ML and SQ share bucket 96; AP, GU and HE share bucket 9.
  const char* names[] = {"AB", "FW", "GG", "ML", "SQ", "AP", "GU", "HE"};
  for (const char* n : {"AB", "FW", "GG", "ML", "SQ"}) EXPECT_EQ(name_hash(n), 96) << n;
  NameTable t;
  uint16_t v = 1;
  for (const char* n : names) {
    t.add_sym(n)->value = v;
    t.add_macro(n)->formal_count = static_cast<uint8_t>(v);
    ++v;
  }
  v = 1;
  for (const char* n : names) {
    SCOPED_TRACE(n);
    ASSERT_NE(t.find_sym(n), nullptr);
    EXPECT_STREQ(t.find_sym(n)->name, n);
    EXPECT_EQ(t.find_sym(n)->value, v);
    ASSERT_NE(t.find_macro(n), nullptr);
    EXPECT_EQ(t.find_macro(n)->formal_count, v);
    ++v;
  }
  EXPECT_EQ(t.find_sym("TO"), nullptr);  // bucket 9, not in its chain
  EXPECT_EQ(t.find_sym("A"), nullptr);
  EXPECT_EQ(t.find_sym("ABX"), nullptr);
}

TEST(NameTable, NamesAreComparedExactly) {
  NameTable t;
  sym_entry* s = t.add_sym("Foo");
  EXPECT_EQ(t.find_sym("Foo"), s);
  EXPECT_EQ(t.find_sym("FOO"), nullptr);
  EXPECT_EQ(t.find_sym("foo"), nullptr);
  EXPECT_EQ(t.find_sym("Fo"), nullptr);
  EXPECT_EQ(t.find_sym("Fooo"), nullptr);
  sym_entry* hi = t.add_sym("\xC1\xFF");
  EXPECT_EQ(t.find_sym("\xC1\xFF"), hi);
  EXPECT_EQ(t.find_sym("\xE1\xFF"), nullptr);
}

// The quick test before a statement's lookup: it may answer yes for names
// that are no macro, never no for one that is.
TEST(NameTable, MacroNamesAreNeverFilteredOut) {
  NameTable t;
  auto may = [&t](const std::string& name) {
    return t.may_name_macro(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  };
  EXPECT_FALSE(may("MAC"));
  t.add_macro("MAC");
  const std::string long_name(31, 'L');
  t.add_macro(long_name.c_str());
  EXPECT_TRUE(may("MAC"));
  EXPECT_TRUE(may("mac"));  // calls are upper-cased before the lookup
  EXPECT_TRUE(may(long_name));
  EXPECT_FALSE(may("MOV"));
  EXPECT_FALSE(may("MA"));
  EXPECT_FALSE(may("MACX"));
  EXPECT_FALSE(may(long_name + "L"));  // 32 characters
  EXPECT_FALSE(may(long_name + "LLLLLLLLL"));  // cut to 32 as a scanned name is
}

std::string name32(int i) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "NAME%028d", i);
  return buf;
}

TEST(NameTable, NamesNeverStraddlePoolBlocks) {
  NameTable t;
  std::vector<std::string> names;
  std::vector<const char*> stored;
  auto add = [&](const std::string& n) {
    names.push_back(n);
    stored.push_back(t.add_sym(n.c_str())->name);
    return stored.back();
  };
  // Fifteen names of 33 bytes each, then one of 17 bytes: exactly 512.
  for (int i = 0; i < 15; ++i) add(name32(i));
  const char* fill = add("SIXTEEN_CHARS_NM");
  for (size_t i = 1; i < stored.size(); ++i)
    EXPECT_EQ(stored[i], stored[i - 1] + names[i - 1].size() + 1) << "name " << i;
  // The next name takes a new block.
  add(name32(100));
  for (int i = 101; i < 115; ++i) add(name32(i));
  const char* last_full = stored.back();  // 495 bytes of the second block used
  // 17 bytes are left, too few for 33: a third block is started, and the
  // tail of the second stays unused even for a name that would fit it.
  const char* big = add(name32(200));
  const char* small = add("Z");
  EXPECT_NE(big, last_full + 33);
  EXPECT_EQ(small, big + 33);
  EXPECT_NE(fill, nullptr);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(t.find_sym(names[i].c_str()), nullptr);
    EXPECT_EQ(t.find_sym(names[i].c_str())->name, stored[i]);
    EXPECT_EQ(std::string(stored[i]), names[i]);
  }
}

// Runs source lines through the statement head and the dispatcher, one
// statement at a time, with the expansion file discarded.
class Statements : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("mxp_lookup_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".asm");
  }
  void TearDown() override { std::filesystem::remove(path_); }

  void open(const std::string& source) {
    std::ofstream(path_, std::ios::binary) << source;
    run_.in.cur_name = path_.string();
    run_.in.cur_file = open_source(run_, run_.in.cur_name);
    ASSERT_NE(run_.in.cur_file, nullptr);
    ASSERT_TRUE(run_.out.create("NUL"));
    run_.stack.init(run_);
    run_.in.line_no = 0;
  }
  void step() { dispatch_statement(run_, statement_head(run_)); }
  uint16_t diag() const { return run_.errs.count ? error_table[run_.errs.slots[0].index - 1].code : 0; }
  std::string err_text() const { return con_.stderr_text; }

  std::filesystem::path path_;
  StringConsole con_;
  mxp::Run run_{con_};
};

TEST_F(Statements, EquThenTeqKeepsOneEntry) {
  open("X EQU 5\r\nX TEQ 7\r\n\tEND\r\n");
  step();
  sym_entry* x = run_.names.find_sym("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value, 5);
  EXPECT_EQ(x->flags, SYM_EQU);
  step();
  EXPECT_EQ(run_.names.find_sym("X"), x);
  EXPECT_EQ(x->value, 7);
  EXPECT_EQ(x->flags, 0);
  EXPECT_EQ(err_text(), "");
}

TEST_F(Statements, ForwardReferenceMarksTheSymbolUndefined) {
  open("X: TEQ Y+1\r\nY EQU 2\r\nZ equ x*2\r\nW EQU $\r\nV EQU 5+\r\n\tEND\r\n");
  step();
  sym_entry* x = run_.names.find_sym("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value, 1);
  EXPECT_EQ(x->flags, SYM_UNDEF);
  EXPECT_EQ(run_.names.find_sym("Y"), nullptr);  // only used, not entered
  step();
  EXPECT_EQ(run_.names.find_sym("Y")->flags, SYM_EQU);
  step();  // X is known, though undefined: no forward reference, no 1005
  EXPECT_EQ(run_.names.find_sym("Z")->value, 2);
  EXPECT_EQ(run_.names.find_sym("Z")->flags, SYM_EQU);
  step();
  EXPECT_EQ(run_.names.find_sym("W")->flags, SYM_EQU | SYM_UNDEF);
  step();
  EXPECT_EQ(run_.names.find_sym("V")->flags, SYM_EQU | SYM_UNDEF);
  EXPECT_EQ(run_.names.find_sym("V")->value, 0);
  EXPECT_EQ(err_text().find("P1005"), std::string::npos);
}

TEST_F(Statements, LabelIsCutTo31Characters) {
  const std::string label = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB";  // 32
  open(label + " EQU 1\r\n\tEND\r\n");
  step();
  EXPECT_EQ(run_.names.find_sym(label.c_str()), nullptr);
  ASSERT_NE(run_.names.find_sym(label.substr(0, 31).c_str()), nullptr);
}

TEST_F(Statements, NoLabelDefinesNothing) {
  open("\tEQU 5\r\n\tTEQ 6\r\n\tEND\r\n");
  step();
  EXPECT_EQ(diag(), 0);  // reported with the line
  EXPECT_NE(err_text().find("P2013"), std::string::npos);
  step();
  EXPECT_EQ(run_.names.find_sym(""), nullptr);
  EXPECT_EQ(run_.names.find_sym("EQU"), nullptr);
  EXPECT_EQ(run_.names.find_sym("5"), nullptr);
}

// The DEFINE option: NAME or NAME,number.

struct DefineCase {
  const char* text;
  const char* name;  // nullptr: nothing may be defined
  uint16_t value;
  uint16_t diag;
};

std::ostream& operator<<(std::ostream& os, const DefineCase& c) { return os << "'" << c.text << "'"; }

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

TEST_P(DefineTable, DefinesOneSymbol) {
  const DefineCase& c = GetParam();
  StringConsole con;
  mxp::Run run(con);
  define_option_symbol(run, c.text);
  sym_entry* s = run.names.find_sym(c.name);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->value, c.value);
  EXPECT_EQ(s->flags, SYM_EQU);
  EXPECT_EQ(run.errs.count ? error_table[run.errs.slots[0].index - 1].code : 0, c.diag);
}

INSTANTIATE_TEST_SUITE_P(Values, DefineTable, ::testing::ValuesIn(DEFINE_CASES));

TEST(Define, RedefinitionUpdatesTheEntry) {
  StringConsole con;
  mxp::Run run(con);
  define_option_symbol(run, "A");
  sym_entry* a = run.names.find_sym("A");
  define_option_symbol(run, "A");
  define_option_symbol(run, "A,5");
  EXPECT_EQ(run.names.find_sym("A"), a);
  EXPECT_EQ(a->value, 5);
}

TEST(Define, ValueWithoutALeadingNameDefinesNothing) {
  for (const char* text : {"", ",5", "=X", " X", ",X"}) {
    SCOPED_TRACE(text);
    StringConsole con;
    mxp::Run run(con);
    define_option_symbol(run, text);
    EXPECT_EQ(run.names.find_sym(""), nullptr);
    EXPECT_EQ(run.names.find_sym("X"), nullptr);
  }
}

TEST(Define, BadValueAfterTheCommaDoesNotReadPastTheText) {
  for (const char* text : {"A,", "A,X", "A, ", "A,\t"}) {
    SCOPED_TRACE(text);
    StringConsole con;
    mxp::Run run(con);
    define_option_symbol(run, std::string(text));
    EXPECT_EQ(run.names.find_sym("X"), nullptr);
  }
}

}  // namespace
}  // namespace mxp
