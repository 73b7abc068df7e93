// A line as the server reads it with the core's tables: the directive row
// of a '%' operation, what a column lies in, and which argument of a call
// a column is in.
#include "lsp/statement.h"

#include <gtest/gtest.h>

namespace mxp::lsp {
namespace {

// Case does not matter, and EQU is known without a '%'. An unknown '%' word and a plain PRINT both
// give 0, so 0 means no directive.
TEST(Statement, DirectivesAreTheirRowsLocalAndGensymOneToken) {
  EXPECT_EQ(operation_token(line_fields("\t%local\tA")), TOK_LOCAL);
  EXPECT_EQ(operation_token(line_fields("\t%GENSYM\tA")), TOK_LOCAL);
  EXPECT_EQ(operation_token(line_fields("X\tequ\t1")), TOK_EQU);
  EXPECT_EQ(operation_token(line_fields("\t%NOTONE\tA")), 0);
  EXPECT_EQ(operation_token(line_fields("\tPRINT\tA")), 0);
  LineFields f = line_fields("NAME:\t%MACRO\tA, B");
  EXPECT_TRUE(f.label);
  EXPECT_EQ(f.label_word.text, "NAME");
  ASSERT_NE(f.directive, nullptr);
  EXPECT_TRUE(f.directive->flags & STMT_OPENS_BODY);
  // Column 12 is the tab right after %MACRO, not the A at 13: the operand field starts where the
  // operation ends.
  EXPECT_EQ(f.operand_column, 12u);
}

TEST(Statement, RegionOfAColumn) {
  struct Case {
    const char* line;
    size_t column;
    Region region;
  } cases[] = {
      {"\tmov ax, 1 ; st", 15, Region::COMMENT},
      {"\tDB 'st", 7, Region::STRING},
      {"\tDB 'a;b', x", 8, Region::STRING},
      {"\tDB 'a;b', x", 12, Region::CODE},
      {"\tDB 'ab'", 8, Region::CODE},
      {"\tDB \"it's\" ; x", 14, Region::COMMENT},
      {"\tjmp st", 7, Region::CODE},
  };
  // A column stands between characters and may equal the line's length. In 'a;b' column 8 is just
  // before the closing quote, hence still STRING, while column 8 of the 'ab' row is just past it,
  // hence CODE.
  for (const Case& c : cases) EXPECT_EQ(region_at(c.line, c.column), c.region) << c.line << " @" << c.column;
}

TEST(Statement, ArgumentsEndAtBlanksAndCommasAsCallsReadThem) {
  struct Case {
    const char* line;
    size_t index, count;
  } cases[] = {
      {"\tFILL\tbuffer 20h ", 2, 2}, {"\tFILL\tbuffer, 20h, ", 2, 2}, {"\tFILL\tbuffer , 20h", 1, 2},
      {"\tFILL\t'a b' ", 1, 1},      {"\tFILL\t<a, b> c", 1, 2},      {"\tFILL\t,,", 2, 2},
      {"\tFILL\ta ; b c d", 0, 1},   {"\tFILL\t^, x", 1, 2},
  };
  for (const Case& c : cases) {
    std::string_view line = c.line;
    size_t count = 0;
    // Asks at the line's end or, with a comment, just before the blank that precedes the ';',
    // where the first argument is still open.
    size_t column = line.find(';') == std::string_view::npos ? line.size() : line.find(';') - 1;
    // The 5 is the column just after FILL. Indexes start at 0, and a trailing separator moves on
    // to an argument not yet counted: "buffer 20h " gives index 2 with count 2.
    EXPECT_EQ(argument_index(line, 5, column, &count), c.index) << c.line;
    EXPECT_EQ(count, c.count) << c.line;
  }
}

}  // namespace
}  // namespace mxp::lsp
