// The console streams: written at once to descriptors 1 and 2, errors of the
// streams ignored.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "harness.h"
#include "platform/console.h"

namespace mxp {
namespace {

// Points descriptor fd at a file for the object's lifetime.
class Redirect {
 public:
  Redirect(int fd, const std::string& path) : fd_(fd), saved_(::dup(fd)) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, fd);
    ::close(file);
  }
  ~Redirect() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_;
};

TEST(StdConsole, WritesEachTextAtOnce) {
  test::ScratchDir dir;
  std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  StdConsole console;
  {
    Redirect to_out(1, out);
    Redirect to_err(2, err);
    console.out("Preprocessing");
    console.err("T.ASM:1 Warning\n");
    // Unbuffered: the text is in the file before anything else is done.
    EXPECT_EQ(test::ScratchDir::read(out), "Preprocessing");
    console.out(std::string(100000, '.'));
  }
  EXPECT_EQ(test::ScratchDir::read(out), "Preprocessing" + std::string(100000, '.'));
#ifdef _WIN32
  EXPECT_EQ(test::ScratchDir::read(err), "T.ASM:1 Warning\r\n");  // text mode, as Windows programs write
#else
  EXPECT_EQ(test::ScratchDir::read(err), "T.ASM:1 Warning\n");
#endif
}

TEST(StdConsole, AFailingStreamIsIgnored) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  StdConsole console;
  Redirect full(1, "/dev/full");
  console.out("lost");  // returns, neither retrying nor throwing
  SUCCEED();
}

TEST(StringConsole, KeepsBothStreams) {
  StringConsole console;
  Console& c = console;
  c.out("a");
  c.err("b");
  c.out("c");
  EXPECT_EQ(console.stdout_text, "ac");
  EXPECT_EQ(console.stderr_text, "b");
}

}  // namespace
}  // namespace mxp
