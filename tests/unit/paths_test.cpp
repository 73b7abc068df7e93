// MS-DOS names on the host: splitting and joining, and finding files
// without regard to case.

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "platform/paths.h"

namespace mxp {
namespace {

// The drive keeps its colon, the directory its last separator and the extension its dot, so
// nothing is lost and joining gives the name back unchanged, mixed separators included. Only the
// last dot starts an extension: x.tar.gz gives x.tar and .gz, and .LST is all extension with an
// empty name.
TEST(SplitPath, SplitsAsMsDosDoes) {
  PathParts p = split_path("E:\\SRC/sub\\PROG.ASM");
  EXPECT_EQ(p.drive, "E:");
  EXPECT_EQ(p.dir, "\\SRC/sub\\");
  EXPECT_EQ(p.name, "PROG");
  EXPECT_EQ(p.ext, ".ASM");
  EXPECT_EQ(join_path(p), "E:\\SRC/sub\\PROG.ASM");
  PathParts q = split_path("x.tar.gz");
  EXPECT_EQ(q.name, "x.tar");
  EXPECT_EQ(q.ext, ".gz");
  PathParts r = split_path(".LST");
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.ext, ".LST");
}

// A drive without a directory gets no separator, because D:PROG.mxp means the drive's current
// directory and D:\PROG.mxp would mean its root. A missing separator is added as a backslash,
// while one already there stays, even a slash. An empty extension adds no dot.
TEST(JoinPath, AddsTheSeparatorAndTheDotOnlyWhenMissing) {
  struct Case {
    PathParts parts;
    const char* joined;
  } cases[] = {
      {{"", "", "PROG", ".mxp"}, "PROG.mxp"},     {{"", "", "PROG", "mxp"}, "PROG.mxp"},
      {{"D:", "", "PROG", ".mxp"}, "D:PROG.mxp"}, {{"D:", "\\TMP", "PROG", ".mxp"}, "D:\\TMP\\PROG.mxp"},
      {{"", "sub/", "PROG", ""}, "sub/PROG"},     {{"", "\\", "", ".LST"}, "\\.LST"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_path(c.parts), c.joined) << c.joined;
}

// The whole name has to match: an extension, a leading blank or a missing digit makes it an
// ordinary name, for which the answer is the empty string.
TEST(DeviceName, ReservedNamesInAnyCase) {
  for (const char* name : {"AUX", "com1", "Com2", "con", "LST", "prn", "lpt1", "LPT2", "Lpt3", "nul"}) {
    std::string upper;
    // Letters a to z lie 32 above their capitals, so c (99) becomes C (67); digits fall outside
    // the range and stay.
    for (const char* p = name; *p; ++p) upper += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
    EXPECT_EQ(device_name(name), upper) << name;
  }
  for (const char* name : {"", "NULL", "COM3", "LPT", "CON.TXT", "NU", " NUL"})
    EXPECT_EQ(device_name(name), "") << name;
}

class HostFiles : public ::testing::Test {
 protected:
  // Both cases are mixed in the names on disk, so a lookup that merely returned the typed spelling
  // would fail the comparisons.
  void SetUp() override {
    dir_.write("Sub/Macros.Inc", "X\r\n");
    dir_.write("Sub/Deeper/A.asm", "");
  }
  std::string at(const std::string& rest) const { return dir_.path().string() + rest; }
  // Compared as paths: Windows spells the separators its own way.
  static std::filesystem::path as_path(const std::string& s) { return s; }
  test::ScratchDir dir_;
};

TEST_F(HostFiles, FoundWithoutRegardToCaseComponentByComponent) {
  EXPECT_EQ(host_path("A\\B/C\\D"), "A/B/C/D");
  EXPECT_EQ(as_path(find_host_file(at("/Sub/Macros.Inc"))), as_path(at("/Sub/Macros.Inc")));
  EXPECT_EQ(as_path(find_host_file(at("\\SUB\\MACROS.INC"))), as_path(at("/Sub/Macros.Inc")));
  EXPECT_EQ(as_path(find_host_file(at("/sub/deeper/a.ASM"))), as_path(at("/Sub/Deeper/A.asm")));
  // The parent step is kept in the result, not folded away: path comparison goes element by
  // element and does not resolve it.
  EXPECT_EQ(as_path(find_host_file(at("/SUB/DEEPER/../MACROS.INC"))), as_path(at("/Sub/Deeper/../Macros.Inc")));
  EXPECT_EQ(find_host_file(at("/SUB/MISSING.INC")), "");
  EXPECT_EQ(find_host_file(at("/NONE/MACROS.INC")), "");
  EXPECT_EQ(find_host_file(""), "");
  EXPECT_TRUE(file_exists(at("/sub/macros.inc")));
  EXPECT_FALSE(file_exists(at("/sub/macros.in")));
}

TEST_F(HostFiles, RelativeNamesAreFoundFromTheCurrentDirectory) {
  test::CurrentDir in_dir(dir_.path());
  // A relative name gives a relative result, with no current directory put in front.
  EXPECT_EQ(find_host_file("SUB\\MACROS.INC"), "Sub/Macros.Inc");
  EXPECT_EQ(find_host_file("sub"), "Sub");
}

TEST_F(HostFiles, DirectoriesAndDrives) {
  EXPECT_TRUE(is_directory(at("/SUB")));
  EXPECT_TRUE(is_directory(at("\\sub\\deeper\\")));
  EXPECT_FALSE(is_directory(at("/SUB/MACROS.INC")));
  EXPECT_FALSE(is_directory(at("/NONE")));
  EXPECT_TRUE(is_directory("B:"));  // a drive alone names its current directory
  EXPECT_FALSE(is_directory("B:X"));
}

}  // namespace
}  // namespace mxp
