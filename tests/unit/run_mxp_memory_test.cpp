// One run when memory runs out: every failed allocation ends in fatal 8002
// and status 1, with the message printed without allocating, no dependency
// file and no file left open.

#include "driver/run_mxp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

// Allocations through operator new fail once the armed count is used up, as
// when memory has run out for good; unarmed, they only count.
namespace {

constexpr long NEVER = -1;
long allocations_left = NEVER;
long allocations_made = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (allocations_left == 0) throw std::bad_alloc();
  if (allocations_left > 0) --allocations_left;
  ++allocations_made;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC takes the free below for a mismatch with operator new, which it is not
// here: this operator new allocates with malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mxp {
namespace {

namespace fs = std::filesystem;

// Keeps standard error in fixed storage: it must work when memory is gone.
class FixedConsole final : public Console {
 public:
  void out(std::string_view) override {}
  void err(std::string_view text) override {
    size_t n = text.size() < sizeof buf_ - used_ ? text.size() : sizeof buf_ - used_;
    text.copy(buf_ + used_, n);
    used_ += n;
  }
  // What follows the last line end: the fatal message, which has none.
  std::string_view last_message() const {
    std::string_view all(buf_, used_);
    size_t end = all.rfind('\n');
    return end == std::string_view::npos ? all : all.substr(end + 1);
  }

 private:
  char buf_[8192];
  size_t used_ = 0;
};

// The lowest free descriptor: it rises when a run leaves a file open.
int lowest_free_descriptor() {
  int fd = ::dup(0);
  if (fd >= 0) ::close(fd);
  return fd;
}

class OutOfMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("mxp_run_mxp_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    std::ofstream("prog.asm", std::ios::binary) << "\t%INCLUDE 'defs.inc'\r\n"
                                                   "MOVE\t%MACRO\tDST, SRC\r\n"
                                                   "\t%LOCAL\tAGAIN\r\n"
                                                   "AGAIN:\tMOV\tDST, SRC\r\n"
                                                   "\t%ENDM\r\n"
                                                   "\t%FOR\tR IN AX, BX\r\n"
                                                   "\tMOVE\tR, %WIDTH\r\n"
                                                   "\t%ENDFOR\r\n"
                                                   "\t%REPT\t3\r\n"
                                                   "\tDB\t'&'\r\n"
                                                   "\t%ENDREPT\r\n"
                                                   "\tEND\r\n";
    std::ofstream("defs.inc", std::ios::binary) << "WIDTH\tEQU\t16\r\n";
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // Runs with the allocation after `allowed` successful ones failing, and
  // every later one too; NEVER runs without failures.
  int run_with(long allowed, FixedConsole& console) {
    fs::remove("prog.d");
    allocations_made = 0;
    allocations_left = allowed;
    int status = run_mxp(args_, nullptr, console).status;
    allocations_left = NEVER;
    return status;
  }

  const std::vector<std::string> args_ = {"prog.asm", "DEPFILE=prog.d", "QUIET"};
  fs::path old_, dir_;
};

TEST_F(OutOfMemoryTest, EveryFailedAllocationEndsTheRunWithFatal8002) {
  FixedConsole whole;
  ASSERT_EQ(run_with(NEVER, whole), 0);
  const long needed = allocations_made;
  ASSERT_GT(needed, 0);
  ASSERT_TRUE(fs::exists("prog.d"));
  const int free_fd = lowest_free_descriptor();

  for (long allowed = 0; allowed < needed; ++allowed) {
    SCOPED_TRACE("allocation " + std::to_string(allowed + 1) + " of " + std::to_string(needed));
    FixedConsole console;
    EXPECT_EQ(run_with(allowed, console), 1);
    std::string_view message = console.last_message();
    EXPECT_EQ(message.substr(0, 17), "Fatal Error P8002") << message;
    EXPECT_TRUE(message.ends_with(": Out of memory")) << message;
    EXPECT_FALSE(fs::exists("prog.d")) << "a failed run left a dependency file";
    EXPECT_EQ(lowest_free_descriptor(), free_fd) << "a failed run left a file open";
  }
}

}  // namespace
}  // namespace mxp
