/*
 * Checks the text side of the language server: converting between byte offsets and the columns a
 * client counts, splitting a text into lines, applying edits given as ranges, and turning file
 * URIs into paths and back. Edits rest on the first two, since a range's line and column must
 * become byte offsets before any text is replaced. Lines and columns count from 0 throughout.
 */
#include "lsp/text_document.h"

#include <gtest/gtest.h>

#include "lsp/uri.h"

namespace mxp::lsp {
namespace {

TEST(TextDocument, ColumnsCountUtf16UnitsOrBytes) {
  // e-acute: 2 bytes, 1 unit; the emoji: 4 bytes, 2 units; 0x82 alone (a
  // code page's byte): 1 byte, 1 unit; a sequence cut short: each byte one.
  struct Case {
    std::string line;
    size_t bytes;
    uint32_t utf16, utf8;
  };
  const Case cases[] = {
      {"abc", 2, 2, 2},
      {"\xC3\xA9x", 2, 1, 2},
      {"\xF0\x9F\x98\x80x", 4, 2, 4},
      {"\x82x", 1, 1, 1},
      {"\xE2\x82x", 2, 2, 2},
      {"\xED\xA0\x80", 3, 3, 3},  // a surrogate's code is no character
      {"ab", 9, 2, 2},            // past the end: the line's length
  };
  for (const Case& c : cases) {
    EXPECT_EQ(units_of(c.line, c.bytes, Encoding::UTF16), c.utf16) << c.line;
    EXPECT_EQ(units_of(c.line, c.bytes, Encoding::UTF8), c.utf8) << c.line;
    // The way back can only give a place inside the line, so the row that asks for byte 9 of "ab"
    // must return 2.
    size_t whole = std::min(c.bytes, c.line.size());
    EXPECT_EQ(bytes_of(c.line, c.utf16, Encoding::UTF16), whole) << c.line;
  }
  // A column inside a character stands for its start.
  EXPECT_EQ(bytes_of("\xF0\x9F\x98\x80x", 1, Encoding::UTF16), 0u);
}

TEST(TextDocument, LinesEndAtLineFeedsAndLoseTheirCarriageReturn) {
  TextDocument d("a\r\nbc\n\nd");
  ASSERT_EQ(d.line_count(), 4u);
  EXPECT_EQ(d.line(0), "a");
  EXPECT_EQ(d.line(1), "bc");
  EXPECT_EQ(d.line(2), "");
  EXPECT_EQ(d.line(3), "d");
  // The text "a\n" counts as one text line: nothing follows its last line feed. Here "d" follows
  // it and is counted.
  EXPECT_EQ(d.text_lines(), 4u);
  EXPECT_EQ(TextDocument("a\n").text_lines(), 1u);
  EXPECT_EQ(d.offset({1, 99}, Encoding::UTF16), 5u);
  EXPECT_EQ(d.offset({4, 0}, Encoding::UTF16), std::nullopt);
}

TEST(TextDocument, IncrementalChanges) {
  struct Case {
    const char* what;
    Range range;
    std::string text, expected;
  };
  const std::string start = "x \xC3\xA9y\nsecond\n";
  const Case cases[] = {
      {"insert after a two-byte character", {{0, 3}, {0, 3}}, "Z", "x \xC3\xA9Zy\nsecond\n"},
      {"replace across lines", {{0, 1}, {1, 3}}, "-", "x-ond\n"},
      {"append at the end", {{2, 0}, {2, 0}}, "third", "x \xC3\xA9y\nsecond\nthird"},
      {"delete the last line end", {{1, 6}, {2, 0}}, "", "x \xC3\xA9y\nsecond"},
  };
  for (const Case& c : cases) {
    // A fresh document for each row, so that no edit builds on the one before. In the first row
    // column 3 is byte 4, as the accented letter takes two bytes but one unit.
    TextDocument d(start);
    EXPECT_TRUE(d.apply(c.range, c.text, Encoding::UTF16)) << c.what;
    EXPECT_EQ(d.text(), c.expected) << c.what;
  }
  TextDocument d(start);
  // A start on a missing line and an end before the start are both refused, and must leave the
  // text untouched.
  EXPECT_FALSE(d.apply(Range{{5, 0}, {5, 1}}, "x", Encoding::UTF16));
  EXPECT_FALSE(d.apply(Range{{1, 2}, {0, 0}}, "x", Encoding::UTF16));
  EXPECT_EQ(d.text(), start);
  // Without a range the new text replaces the whole document.
  EXPECT_TRUE(d.apply(std::nullopt, "all new", Encoding::UTF16));
  EXPECT_EQ(d.text(), "all new");
}

TEST(Uri, FileUrisAndPaths) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///home/u/a%20b/main.asm", "/home/u/a b/main.asm"},
      {"file://localhost/x/y/../z.inc", "/x/z.inc"},
      {"FILE:///x", "/x"},
      {"file:///x%2", "/x%2"},
      {"untitled:Untitled-1", std::nullopt},
      {"file://server/share/x", std::nullopt},
      {"file:relative", std::nullopt},
  };
  // The scheme's case is ignored, localhost counts as no host, ".." is resolved and the cut-short
  // escape "%2" stays as written. Another scheme, another host or a relative path gives no path.
  for (const Case& c : cases) EXPECT_EQ(uri_to_path(c.uri), c.path) << c.uri;
  EXPECT_EQ(path_to_uri("/home/u/a b/m\xC3\xA9.asm"), "file:///home/u/a%20b/m%C3%A9.asm");
  // Blank, '#' and '%' must survive the round trip, although '#' and '%' have a meaning of their
  // own in a URI.
  EXPECT_EQ(uri_to_path(path_to_uri("/a b/#x%.asm")), "/a b/#x%.asm");
}

}  // namespace
}  // namespace mxp::lsp
