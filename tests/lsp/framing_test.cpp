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
  std::string stream =
      frame("{\"a\":1}") + frame("") + "content-length:  3 \r\nContent-Type: x\r\n\r\n[1]" + "Content-Length: 2\n\n{}";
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

// A wrong Content-Length loses at most its own message, however the bytes
// arrive: too short, the body's rest is passed over up to the next header;
// too long, the body ends where the next header starts, and is whole.
TEST(Framing, AWrongLengthLosesAtMostItsOwnMessage) {
  const std::string first = R"({"id":1,"method":"a"})", second = R"({"id":2,"method":"b"})";
  struct Case {
    const char* what;
    long delta;            // added to the first message's length
    std::string expected;  // the first frame's body
  };
  const Case cases[] = {
      {"too short", -5, first.substr(0, first.size() - 5)},
      {"too short by all but one byte", 1 - static_cast<long>(first.size()), first.substr(0, 1)},
      {"too long, into the next header's name", 4, first},
      {"too long, into the next header's number", 17, first},
      {"too long, past the next header", 30, first},
  };
  for (const Case& c : cases) {
    std::string stream = "Content-Length: " + std::to_string(static_cast<long>(first.size()) + c.delta) + "\r\n\r\n" +
                         first + frame(second) + frame("{}");
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{4096}}) {
      auto frames = read_all(stream, chunk);
      ASSERT_EQ(frames.size(), 3u) << c.what << ", chunk " << chunk;
      EXPECT_EQ(frames[0].body, c.expected) << c.what << ", chunk " << chunk;
      EXPECT_EQ(frames[1].body, second) << c.what << ", chunk " << chunk;
      EXPECT_EQ(frames[2].body, "{}") << c.what << ", chunk " << chunk;
    }
  }
}

// Too long a length, and the client waits for the answer: the body is
// held until the next message comes, and then ends where it starts.
TEST(Framing, ABodyTooLongEndsWhenTheNextHeaderComes) {
  FrameReader reader;
  reader.feed("Content-Length: 100\r\n\r\n{}");
  EXPECT_FALSE(reader.has_frame());
  reader.feed(frame("[]"));
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().body, "{}");
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().body, "[]");
}

// JSON text never holds a header's line end, so a body that names the
// header in a string is whole.
TEST(Framing, ABodyThatNamesTheHeaderIsWhole) {
  const std::string body = R"({"text":"Content-Length: 5\r\n\r\nx","more":"Content-Length:"})";
  auto frames = read_all(frame(body) + frame("{}"), 7);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].body, body);
  EXPECT_EQ(frames[1].body, "{}");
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

TEST(Framing, EndlessHeadersStopAtTheirBoundAndAreToldOnce) {
  FrameReader reader;
  reader.feed(std::string(MAX_HEADER_BYTES, 'h'));
  EXPECT_FALSE(reader.has_frame());
  reader.feed("h");
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().error, "header block over 4096 bytes");
  reader.feed(std::string(3 * MAX_HEADER_BYTES, 'h'));
  EXPECT_FALSE(reader.has_frame());
  reader.feed(frame("[]"));
  ASSERT_TRUE(reader.has_frame());
  EXPECT_EQ(reader.pop().body, "[]");
  EXPECT_FALSE(reader.has_frame());
}

}  // namespace
}  // namespace mxp::lsp
