// One run from start to end, as the program and the fuzzer call it: runs
// that share a process, the bounds a harness may set, the INCLUDE value, and
// memory running out anywhere in a run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_mxp.h"
#include "harness.h"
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

class RunMxp : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args, const char* include_env = nullptr, const RunLimits& limits = {}) {
    console_ = StringConsole{};
    return run_mxp(args, include_env, console_, limits);
  }
  std::string expansion() const { return test::ScratchDir::read(dir_.path() / "T.mxp"); }

  test::ScratchDir dir_;
  test::CurrentDir in_dir_{dir_.path()};
  StringConsole console_;
};

// Nothing of one run is seen by the next: symbols, macros, label numbers.
TEST_F(RunMxp, RunsInOneProcessAreIndependent) {
  dir_.write("T.ASM",
             "\t%IFDEF X\r\n\tdb X\r\n\t%ENDIF\r\n"
             "\t%IFNDEF M_SEEN\r\nM_SEEN\tEQU 1\r\nM\t%MACRO\r\n\t%LOCAL L\r\nL:\r\n\t%ENDM\r\n\t%ENDIF\r\n"
             "\tM\r\n\tEND\r\n");
  const std::string first =
      ";\t%IFDEF X\r\n\tdb X\r\n;\t%ENDIF\r\n"
      ";\t%IFNDEF M_SEEN\r\nM_SEEN\tEQU 1\r\n;M\t%MACRO\r\n;\t%LOCAL L\r\n;L:\r\n;\t%ENDM\r\n;\t%ENDIF\r\n"
      "\t;M\r\n\tlistoff\r\n??0000:\r\n\tliston\r\n\tEND\r\n";
  EXPECT_EQ(run({"T.ASM", "QUIET", "DF=X"}), 0);
  EXPECT_EQ(expansion(), first);
  EXPECT_EQ(run({"T.ASM", "QUIET"}), 0);
  EXPECT_EQ(expansion(), ";\t%IFDEF X\r\n;\tdb X\r\n;\t%ENDIF\r\n" + first.substr(first.find(";\t%IFNDEF")));
  EXPECT_EQ(console_.stderr_text, "");
}

TEST_F(RunMxp, ALineBoundEndsARunThatNeverEnds) {
  dir_.write("T.ASM", "M\t%MACRO\r\n\tM\r\n\t%ENDM\r\n\tM\r\n\tEND\r\n");
  RunLimits limits;
  limits.max_lines = 100;
  EXPECT_EQ(run({"T.ASM", "QUIET"}, nullptr, limits), 1);
  EXPECT_EQ(console_.stderr_text, "");  // stopped, not failed
}

TEST_F(RunMxp, AnOutputBoundIsAFailedWrite) {
  dir_.write("T.ASM", "\t%REPT 30000\r\n\tdb 'some text to fill the file'\r\n\t%ENDREPT\r\n\tEND\r\n");
  RunLimits limits;
  limits.max_output = 50000;
  EXPECT_EQ(run({"T.ASM", "QUIET"}, nullptr, limits), 1);
  EXPECT_EQ(console_.stderr_text.rfind("Fatal Error P8011 (T.ASM:3): Can't write macro expansion file 'T.mxp'", 0), 0u)
      << console_.stderr_text;
  // What was written before stays.
  EXPECT_GE(expansion().size(), 32768u);
  EXPECT_LE(expansion().size(), 50000u);
}

// INCLUDE is split at ';', empty parts dropped, each directory ending in a
// separator; the first directory that has the file wins.
TEST_F(RunMxp, IncludeDirectoriesFromTheEnvironment) {
  dir_.write("one/A.INC", "\tdb 1\r\n");
  dir_.write("two/A.INC", "\tdb 2\r\n");
  dir_.write("two/B.INC", "\tdb 3\r\n");
  dir_.write("T.ASM", "\t%INCLUDE <A.INC>\r\n\t%INCLUDE <B.INC>\r\n\t%INCLUDE <C.INC>\r\n\tEND\r\n");
  EXPECT_EQ(run({"T.ASM", "QUIET"}, ";one;;two/"), 0);
  EXPECT_EQ(expansion(),
            "$SETLNSRCH(A.INC);\t%INCLUDE <A.INC>\r\n\tdb 1\r\n$RESETLN\r\n"
            "$SETLNSRCH(B.INC);\t%INCLUDE <B.INC>\r\n\tdb 3\r\n$RESETLN\r\n"
            "$SETLNSRCH(C.INC);\t%INCLUDE <C.INC>\r\n\tEND\r\n"
            "-----> T.ASM:4 Error   P2000: Can't open include file 'one\\C.INC'\r\n");
}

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

class OutOfMemory : public ::testing::Test {
 protected:
  OutOfMemory() {
    dir_.write("prog.asm",
               "\t%INCLUDE 'defs.inc'\r\n"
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
               "\tEND\r\n");
    dir_.write("defs.inc", "WIDTH\tEQU\t16\r\n");
  }

  // Runs with the allocation after `allowed` successful ones failing, and
  // every later one too; NEVER runs without failures.
  int run_with(long allowed, FixedConsole& console) {
    std::filesystem::remove(depfile_);
    allocations_made = 0;
    allocations_left = allowed;
    int status = run_mxp(args_, nullptr, console);
    allocations_left = NEVER;
    return status;
  }

  test::ScratchDir dir_;
  test::CurrentDir in_dir_{dir_.path()};
  const std::filesystem::path depfile_ = dir_.path() / "prog.d";
  const std::vector<std::string> args_ = {"prog.asm", "DEPFILE=prog.d", "QUIET"};
};

TEST_F(OutOfMemory, EveryFailedAllocationEndsTheRunWithFatal8002) {
  FixedConsole whole;
  ASSERT_EQ(run_with(NEVER, whole), 0);
  const long needed = allocations_made;
  ASSERT_GT(needed, 0);
  ASSERT_TRUE(std::filesystem::exists(depfile_));

  for (long allowed = 0; allowed < needed; ++allowed) {
    SCOPED_TRACE("allocation " + std::to_string(allowed + 1) + " of " + std::to_string(needed));
    FixedConsole console;
    EXPECT_EQ(run_with(allowed, console), 1);
    std::string_view message = console.last_message();
    EXPECT_EQ(message.substr(0, 17), "Fatal Error P8002") << message;
    EXPECT_TRUE(message.ends_with(": Out of memory")) << message;
    EXPECT_FALSE(std::filesystem::exists(depfile_)) << "a failed run left a dependency file";
  }
}

}  // namespace
}  // namespace mxp
