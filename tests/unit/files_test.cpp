// Raw files: opening sources by MS-DOS name, reading, and the expansion
// file's buffered writes, devices and bounds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "harness.h"
#include "platform/files.h"

namespace mxp {
namespace {

// GoogleTest builds a new fixture for each test, so no test sees files that another one wrote
// through dir_.
class Files : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
  test::ScratchDir dir_;
};

TEST_F(Files, OpenReadOnlyFindsTheFileAndItsLength) {
  dir_.write("Sub/Prog.Asm", "0123456789");
  uint64_t length = 0;
  std::string host;
  // The name differs from the stored one in case and in its separator, so the open has to match
  // both parts of the path, directory and file.
  int fd = open_read_only(at("SUB\\PROG.ASM"), length, &host);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(std::filesystem::path(host), std::filesystem::path(at("Sub/Prog.Asm")));
  uint8_t buf[16] = {};
  int err = 0;
  EXPECT_EQ(read_raw(fd, buf, 4, err), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "0123");
  // Asking for 16 bytes with 6 left gives a short count, not a failure. The end of the file is 0,
  // and -1 is kept for errors, which also set err.
  EXPECT_EQ(read_raw(fd, buf, sizeof buf, err), 6);  // what is left
  EXPECT_EQ(read_raw(fd, buf, sizeof buf, err), 0);
  close_file(fd);
  EXPECT_EQ(open_read_only(at("SUB"), length), -1);  // a directory
  EXPECT_EQ(open_read_only(at("MISSING.ASM"), length), -1);
  EXPECT_EQ(open_read_only("", length), -1);
  EXPECT_EQ(read_raw(-1, buf, 1, err), -1);
  EXPECT_NE(err, 0);
}

TEST_F(Files, SameFileSeesThroughCaseAndLinks) {
  dir_.write("A.ASM", "x");
  // The contents equal those of A.ASM, so a comparison by bytes instead of by file identity would
  // fail below.
  dir_.write("B.ASM", "x");
  std::filesystem::create_hard_link(at("A.ASM"), at("LINK.ASM"));
  EXPECT_TRUE(same_file(at("A.ASM"), at("a.asm")));
  EXPECT_TRUE(same_file(at("A.ASM"), at("LINK.ASM")));
  EXPECT_FALSE(same_file(at("A.ASM"), at("B.ASM")));
  EXPECT_FALSE(same_file(at("A.ASM"), at("MISSING.ASM")));
}

TEST_F(Files, WritesKeepTheirOrderAcrossTheBuffer) {
  OutputFile out;
  ASSERT_TRUE(out.create(at("OUT.MXP")));
  std::string expected;
  // The sizes meet the buffer in different ways: 10 bytes wait in it, the next chunk passes its
  // end by 5, and a later one is three buffers long.
  for (size_t size :
       std::initializer_list<size_t>{10, OutputFile::BUFFER_SIZE - 5, 20, 3 * OutputFile::BUFFER_SIZE, 1}) {
    // The letter comes from the length so far, 'a' at 0 and 'k' at 10, so chunks written out of
    // order would show in the comparison.
    std::string chunk(size, static_cast<char>('a' + expected.size() % 26));
    ASSERT_TRUE(out.write(chunk));
    expected += chunk;
  }
  ASSERT_TRUE(out.put('!'));
  expected += '!';
  ASSERT_TRUE(out.close());
  EXPECT_EQ(test::ScratchDir::read(at("OUT.MXP")), expected);
}

TEST_F(Files, AnExistingFileOfAnotherCaseIsWrittenOver) {
#ifdef _WIN32
  GTEST_SKIP() << "the file system is case-blind: the two names are one file";
#endif
  dir_.write("OUT.MXP", "old contents, longer than the new");
  OutputFile out;
  // The create must settle on the existing OUT.MXP and empty it. Otherwise a second file would
  // appear, or the tail of the longer old text would follow "new".
  ASSERT_TRUE(out.create(at("out.mxp")));
  ASSERT_TRUE(out.write("new"));
  ASSERT_TRUE(out.close());
  EXPECT_EQ(test::ScratchDir::read(at("OUT.MXP")), "new");
  EXPECT_FALSE(std::filesystem::exists(at("out.mxp")));
}

TEST_F(Files, DevicesAndUncreatableFiles) {
  OutputFile nul;
  ASSERT_TRUE(nul.create("nul"));
  EXPECT_TRUE(nul.is_open());
  // Three buffers' worth, so the bytes cannot all just wait in the buffer and some must go to the
  // device.
  EXPECT_TRUE(nul.write(std::string(3 * OutputFile::BUFFER_SIZE, 'x')));
  EXPECT_TRUE(nul.close());
  EXPECT_FALSE(nul.is_open());
  OutputFile prn;
  EXPECT_FALSE(prn.create("PRN"));  // no host counterpart
  OutputFile missing;
  EXPECT_FALSE(missing.create(at("NO/SUCH/DIR.MXP")));
  EXPECT_FALSE(missing.is_open());
  EXPECT_TRUE(missing.write("dropped"));  // nothing open: nothing to fail
}

TEST_F(Files, ABoundFailsTheWriteThatPassesIt) {
  OutputFile out;
  ASSERT_TRUE(out.create(at("OUT.MXP")));
  out.set_limit(OutputFile::BUFFER_SIZE + 10);
  ASSERT_TRUE(out.write(std::string(OutputFile::BUFFER_SIZE, 'a')));  // a whole buffer, within the bound
  ASSERT_TRUE(out.write("b"));                                        // waits in the buffer
  EXPECT_TRUE(out.flush());                                           // one byte more, within
  // One byte more than the buffer holds, so it cannot simply wait there. With BUFFER_SIZE + 1
  // bytes already out, it would pass the bound, and the check below shows that none of it reaches
  // the file.
  EXPECT_FALSE(out.write(std::string(OutputFile::BUFFER_SIZE + 1, 'c')));
  EXPECT_EQ(test::ScratchDir::read(at("OUT.MXP")), std::string(OutputFile::BUFFER_SIZE, 'a') + "b");
  OutputFile lost;
  ASSERT_TRUE(lost.create("NUL"));
  lost.set_limit(5);
  // The bound is tested when bytes leave the buffer, not when they are handed over. Six bytes
  // against a bound of 5 are accepted here, and the failure comes from close, so its result must
  // be checked as well.
  ASSERT_TRUE(lost.write("123456"));  // still in the buffer
  EXPECT_FALSE(lost.close());
}

}  // namespace
}  // namespace mxp
