// The token scanner: one row per line, with the tokens it must give, their
// text, value and length, and the first diagnostic queued for the line.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "harness.h"
#include "input/scanner.h"
#include "state/run.h"

namespace mxp {
namespace {

// Serves for value and start alike: no offset is negative and no number in the table is, so -1
// cannot be mistaken for an expected result.
constexpr int ANY = -1;  // field not checked

// One expected token. Code, text and length are compared for each token; value and start are
// compared only when they are not ANY, so a row can leave out what it is not about.
struct Tok {
  uint16_t code;
  // For '%' this is the word that follows it: "%FOO" gives '%' with the text "FOO" and length 1,
  // and then FOO again as a name of its own.
  std::string text;
  // Numbers wrap at 16 bits: decimal 1234567 gives 1234567 - 18 * 65536 = 54919.
  int value;        // tok_value, or ANY
  // A string counts its quotes, so 'AB' has length 4, and an unclosed 'abc still has 5, as if its
  // quote were there. A string cut to 256 characters has length 256, with no quotes counted.
  uint16_t len;     // tok_len
  int start = ANY;  // offset of tok_start in the line, or ANY
};

// Rows fill the fields from the front, so a row that sets in_body must also spell out diag,
// skip_blanks and expand_comments. An empty toks means that TOK_EOS comes first, as for an empty
// line or a comment line.
struct ScanCase {
  const char* name;
  std::string line;       // without its line end
  std::vector<Tok> toks;  // TOK_EOS must follow them
  uint16_t diag = 0;      // code of the first diagnostic of the line, 0 for none
  // When false, a run of spaces and tabs is one TOK_BLANKS token as long as the run.
  bool skip_blanks = true;
  // Has an effect only together with in_body: then ';' is a token and the text after it is
  // scanned. With either one off, ';' gives TOK_EOS.
  bool expand_comments = false;
  bool in_body = false;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its name and not its
// raw bytes. Argument-dependent lookup finds it only while it stays in the namespace of ScanCase.
std::ostream& operator<<(std::ostream& os, const ScanCase& c) { return os << c.name; }

// A line in hand, scanned token by token.
class ScanLine : public test::TestRun {
 public:
  explicit ScanLine(const std::string& line, bool skip_blanks = true) {
    set_line(line);
    // Set before the first next(), because it decides whether leading blanks are a token.
    run().scan.skip_blanks = skip_blanks;
  }
  uint16_t next() { return scan_token(run()); }
  // Offsets from line_start can be written in a table, pointers cannot. Offset 0 is column 1,
  // where a word is a label and not a name or keyword.
  int start() const { return static_cast<int>(run().scan.tok_start - run().in.line_start); }
  int pos() const { return static_cast<int>(run().in.scan_pos - run().in.line_start); }
  // Returns a copy, so a caller can keep the text of one token while the next scan changes
  // tok_text.
  std::string text() const { return run().scan.tok_text; }
};

std::string chars(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// Mixed case and 40 letters, so one name shows both the upper-casing and the cut. It must be
// defined before SCAN_CASES, which copies it: strings in one file are initialised in the order of
// their definitions.
const std::string NAME40 =
    "abcdefghij"
    "ABCDEFGHIJ"
    "klmnopqrst"
    "KLMNOPQRST";
// The first 32 letters of NAME40 in upper case: three groups of ten and two more. The rest is
// consumed too: after a tab the name fills offsets 1 to 40, and the X behind the blank is at 42.
const std::string NAME40_CUT =
    "ABCDEFGHIJ"
    "ABCDEFGHIJ"
    "KLMNOPQRST"
    "KL";

// Diagnostic 2001 goes by the number of digits, not the value: 10000H wraps to 0 without it, while
// &0000001 gets it. The rows allow five digits before H, four after $, six before Q, seven after @
// and six after &; leading zeros count only after @ and &. An illegal digit still enters the value
// as its character code less that of '0': 12AB is binary with the digits 1, 2 and 17, so (1 * 2 +
// 2) * 2 + 17 = 25.
const ScanCase SCAN_CASES[] = {
    // Names, labels and keywords.
    {"name upper-cased",
     "\tmov ax,1",
     {{TOK_NAME, "MOV", ANY, 3, 1}, {TOK_NAME, "AX", ANY, 2, 5}, {',', "", ANY, 1, 7}, {TOK_NUMBER, "", 1, 1, 8}}},
    {"identifier characters", "\t.a?_b.1 ?Z", {{TOK_NAME, ".A?_B.1", ANY, 7}, {TOK_NAME, "?Z", ANY, 2}}},
    {"label in column 1 is not looked up", "END EQU", {{TOK_LABEL, "END", ANY, 3, 0}, {TOK_EQU, "EQU", 0, 3, 4}}},
    {"operator word in column 1 is a label", "not", {{TOK_LABEL, "NOT", ANY, 3, 0}}},
    {"label with colon", "start:\tmov", {{TOK_LABEL, "START", ANY, 5}, {':', "", ANY, 1}, {TOK_NAME, "MOV", ANY, 3}}},
    {"identifier of 40 is cut to 32 and consumed whole",
     "\t" + NAME40 + " X",
     {{TOK_NAME, NAME40_CUT, ANY, 32, 1}, {TOK_NAME, "X", ANY, 1, 42}}},
    {"label of 40 is cut to 32", NAME40 + ":", {{TOK_LABEL, NAME40_CUT, ANY, 32, 0}, {':', "", ANY, 1, 40}}},
    {"directive words without % are names",
     "\tendm include",
     {{TOK_NAME, "ENDM", ANY, 4}, {TOK_NAME, "INCLUDE", ANY, 7}}},
    {"keyword prefix is no keyword", "\tNOTE ANDS", {{TOK_NAME, "NOTE", ANY, 4}, {TOK_NAME, "ANDS", ANY, 4}}},

    // Numbers with a suffix or none.
    {"hex 0FFH", "\t0FFH", {{TOK_NUMBER, "", 255, 4, 1}}},
    {"hex lower case", "\t0ffh", {{TOK_NUMBER, "", 255, 4}}},
    {"hex 1FFFFH has five digits: no overflow", "\t1FFFFH", {{TOK_NUMBER, "", 0xFFFF, 6}}},
    {"hex 10000H wraps silently", "\t10000H", {{TOK_NUMBER, "", 0, 6}}},
    {"hex leading zeros are not counted", "\t0001FFFFH", {{TOK_NUMBER, "", 0xFFFF, 9}}},
    {"hex 123456H overflows", "\t123456H", {{TOK_NUMBER, "", 0x3456, 7}}, 2001},
    {"hex 0H", "\t0H", {{TOK_NUMBER, "", 0, 2}}},
    {"binary 1010B", "\t1010B", {{TOK_NUMBER, "", 10, 5}}},
    {"octal 17Q", "\t17Q", {{TOK_NUMBER, "", 15, 3}}},
    {"octal 17O", "\t17O", {{TOK_NUMBER, "", 15, 3}}},
    {"octal lower-case suffixes", "\t17q 17o", {{TOK_NUMBER, "", 15, 3}, {TOK_NUMBER, "", 15, 3}}},
    {"octal 1234567Q overflows", "\t1234567Q", {{TOK_NUMBER, "", 14711, 8}}, 2001},
    {"octal leading zeros are not counted", "\t000123456Q", {{TOK_NUMBER, "", 0123456 % 65536, 10}}},
    {"decimal 255D", "\t255D", {{TOK_NUMBER, "", 255, 4}}},
    {"decimal 255", "\t255", {{TOK_NUMBER, "", 255, 3}}},
    {"decimal has no digit limit", "\t1234567", {{TOK_NUMBER, "", 54919, 7}}},
    {"leading zeros count in the length", "\t0007", {{TOK_NUMBER, "", 7, 4}}},
    {"19Q has an illegal digit", "\t19Q", {{TOK_NUMBER, "", 17, 3}}, 2002},
    {"12AB is binary with two illegal digits", "\t12AB", {{TOK_NUMBER, "", 25, 4}}, 2002},
    {"12G is a number and a name", "\t12G", {{TOK_NUMBER, "", 12, 2, 1}, {TOK_NAME, "G", ANY, 1, 3}}},
    {"0X10 is a number and a name", "\t0X10", {{TOK_NUMBER, "", 0, 1, 1}, {TOK_NAME, "X10", ANY, 3, 2}}},
    {"number then punctuation", "\t5+3", {{TOK_NUMBER, "", 5, 1}, {'+', "", ANY, 1}, {TOK_NUMBER, "", 3, 1}}},

    // '$': control, number or TOK_HERE.
    {"$ in column 1 is control",
     "$SETLN(X)",
     {{TOK_CONTROL, "$", ANY, 1, 0},
      {TOK_NAME, "SETLN", ANY, 5},
      {'(', "", ANY, 1},
      {TOK_NAME, "X", ANY, 1},
      {')', "", ANY, 1}}},
    {"$FF", "\t$FF", {{TOK_NUMBER, "", 255, 3}}},
    {"$ leading zeros skipped but counted in the length", "\t$0001FFF", {{TOK_NUMBER, "", 0x1FFF, 8}}},
    {"$1FFFF overflows", "\t$1FFFF", {{TOK_NUMBER, "", 0xFFFF, 6}}, 2001},
    {"$ alone is TOK_HERE", "\t$", {{TOK_HERE, "", ANY, 1}}},
    {"$ before a non-hex character",
     "\t$+2 $G",
     {{TOK_HERE, "", ANY, 1},
      {'+', "", ANY, 1},
      {TOK_NUMBER, "", 2, 1},
      {TOK_HERE, "", ANY, 1},
      {TOK_NAME, "G", ANY, 1}}},

    // '@' and '&'.
    {"@777", "\t@777", {{TOK_NUMBER, "", 511, 4}}},
    {"@78 is two numbers", "\t@78", {{TOK_NUMBER, "", 7, 2, 1}, {TOK_NUMBER, "", 8, 1, 3}}},
    {"@ alone", "\t@", {{'@', "", ANY, 1}}},
    {"@ with seven digits counting zeros", "\t@0000777", {{TOK_NUMBER, "", 511, 8}}},
    {"@ with eight digits overflows", "\t@00000777", {{TOK_NUMBER, "", 511, 9}}, 2001},
    {"@12345670 overflows", "\t@12345670", {{TOK_NUMBER, "", 52152, 9}}, 2001},
    {"&255", "\t&255", {{TOK_NUMBER, "", 255, 4}}},
    {"& six digits wrap silently", "\t&999999", {{TOK_NUMBER, "", 16959, 7}}},
    {"& seven digits overflow", "\t&1000000", {{TOK_NUMBER, "", 16960, 8}}, 2001},
    {"& zeros count as digits", "\t&0000001", {{TOK_NUMBER, "", 1, 8}}, 2001},
    {"& alone", "\t& X", {{'&', "", ANY, 1}, {TOK_NAME, "X", ANY, 1}}},

    // Strings.
    {"string AB", "\t'AB'", {{TOK_STRING, "AB", ANY, 4}}},
    {"empty string", "\t''", {{TOK_STRING, "", ANY, 2}}},
    {"double quotes and case kept", "\t\"it's\"", {{TOK_STRING, "it's", ANY, 6}}},
    {"backslashes stay in the text", "\t'a\\n\\'", {{TOK_STRING, "a\\n\\", ANY, 6}}},
    {"string then more", "\t'A',2", {{TOK_STRING, "A", ANY, 3}, {',', "", ANY, 1}, {TOK_NUMBER, "", 2, 1}}},
    {"no closing quote", "\t'abc", {{TOK_STRING, "abc", ANY, 5}}, 2004},
    {"semicolon inside a string", "\t'a;b' ;c", {{TOK_STRING, "a;b", ANY, 5}}},
    {"control character in a string",
     "\t'a\x01"
     "b'",
     {{TOK_STRING,
       "a\x01"
       "b",
       ANY, 5}},
     1001},
    {"non-ASCII byte in a string", "\t'\x80'", {{TOK_STRING, "\x80", ANY, 3}}, 1001},
    {"tab in a string is no control character", "\t'a\tb'", {{TOK_STRING, "a\tb", ANY, 5}}},
    {"string of 256", "\t'" + chars(256, 'x') + "'", {{TOK_STRING, chars(256, 'x'), ANY, 258}}},
    {"string of 257", "\t'" + chars(257, 'x') + "'", {{TOK_STRING, chars(256, 'x'), ANY, 256}}, 2005},
    {"string of 300",
     "\t'" + chars(256, 'x') + chars(44, 'y') + "' Z",
     {{TOK_STRING, chars(256, 'x'), ANY, 256, 1}, {TOK_NAME, "Z", ANY, 1, 304}},
     2005},

    // '%'.
    {"%INCLUDE", "\t%INCLUDE x", {{TOK_INCLUDE, "INCLUDE", ANY, 8, 1}, {TOK_NAME, "X", ANY, 1, 10}}},
    {"%include", "\t%include", {{TOK_INCLUDE, "INCLUDE", ANY, 8}}},
    {"%InClUdE in column 1", "%InClUdE", {{TOK_INCLUDE, "INCLUDE", ANY, 8, 0}}},
    {"%FOO is % and a name", "\t%FOO", {{'%', "FOO", ANY, 1, 1}, {TOK_NAME, "FOO", ANY, 3, 2}}},
    {"%10 is % and a number", "\t%10", {{'%', "10", ANY, 1, 1}, {TOK_NUMBER, "", 10, 2, 2}}},
    {"% before a blank", "\t% X", {{'%', "", ANY, 1}, {TOK_NAME, "X", ANY, 1}}},
    {"%AND is % and an operator", "\t%AND", {{'%', "AND", ANY, 1}, {TOK_OPERATOR, "AND", 7, 3}}},
    {"%END is % and END", "\t%END", {{'%', "END", ANY, 1}, {TOK_END, "END", 0, 3}}},

    // Other characters.
    {"punctuation",
     "\t<a>[]!",
     {{'<', "", ANY, 1},
      {TOK_NAME, "A", ANY, 1},
      {'>', "", ANY, 1},
      {'[', "", ANY, 1},
      {']', "", ANY, 1},
      {'!', "", ANY, 1}}},
    {"bytes 0x80 to 0xFE are one-character tokens",
     "\t\x80\xFE"
     "A",
     {{0x80, "", ANY, 1, 1}, {0xFE, "", ANY, 1, 2}, {TOK_NAME, "A", ANY, 1, 3}}},
    {"DEL and 0xFF are one-character tokens", "\t\x7F\xFF", {{0x7F, "", ANY, 1}, {0xFF, "", ANY, 1}}},
    {"control byte is a one-character token", "\t\x01", {{0x01, "", ANY, 1}}},
    {"comment ends the statement", "\tX ;Y", {{TOK_NAME, "X", ANY, 1}}},
    {"comment in column 1", ";Y", {}},
    {"empty line", "", {}},

    // Modes.
    {"blanks as tokens",
     "  mov \tX",
     {{TOK_BLANKS, "", ANY, 2, 0},
      {TOK_NAME, "MOV", ANY, 3, 2},
      {TOK_BLANKS, "", ANY, 2, 5},
      {TOK_NAME, "X", ANY, 1, 7}},
     0,
     false},
    {"blanks before the line end", "X  ", {{TOK_LABEL, "X", ANY, 1, 0}, {TOK_BLANKS, "", ANY, 2, 1}}, 0, false},
    {"EXPANDCOMMENTS in a body scans comments",
     "\tX ;Y",
     {{TOK_NAME, "X", ANY, 1}, {';', "", ANY, 1, 3}, {TOK_NAME, "Y", ANY, 1}},
     0,
     true,
     true,
     true},
    {"EXPANDCOMMENTS outside a body", "\tX ;Y", {{TOK_NAME, "X", ANY, 1}}, 0, true, true, false},
    {"in a body without EXPANDCOMMENTS", "\tX ;Y", {{TOK_NAME, "X", ANY, 1}}, 0, true, false, true},
};

class ScanTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, TokensOfTheLine) {
  const ScanCase& c = GetParam();
  ScanLine s(c.line, c.skip_blanks);
  s.run().opt.expandcomments = c.expand_comments ? 1 : 0;
  s.run().scan.in_body = c.in_body;
  for (size_t i = 0; i < c.toks.size(); ++i) {
    const Tok& t = c.toks[i];
    SCOPED_TRACE("token " + std::to_string(i));
    // next() has to come first, since the checks below read the scan state it leaves.
    EXPECT_EQ(s.next(), t.code);
    EXPECT_EQ(s.text(), t.text);
    EXPECT_EQ(s.run().scan.tok_len, t.len);
    if (t.value != ANY) {
      EXPECT_EQ(s.run().scan.tok_value, t.value);
    }
    if (t.start != ANY) {
      EXPECT_EQ(s.start(), t.start);
    }
  }
  // Fails if the line holds more tokens than the row lists.
  EXPECT_EQ(s.next(), TOK_EOS);
  EXPECT_EQ(s.run().scan.tok_len, 0);
  EXPECT_EQ(s.text(), "");
  // The line end or the comment stays in hand.
  int at = s.pos();
  EXPECT_EQ(s.next(), TOK_EOS);
  EXPECT_EQ(s.pos(), at);
  // Compared for rows with 0 as well, so an unexpected diagnostic fails the row. It is read after
  // the whole line, because any of the tokens may have queued it.
  EXPECT_EQ(s.queued_code(), c.diag);
}

TEST_P(ScanTable, UnscanGivesTheSameTokenAgain) {
  const ScanCase& c = GetParam();
  ScanLine s(c.line, c.skip_blanks);
  s.run().opt.expandcomments = c.expand_comments ? 1 : 0;
  s.run().scan.in_body = c.in_body;
  // One step more than there are tokens, so that TOK_EOS is also put back and scanned again.
  for (size_t i = 0; i <= c.toks.size(); ++i) {
    SCOPED_TRACE("token " + std::to_string(i));
    uint16_t code = s.next();
    // Text, length and offsets are saved now because the second next() overwrites the scan state.
    std::string text = s.text();
    uint16_t len = s.run().scan.tok_len;
    int start = s.start(), after = s.pos();
    unscan(s.run());
    // The position returns to the token itself, not to the blanks skipped before it. It cannot be
    // worked out from the length: the cut string of 300 starts at 1 with length 256, yet the token
    // after it starts at 304.
    EXPECT_EQ(s.pos(), start);
    EXPECT_EQ(s.next(), code);
    EXPECT_EQ(s.text(), text);
    EXPECT_EQ(s.run().scan.tok_len, len);
    EXPECT_EQ(s.start(), start);
    EXPECT_EQ(s.pos(), after);
  }
}

// Runs both tests above once for each row, so a new row is checked for its tokens and for unscan.
INSTANTIATE_TEST_SUITE_P(Lines, ScanTable, ::testing::ValuesIn(SCAN_CASES));

// What scan_argument_end leaves, to compare its shortcut with scanning
// every token.
struct ArgumentEnd {
  uint16_t token;
  ptrdiff_t start, pos;  // tok_start and scan_pos, from the line's start
  uint16_t len;
  std::string text;
  uint16_t diag;
  // The defaulted comparison covers each field, so a field added here is compared without further
  // changes.
  bool operator==(const ArgumentEnd&) const = default;
};

// Each call has a TestRun of its own, so a diagnostic queued by one way of scanning cannot show up
// in the result of the other.
ArgumentEnd argument_end(const std::string& line, bool fast) {
  test::TestRun t;
  t.set_line(line);
  t.run().fast_paths = fast;
  uint16_t token = scan_argument_end(t.run());
  const ScanState& s = t.run().scan;
  const uint8_t* at = t.run().in.line_start;
  // Offsets and a copied text outlive the run, which is destroyed on return; pointers into its
  // line would not, and would differ between two runs anyway.
  return {token,          s.tok_start - at, t.run().in.scan_pos - at, s.tok_len,
          s.tok_text, t.queued_code()};
}

// The shortcut steps over names, punctuation and numbers itself: it must
// stop where scanning every token stops, with the same token, text and
// first diagnostic.
TEST(ArgumentEnd, ShortcutStopsWhereScanningEveryTokenStops) {
  const char* lines[] = {
      "abc,def", "a+b c",  "12,3",      "12AB, x", "0FFh,1",  "99999,1", "'str', x", "a'b c", "x;comment",
      "$+2 x",   "%x, y",  "<a>,b",     "a&b",     "12",      "",        "\tx",     "a.b?c_d", "@17 x",
      "@9,1",    "&12 x",  "q\x01 z",  "\"s",    "x\t,y",  "a(b)c",   "^x y",     "1+2*3", "LABEL: x",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    // Without the tab a leading word is a label in column 1; with it the same word is a name or
    // keyword. Both ways into the shortcut are compared.
    for (const std::string& text : {std::string(line), std::string("\t") + line}) {
      ArgumentEnd fast = argument_end(text, true);
      ArgumentEnd general = argument_end(text, false);
      // ArgumentEnd has no operator<<, so the message gives the token and offset where each way
      // stopped.
      EXPECT_TRUE(fast == general) << "fast: token " << fast.token << " at " << fast.start << ", general: token "
                                   << general.token << " at " << general.start;
    }
  }
}

}  // namespace
}  // namespace mxp
