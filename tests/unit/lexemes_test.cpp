// Character tables, the name hash, identifiers and the keyword tables.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "harness.h"
#include "input/lexemes.h"
#include "input/scanner.h"
#include "state/run.h"

namespace mxp {
namespace {

TEST(NameKey, SignedBytesShiftedByFour) {
  EXPECT_EQ(name_key("AB"), 0x452);  // 0x41 * 16 + 0x42 = 1106
  EXPECT_EQ(name_key("TO"), 0x58F);
  EXPECT_EQ(name_key("\xFF"), 0xFFFF);  // -1, not 255
  EXPECT_EQ(name_key("\xC1"
                     "A"),
            0xFC51);  // 0xFFC1 * 16 + 0x41, kept to 16 bits
  EXPECT_EQ(name_key(""), 0);
}

// copy_ident computes the key while it copies; the name table and the
// operator words are found by it, so it must be name_key of the kept text.
TEST(CopyIdent, KeepsUpperCasedTextAndItsKey) {
  struct Case {
    std::string line;
    std::string kept;
    size_t consumed;
  } cases[] = {
      {"A", "A", 1},           {"mov ax", "MOV", 3},
      {"._?9x+1", "._?9X", 5}, {"abcdefghijABCDEFGHIJabcdefghijABcdef,", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB", 36},
      {"zZ_.?", "ZZ_.?", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::TestRun t;
    t.set_line(c.line);
    const uint8_t* after = copy_ident(t.run(), t.run().in.line_start);
    EXPECT_EQ(t.run().scan.tok_text, c.kept);
    EXPECT_EQ(t.run().scan.tok_text_len, c.kept.size());
    EXPECT_EQ(t.run().scan.tok_key, name_key(c.kept.c_str()));
    EXPECT_EQ(static_cast<size_t>(after - t.run().in.line_start), c.consumed);
  }
}

// The class table picks the scanner's branch and the flag table answers
// the number and name questions; where they overlap they must agree.
TEST(CharTables, ClassesAndFlagsAgree) {
  for (unsigned c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    auto b = static_cast<uint8_t>(c);
    EXPECT_EQ(char_class[b] == CC_IDENT, has_flag(b, CF_IDENT_START));
    EXPECT_EQ(char_class[b] == CC_DIGIT, has_flag(b, CF_DECIMAL));
    EXPECT_EQ(has_flag(b, CF_IDENT), has_flag(b, CF_IDENT_START) || has_flag(b, CF_DECIMAL));
    // Each radix's digits are digits of the wider radixes, and name characters.
    EXPECT_TRUE(!has_flag(b, CF_BINARY) || has_flag(b, CF_OCTAL));
    EXPECT_TRUE(!has_flag(b, CF_OCTAL) || has_flag(b, CF_DECIMAL));
    EXPECT_TRUE(!has_flag(b, CF_DECIMAL) || has_flag(b, CF_HEX));
    EXPECT_TRUE(!has_flag(b, CF_HEX) || has_flag(b, CF_IDENT));
    EXPECT_EQ(unsigned{upper_ascii(b)}, c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  // The bytes that end or mark a line, and the blanks.
  EXPECT_EQ(char_class[0xFF], CC_MARK);
  EXPECT_EQ(char_class['\n'], CC_LINE_END);
  EXPECT_EQ(char_class['\r'], CC_LINE_END);
  EXPECT_EQ(char_class['\t'], CC_BLANK);
  EXPECT_EQ(char_class[' '], CC_BLANK);
  // In a string a tab is text, the other control bytes and non-ASCII are not.
  EXPECT_FALSE(has_flag('\t', CF_CONTROL));
  for (int b : {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xFF}) EXPECT_TRUE(has_flag(static_cast<uint8_t>(b), CF_CONTROL)) << b;
}

// Every row of the two keyword tables is found through its hash bucket,
// whatever the case it is written in.
struct OperatorRow {
  const char* name;
  uint16_t token;
  uint16_t op;
  uint8_t prec;
};

const OperatorRow OPERATORS[] = {
    {"CHARS", TOK_CHARS, 0, 0},    {"LOW", TOK_OPERATOR, 6, 11}, {"NE", TOK_OPERATOR, 13, 6},
    {"NOT", TOK_OPERATOR, 10, 10}, {"GT", TOK_OPERATOR, 16, 6},  {"TO", TOK_TO, 0, 0},
    {"OR", TOK_OPERATOR, 8, 5},    {"IN", TOK_IN, 0, 0},         {"BY", TOK_BY, 0, 0},
    {"MOD", TOK_OPERATOR, 4, 9},   {"XOR", TOK_OPERATOR, 9, 7},  {"HIGH", TOK_OPERATOR, 5, 11},
    {"SHL", TOK_OPERATOR, 18, 9},  {"EQU", TOK_EQU, 0, 0},       {"SHR", TOK_OPERATOR, 19, 9},
    {"TEQ", TOK_TEQ, 0, 0},        {"LE", TOK_OPERATOR, 15, 6},  {"EQ", TOK_OPERATOR, 12, 6},
    {"AND", TOK_OPERATOR, 7, 7},   {"LT", TOK_OPERATOR, 14, 6},  {"NUL", TOK_NUL, 0, 0},
    {"END", TOK_END, 0, 0},        {"GE", TOK_OPERATOR, 17, 6},
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Keywords, EveryOperatorRow) {
  for (const OperatorRow& row : OPERATORS) {
    for (const std::string& word : {std::string(row.name), lower(row.name)}) {
      SCOPED_TRACE(word);
      test::TestRun t;
      t.set_line(" " + word);
      const ScanState& s = t.run().scan;
      EXPECT_EQ(scan_token(t.run()), row.token);
      EXPECT_STREQ(s.tok_text, row.name);
      EXPECT_EQ(s.tok_len, std::string(row.name).size());
      if (row.token == TOK_OPERATOR) {
        EXPECT_EQ(s.tok_value, row.op);
        EXPECT_EQ(s.tok_prec, row.prec);
      } else {
        EXPECT_EQ(s.tok_value, 0);
      }
    }
  }
}

struct DirectiveRow {
  const char* name;
  uint16_t token;
};

const DirectiveRow DIRECTIVES[] = {
    {"ENDM", TOK_ENDM},     {"GENSYM", TOK_LOCAL},  {"SET", TOK_SET},         {"IFEQ", TOK_IFEQ},
    {"MACRO", TOK_MACRO},   {"SWITCH", TOK_SWITCH}, {"ELSE", TOK_ELSE},       {"CASE", TOK_CASE},
    {"ENDSW", TOK_ENDSW},   {"IF", TOK_IF},         {"IFDEF", TOK_IFDEF},     {"LOCAL", TOK_LOCAL},
    {"IFNB", TOK_IFNB},     {"IFNE", TOK_IFNE},     {"ENDREPT", TOK_ENDREPT}, {"REPT", TOK_REPT},
    {"ENDIF", TOK_ENDIF},   {"EXITM", TOK_EXITM},   {"INCLUDE", TOK_INCLUDE}, {"FOR", TOK_FOR},
    {"IFB", TOK_IFB},       {"ELSEIF", TOK_ELSEIF}, {"IFNDEF", TOK_IFNDEF},   {"DEFAULT", TOK_DEFAULT},
    {"ENDFOR", TOK_ENDFOR},
};

TEST(Keywords, EveryDirectiveRow) {
  for (const DirectiveRow& row : DIRECTIVES) {
    for (const std::string& word : {std::string(row.name), lower(row.name)}) {
      SCOPED_TRACE(word);
      test::TestRun t;
      t.set_line("\t%" + word + " 1");
      const ScanState& s = t.run().scan;
      EXPECT_EQ(scan_token(t.run()), row.token);
      EXPECT_STREQ(s.tok_text, row.name);
      EXPECT_EQ(s.tok_len, std::string(row.name).size() + 1);
      EXPECT_EQ(scan_token(t.run()), TOK_NUMBER);
    }
  }
}

std::string mixed_case(std::string s) {
  for (size_t i = 0; i < s.size(); i += 2) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

template <class Row, size_t N>
bool is_word_of(const std::array<Row, N>& table, const std::string& word) {
  for (const Row& row : table)
    if (word == row.name) return true;
  return false;
}

// The lookups are built from the tables: every row is found in any case,
// and the word one character shorter or longer is not, unless it is a word
// of its own.
TEST(Keywords, EveryTableWordAndItsNearMisses) {
  for (const Keyword& row : operator_table) {
    for (const std::string& word : {std::string(row.name), lower(row.name), mixed_case(row.name)}) {
      SCOPED_TRACE(word);
      test::TestRun t;
      t.set_line(" " + word + ",");
      EXPECT_EQ(scan_token(t.run()), row.token);
      EXPECT_EQ(t.run().scan.tok_value, row.op_code);
      EXPECT_EQ(t.run().scan.tok_prec, row.prec);
    }
    std::string name = row.name;
    for (const std::string& miss : {name.substr(0, name.size() - 1), name + "X"}) {
      if (miss.empty() || is_word_of(operator_table, miss)) continue;
      SCOPED_TRACE(miss);
      test::TestRun t;
      t.set_line(" " + miss);
      EXPECT_EQ(scan_token(t.run()), TOK_NAME);
    }
  }
  for (const Directive& row : directive_table) {
    for (const std::string& word : {std::string(row.name), lower(row.name), mixed_case(row.name)}) {
      SCOPED_TRACE(word);
      test::TestRun t;
      t.set_line(" %" + word + ",");
      EXPECT_EQ(scan_token(t.run()), row.token);
      EXPECT_EQ(scan_token(t.run()), ',');
    }
    std::string name = row.name;
    for (const std::string& miss : {name.substr(0, name.size() - 1), name + "X"}) {
      if (miss.empty() || is_word_of(directive_table, miss)) continue;
      SCOPED_TRACE(miss);
      test::TestRun t;
      t.set_line(" %" + miss);
      EXPECT_EQ(scan_token(t.run()), '%');
    }
  }
}

// A directive is matched without copy_ident; what it leaves must be what
// copy_ident leaves for the word, so that nothing after it can tell.
TEST(Keywords, DirectiveLeavesTheStateOfItsWord) {
  for (const DirectiveRow& row : DIRECTIVES) {
    for (const std::string& line : {"%" + lower(row.name) + ",", "  %" + std::string(row.name) + "\t;x"}) {
      SCOPED_TRACE(line);
      // Both with the text of an earlier, longer token.
      test::TestRun word;
      word.set_line(line);
      std::memset(word.run().scan.tok_text, 'x', 2 * KEYWORD_BYTES);
      const uint8_t* percent = word.run().in.line_start + line.find('%');
      const uint8_t* after = copy_ident(word.run(), percent + 1);
      test::TestRun t;
      t.set_line(line);
      std::memset(t.run().scan.tok_text, 'x', 2 * KEYWORD_BYTES);
      EXPECT_EQ(scan_token(t.run()), row.token);
      const ScanState& got = t.run().scan;
      const ScanState& want = word.run().scan;
      // The text and the zeros after it that a keyword lookup reads.
      EXPECT_EQ(std::memcmp(got.tok_text, want.tok_text, want.tok_text_len + KEYWORD_BYTES), 0);
      EXPECT_EQ(got.tok_text_len, want.tok_text_len);
      EXPECT_EQ(got.tok_key, want.tok_key);
      EXPECT_EQ(got.tok_len, want.tok_len + 1);
      EXPECT_EQ(got.tok_start - t.run().in.line_start, percent - word.run().in.line_start);
      EXPECT_EQ(t.run().in.scan_pos - t.run().in.line_start, after - word.run().in.line_start);
    }
  }
}

TEST(Keywords, NearMissesAreNames) {
  // Words sharing a bucket or a prefix with a keyword.
  for (const char* word : {"ORX", "NO", "EN", "ENDX", "TEQU", "CHAR", "HIGHS"}) {
    SCOPED_TRACE(word);
    test::TestRun t;
    t.set_line(std::string(" ") + word);
    EXPECT_EQ(scan_token(t.run()), TOK_NAME);
  }
  for (const char* word :
       {"%ENDMAC", "%IFX", "%ELS", "%GENSYMS", "%ENDREPTS", "%includex", "%DEFAULT_", "%IF.", "%I"}) {
    SCOPED_TRACE(word);
    test::TestRun t;
    t.set_line(std::string(" ") + word);
    EXPECT_EQ(scan_token(t.run()), '%');
    EXPECT_EQ(scan_token(t.run()), TOK_NAME);
  }
}

}  // namespace
}  // namespace mxp
