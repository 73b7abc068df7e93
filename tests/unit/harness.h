// What the unit tests share: a run with its console kept in memory, files
// held in memory or in a private directory, and a source stepped through one
// statement at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "state/run.h"

namespace mxp::test {

// A private directory under the system's temporary directory, removed with
// all it holds when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes into the file name (subdirectories made as needed)
  // and returns the file's path.
  std::string write(const std::string& name, std::string_view bytes) const;
  // The bytes of a file; empty when it cannot be read.
  static std::string read(const std::filesystem::path& file);

 private:
  std::filesystem::path path_;
};

// Makes dir the current directory for the object's lifetime.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path old_;
};

// The code of a queued diagnostic's error index.
uint16_t code_of(uint16_t error_index);

enum class Expansion { discard, capture };

// A run as run_mxp sets it up, with the console kept in memory. Each test
// (or each row of a table) makes its own.
class TestRun {
 public:
  static constexpr const char* MAIN = "MAIN.ASM";

  TestRun();
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;

  Run& run() { return run_; }
  const Run& run() const { return run_; }

  // What was printed so far on standard error and on standard output.
  const std::string& reported() const { return console_.stderr_text; }
  const std::string& printed() const { return console_.stdout_text; }

  // Makes line, given without its line end, the current line ("\r\n" is
  // added), with the scanner at its first byte.
  void set_line(std::string_view line);

  // A file that open_source finds under name, read from memory. The text
  // must fit one block (CACHE_FILE_MAX bytes).
  void add_file(const std::string& name, std::string_view text);

  // Makes text the main source, as the run opens it: line 0 of MAIN.ASM,
  // the expansion file discarded ("NUL") or captured for expansion().
  void source(std::string_view text, Expansion out = Expansion::discard);
  // The same for a file already known by name (added or on disk).
  void open_main(const std::string& name, Expansion out = Expansion::discard);

  // Carries out the next statement: statement_head, then dispatch_statement.
  void step();
  // Steps until END has been carried out; fails the test after a bound.
  void step_to_end();

  // The expansion file as written so far (Expansion::capture).
  std::string expansion();

  // The first diagnostic queued for the line in hand: its code (0 when
  // none) and its text argument.
  uint16_t queued_code() const;
  std::string queued_text() const;

 private:
  StringConsole console_;
  Run run_{console_};
  std::optional<ScratchDir> scratch_;
  std::filesystem::path expansion_path_;
};

// The lines, each ended by CR LF, as sources and expansion files hold them.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace mxp::test
