/*
 * Checks how a target name is recognised and how message text is made fit for each of two
 * assemblers. Each test walks its own table and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "output/target.h"

namespace mxp {
namespace {

TEST(TargetFromName, AcceptsNasmAndYasmInAnyCaseAndEmpty) {
  struct Case {
    const char* value;
    bool known;
    Target target;
  } cases[] = {
      {"", true, Target::NONE},      {"NASM", true, Target::NASM}, {"nasm", true, Target::NASM},
      {"YaSm", true, Target::YASM},  {"NAS", false, Target::NONE}, {"NASMX", false, Target::NONE},
      {"TASM", false, Target::NONE},
  };
  for (const Case& c : cases) {
    Target t = Target::NONE;
    EXPECT_EQ(target_from_name(c.value, t), c.known) << c.value;
    // For an unknown name only the return value is checked, not what is left in t.
    if (c.known) {
      EXPECT_EQ(t, c.target) << c.value;
    }
  }
}

// A tab does not count as a control character here. Between backquotes, a backquote and a
// backslash get a backslash, and CR becomes \x0D.
TEST(NasmString, DoubleQuotesUnlessTheTextHoldsOneOrAControlCharacter) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"P2017: Division by zero", "\"P2017: Division by zero\""},
      {"Can't open 'a;b%c'", "\"Can't open 'a;b%c'\""},
      {"tab\there", "\"tab\there\""},
      {"a\"b", "`a\"b`"},
      {"a\"b`c\\d", "`a\"b\\`c\\\\d`"},
      {"cr\rlf\n", "`cr\\x0Dlf\\x0A`"},
  };
  for (const Case& c : cases) EXPECT_EQ(nasm_string(c.text), c.expected) << c.text;
}

// Double quotes become single ones and count with them: 'a"b' holds three, so the first is doubled
// and the result is ''a'b'.
TEST(YasmText, LeavesEveryQuotePairedAndNoCommentOrLineBreak) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"P2017: Division by zero", "P2017: Division by zero"},
      {"P1005: Undefined symbol 'X'", "P1005: Undefined symbol 'X'"},
      // An odd number of quotes: the first is written twice.
      {"Can't open include file 'X'", "Can''t open include file 'X'"},
      {"a\"b", "a''b"},
      {"'a\"b'", "''a'b'"},
      {"'a\"b\"'", "'a'b''"},
      // ';' starts a comment outside quotes only.
      {"'a;b' c;d", "'a;b' c,d"},
      {"Can't;'x;y'", "Can''t,'x;y'"},
      {"cr\rtab\tend", "cr tab\tend"},
  };
  for (const Case& c : cases) EXPECT_EQ(yasm_text(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace mxp
