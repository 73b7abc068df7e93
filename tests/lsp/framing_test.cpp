#include "lsp/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mxp::lsp {
namespace {

std::vector<Frame> read_all(const std::string& stream, size_t chunk) {
  FrameReader reader;
  std::vector<Frame> out;
  for (size_t i = 0; i < stream.size(); i += chunk) {
    reader.feed(std::string_view(stream).substr(i, chunk));
    while (reader.has_frame()) out.push_back(reader.pop());
  }
  return out;
}

TEST(Framing, BodiesComeWholeHoweverTheBytesArrive) {
  std::string stream = frame("{\"a\":1}") + frame("") + "content-length:  3 \r\nContent-Type: x\r\n\r\n[1]" +
                       "Content-Length: 2\n\n{}";
  for (size_t chunk : {size_t{1}, size_t{2}, size_t{5}, size_t{16}, size_t{4096}}) {
    auto frames = read_all(stream, chunk);
    ASSERT_EQ(frames.size(), 4u) << "chunk " << chunk;
    EXPECT_EQ(frames[0].body, "{\"a\":1}");
    EXPECT_EQ(frames[1].body, "");
    EXPECT_EQ(frames[2].body, "[1]");
    EXPECT_EQ(frames[3].body, "{}");
    for (const Frame& f : frames) EXPECT_EQ(f.error, "");
  }
}

TEST(Framing, BadHeadersAreReportedAndReadingGoesOn) {
  struct Case {
    std::string headers;
    std::string error;
  };
  const Case cases[] = {
      {"Content-Type: x\r\n\r\n", "message without a Content-Length header"},
      {"Content-Length: 12x\r\n\r\n", "bad Content-Length header"},
      {"Content-Length: -1\r\n\r\n", "bad Content-Length header"},
  };
  for (const Case& c : cases) {
    auto frames = read_all(c.headers + frame("{}"), 3);
    ASSERT_EQ(frames.size(), 2u) << c.headers;
    EXPECT_EQ(frames[0].error, c.error);
    EXPECT_EQ(frames[1].body, "{}");
  }
}

TEST(Framing, AnOversizedBodyIsDroppedNotHeld) {
  FrameReader reader;
  size_t over = MAX_MESSAGE_BYTES + 1;
  reader.feed("Content-Length: " + std::to_string(over) + "\r\n\r\n");
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().error, "message of " + std::to_string(over) + " bytes is over the limit of " +
                                    std::to_string(MAX_MESSAGE_BYTES) + " bytes");
  std::string block(1 << 20, 'x');
  for (size_t left = over; left > 0;) {
    size_t n = std::min(left, block.size());
    reader.feed(std::string_view(block).substr(0, n));
    left -= n;
    EXPECT_FALSE(reader.has_frame());
  }
  reader.feed(frame("{}"));
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().body, "{}");
}

TEST(Framing, EndlessHeadersStopAtTheirBound) {
  FrameReader reader;
  reader.feed(std::string(MAX_HEADER_BYTES, 'h'));
  EXPECT_FALSE(reader.has_frame());
  reader.feed("h");
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().error, "header block over 4096 bytes");
  reader.feed(frame("[]"));
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().body, "[]");
}

}  // namespace
}  // namespace mxp::lsp
