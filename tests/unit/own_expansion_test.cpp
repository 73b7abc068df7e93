// A source that includes its own expansion file. mxp writes
// that file through a 16384-byte, fully buffered stream, so at the include's
// open the disk holds 16384 * floor(written / 16384) bytes, and the include
// reads those (tests/e2e/cases/own_expansion.py has the small cases). Here:
// the file's buffer puts whole buffers only on disk, its identity tells the
// expansion file from others, and a run whose expansion file is read back
// over several read blocks ends, reading the file only up to the length it
// had when opened although it grows meanwhile.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "driver/run_mxp.h"
#include "harness.h"
#include "input/source_files.h"
#include "platform/console.h"
#include "platform/files.h"

namespace mxp {
namespace {

constexpr size_t BUFFER = OutputFile::BUFFER_SIZE;

class OwnExpansion : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
  // The file's length as the host has it now, through a descriptor of its
  // own: what an include opened now would read.
  uint64_t length_on_disk(const std::string& name, FileIdentity* identity = nullptr) const {
    uint64_t length = 0;
    int fd = open_read_only(at(name), length, nullptr, identity);
    EXPECT_GE(fd, 0) << name;
    close_file(fd);
    return length;
  }

  test::ScratchDir dir_;
};

TEST_F(OwnExpansion, TheFileReceivesWholeBuffersOnly) {
  OutputFile out;
  ASSERT_TRUE(out.create(at("OUT.MXP")));
  std::string written;
  // Short of a buffer, one filled exactly, several at once from inside one,
  // one filled from a partial one, and a piece of exactly one buffer.
  for (size_t size : {size_t{10}, BUFFER - 11, size_t{1}, size_t{5}, 3 * BUFFER + 7, BUFFER - 12, BUFFER}) {
    std::string piece(size, static_cast<char>('a' + written.size() % 26));
    ASSERT_TRUE(out.write(piece));
    written += piece;
    EXPECT_EQ(length_on_disk("OUT.MXP"), written.size() / BUFFER * BUFFER) << written.size() << " bytes written";
    EXPECT_EQ(out.drained(), written.size() / BUFFER * BUFFER);
  }
  ASSERT_TRUE(out.close());
  EXPECT_TRUE(test::ScratchDir::read(at("OUT.MXP")) == written);
}

TEST_F(OwnExpansion, TheExpansionFileIsKnownByItsIdentity) {
  dir_.write("OTHER.INC", "x");
  OutputFile out;
  ASSERT_TRUE(out.create(at("OUT.MXP")));
  ASSERT_TRUE(out.identity().known);
  FileIdentity same, other;
  length_on_disk("out.mxp", &same);  // found whatever the case
  length_on_disk("OTHER.INC", &other);
  EXPECT_TRUE(same.same_as(out.identity()));
  EXPECT_FALSE(other.same_as(out.identity()));
  EXPECT_FALSE(FileIdentity{}.same_as(FileIdentity{}));  // unknown is never the same
  OutputFile nul;
  ASSERT_TRUE(nul.create("NUL"));
  EXPECT_FALSE(nul.identity().known);
}

// 80,000 lines "\tDB\t0", then an include of the source's own expansion
// file: at the open 560,033 bytes are written, 557,056 of them (34 whole
// buffers) on disk, more than two read blocks. The file grows by as much
// as is read from it; read past the length it had when opened, it would
// never end. A line bound, or an output bound, makes such a run fail
// instead of running for ever. The run is made with the 256 KB output
// block (line bound) and with the 16384-byte one an output bound brings,
// each with and without the shortcuts.
TEST_F(OwnExpansion, ARunReadingItsExpansionFileOverSeveralBlocksEnds) {
  std::string lines;
  for (int i = 0; i < 80000; ++i) lines += "\tDB\t0\r\n";
  const std::string statement = "\t%INCLUDE\t'T.mxp'\r\n";
  dir_.write("T.ASM", lines + statement + "\tEND\r\n");

  std::string written = lines + "$SETLN(T.mxp);" + statement;
  std::string on_disk = written.substr(0, written.size() / BUFFER * BUFFER);
  ASSERT_GT(on_disk.size(), 2 * SOURCE_BLOCK);
  ASSERT_NE(on_disk.back(), '\n');
  const std::string expected = written + on_disk + "\r\n" + "$RESETLN\r\n\tEND\r\n";

  test::CurrentDir in_dir(dir_.path());
  for (bool output_bound : {false, true}) {
    for (bool fast_paths : {true, false}) {
      SCOPED_TRACE(std::string(output_bound ? "output bound" : "line bound") +
                   (fast_paths ? ", shortcuts" : ", general paths"));
      RunLimits limits;
      if (output_bound) limits.max_output = 4 * expected.size();
      else limits.max_lines = 4 * 80000;
      limits.fast_paths = fast_paths;
      StringConsole console;
      EXPECT_EQ(run_mxp({"T.ASM", "QUIET"}, nullptr, console, limits).status, 0);
      EXPECT_EQ(console.stderr_text, "");
      std::string got = test::ScratchDir::read(dir_.path() / "T.mxp");
      EXPECT_TRUE(got == expected) << got.size() << " bytes written, " << expected.size() << " expected";
    }
  }
}

}  // namespace
}  // namespace mxp
