// The Windows side of the platform layer: names spelt as on disk, the
// devices, untranslated files and the console in text mode.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace mxp {
namespace {

namespace fs = std::filesystem;

class WindowsPlatform : public ::testing::Test {
 protected:
  // The old directory is saved before the change, as TearDown returns to it. The process id in the
  // folder's name keeps test programs running at the same time apart. The file is written in
  // binary so that it holds exactly six bytes; text mode would add a second CR before the LF.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("mxp_platform_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir_ / "Sub");
    fs::current_path(dir_);
    std::ofstream("Sub/Prog.Asm", std::ios::binary) << "\tNOP\r\n";
  }
  void TearDown() override {
    // The current directory has to be left first, since Windows does not remove a directory that a
    // process is using as its current one.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // Binary mode leaves CR LF pairs and a 1A byte as they are, so the tests compare the bytes
  // really on disk.
  static std::string contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs write() with standard output sent to the file "stdout.txt" and
  // returns what arrived there.
  template <typename Write>
  static std::string captured_stdout(Write write) {
    // CREATE_ALWAYS empties the file left by an earlier capture in the same test.
    HANDLE file = ::CreateFileA("stdout.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    // The standard handle belongs to the whole process, so the old one is kept and put back before
    // the file is closed; otherwise later output would go to a closed handle.
    HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, file);
    // Callers create their output object inside this call, so a handle looked up at its creation
    // is already the replaced one.
    write();
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
    ::CloseHandle(file);
    return contents("stdout.txt");
  }

  fs::path old_, dir_;
};

// Results are compared as plain strings, so they must have the disk's spelling and forward
// slashes, with the dot components still in place. A missing component anywhere gives the empty
// string.
TEST_F(WindowsPlatform, FindsNamesSpeltAsOnDisk) {
  struct Case {
    const char* typed;
    const char* found;
  } cases[] = {
      {"Sub/Prog.Asm", "Sub/Prog.Asm"},
      {"SUB\\PROG.ASM", "Sub/Prog.Asm"},
      {"sub/prog.asm", "Sub/Prog.Asm"},
      {".\\sub\\..\\SUB\\prog.asm", "./Sub/../Sub/Prog.Asm"},
      {"sub", "Sub"},
      {"sub/missing.asm", ""},
      {"missing/prog.asm", ""},
      {"sub/p*.asm", ""},  // no wildcards: the name is taken as written
      {"sub/prog.as?", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(find_host_file(c.typed), c.found) << c.typed;
  EXPECT_TRUE(file_exists("SUB\\PROG.ASM"));
  EXPECT_TRUE(is_directory("SUB"));
  EXPECT_FALSE(is_directory("sub\\prog.asm"));
  EXPECT_TRUE(same_file("Sub/Prog.Asm", ".\\SUB\\prog.ASM"));
  EXPECT_FALSE(same_file("Sub/Prog.Asm", "Sub"));
}

// Directory and extension do not hide a device: sub\Nul.inc exists though no such file was made,
// and sub\aux.inc is refused like AUX. A longer name such as nullx is no device, and is absent
// simply because there is no such file.
TEST_F(WindowsPlatform, NulAndConAreTheSystemsOtherDevicesAreNoFiles) {
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {
      {"NUL", true},  {"nul", true},           {"sub\\Nul.inc", true}, {"CON", true},
      {"AUX", false}, {"sub\\aux.inc", false}, {"COM3", false},        {"lpt9.lst", false},
      {"prn", false}, {"LST", false},          {"nullx", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_exists(c.name), c.exists) << c.name;
    EXPECT_FALSE(is_directory(c.name)) << c.name;
  }
  // The value 99 is there to be overwritten: a length of 0 afterwards shows that the open call set
  // it.
  uint64_t length = 99;
  int fd = open_read_only("sub\\nul.inc", length);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(length, 0u);
  uint8_t byte;
  int err = 0;
  EXPECT_EQ(read_raw(fd, &byte, 1, err), 0);
  close_file(fd);
  EXPECT_LT(open_read_only("aux", length), 0);
  OutputFile out;
  EXPECT_FALSE(out.create("com3.mxp"));
}

TEST_F(WindowsPlatform, OpensFilesNotDirectories) {
  uint64_t length = 0;
  std::string host;
  int fd = open_read_only("SUB\\PROG.ASM", length, &host);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(host, "Sub/Prog.Asm");
  uint8_t bytes[16];
  int err = 0;
  // The buffer is larger than the file, so the count returned is the file's whole length, and a
  // dropped CR would make it 5.
  EXPECT_EQ(read_raw(fd, bytes, sizeof bytes, err), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), "\tNOP\r\n");
  close_file(fd);
  EXPECT_LT(open_read_only("sub", length), 0);
}

TEST_F(WindowsPlatform, ExpansionBytesAreNotTranslated) {
  // These ten bytes hold three LFs, one of them without a CR and one after two CRs, and end in 1A,
  // which text-mode reading takes as the end of the file. Translation on writing would make them
  // thirteen.
  const std::string bytes = "a\r\nb\nc\r\r\n\x1a";
  OutputFile out;
  ASSERT_TRUE(out.create("sub\\OUT.MXP"));
  EXPECT_TRUE(out.write(bytes));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(contents("Sub/OUT.MXP"), bytes);
  // An existing file is written over, whatever the case it was given in.
  ASSERT_TRUE(out.create("SUB\\out.mxp"));
  EXPECT_TRUE(out.write("x"));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(contents("Sub/OUT.MXP"), "x");
  // CON is standard output, and the bytes arrive there as in a file.
  EXPECT_EQ(captured_stdout([&] {
              // A failing ASSERT in here returns from the lambda only, so captured_stdout still
              // restores the standard handle.
              OutputFile con;
              ASSERT_TRUE(con.create("CON"));
              EXPECT_TRUE(con.write(bytes));
              EXPECT_TRUE(con.close());
            }),
            bytes);
  // Missing directories are not created, and a directory's name cannot be opened for output.
  EXPECT_FALSE(out.create("nodir\\OUT.MXP"));
  EXPECT_FALSE(out.create("Sub"));
}

// Unlike the expansion file, console text is translated: each LF arrives as CR LF, also one that
// opens a string, while the single dot gets no line end. The capture is read back in binary, so
// the added CRs show.
TEST_F(WindowsPlatform, ConsoleLinesEndWithCrLf) {
  EXPECT_EQ(captured_stdout([] {
              StdConsole con;
              con.out("\nPreprocessing  : A.asm\n");
              con.out(".");
              con.out(std::string(1000, 'x') + "\n");
            }),
            "\r\nPreprocessing  : A.asm\r\n." + std::string(1000, 'x') + "\r\n");
}

}  // namespace
}  // namespace mxp
