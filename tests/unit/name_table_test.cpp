// The name table: symbols and macros in separate hash tables, newest entry
// first, names compared exactly and kept in 512-byte pool blocks.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "symbols/name_table.h"

namespace mxp {
namespace {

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

// 100000 names whose keys collide in tens (the key holds little more than
// the last four characters), with a second entry of every tenth name: the
// table grows through all its sizes, every name is found, the newest entry
// of a name still wins.
TEST(NameTable, ManyNamesAreFoundAcrossGrowth) {
  constexpr size_t NAMES = 100000;
  NameTable t;
  std::vector<sym_entry*> first(NAMES), newest(NAMES);
  for (size_t i = 0; i < NAMES; ++i) first[i] = newest[i] = t.add_sym(("S" + std::to_string(i)).c_str());
  for (size_t i = 0; i < NAMES; i += 10) newest[i] = t.add_sym(("S" + std::to_string(i)).c_str());
  for (size_t i = 0; i < NAMES; ++i) ASSERT_EQ(t.find_sym(("S" + std::to_string(i)).c_str()), newest[i]) << i;
  EXPECT_NE(newest[0], first[0]);
  EXPECT_EQ(t.find_sym("S100000"), nullptr);
}

TEST(NameTable, CollidingNamesAreToldApart) {
  // The keys of AB, FW, GG, ML and SQ are 96 modulo 101, those of AP, GU
  // and HE 9: names that a table of 101 buckets would chain together.
  const char* names[] = {"AB", "FW", "GG", "ML", "SQ", "AP", "GU", "HE"};
  for (const char* n : {"AB", "FW", "GG", "ML", "SQ"}) EXPECT_EQ(name_key(n) % 101, 96) << n;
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
  EXPECT_EQ(t.find_sym("TO"), nullptr);  // 9 modulo 101 too, and no symbol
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

// Entries come in blocks and names in pool blocks: what was handed out
// stays where it is however much is added after it.
TEST(NameTable, EntriesStayPutAsTheTableGrows) {
  NameTable t;
  std::vector<sym_entry*> syms;
  std::vector<macro_entry*> macros;
  for (int i = 0; i < 600; ++i) {
    std::string n = "S" + std::to_string(i);
    syms.push_back(t.add_sym(n.c_str()));
    syms.back()->value = static_cast<uint16_t>(i);
    macros.push_back(t.add_macro(n.c_str()));
    macros.back()->formal_count = static_cast<uint8_t>(i % 17);
  }
  const std::string long_name(600, 'L');  // longer than a pool block
  sym_entry* big = t.add_sym(long_name.c_str());
  for (int i = 0; i < 600; ++i) {
    std::string n = "S" + std::to_string(i);
    ASSERT_EQ(t.find_sym(n.c_str()), syms[static_cast<size_t>(i)]) << n;
    EXPECT_EQ(syms[static_cast<size_t>(i)]->value, i);
    EXPECT_STREQ(syms[static_cast<size_t>(i)]->name, n.c_str());
    ASSERT_EQ(t.find_macro(n.c_str()), macros[static_cast<size_t>(i)]) << n;
    EXPECT_EQ(macros[static_cast<size_t>(i)]->formal_count, i % 17);
  }
  EXPECT_EQ(t.find_sym(long_name.c_str()), big);
  EXPECT_EQ(big->name, long_name);
}

TEST(NameTable, KeptBodiesOutliveTheirVector) {
  NameTable t;
  const uint8_t* first = t.keep_body({'A', '\n', 0});
  for (int i = 0; i < 100; ++i) t.keep_body(std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first)), "A\n");
}

}  // namespace
}  // namespace mxp
