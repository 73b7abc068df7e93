// The command line: the source, option words, and the flags that users of
// compilers type (-o, -I, -D, --strict, ...), checked where option words
// are not: a word that begins with '-' and is no flag ends the run.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mxp {

struct Run;

struct CommandLine {
  bool help = false;     // --help or -h: print the usage text, do nothing else
  bool version = false;  // --version
  bool has_source = false;
  std::string source;                     // the first word that is no flag
  std::string output;                     // -o: the expansion path exactly as given
  bool output_to_console = false;         // -o -: standard output (output then reads "CON")
  std::vector<std::string> include_dirs;  // -I, in order, after INCLUDE's
  bool depfile_beside_output = false;     // -MD: the expansion path with ".d" for its extension
};

enum class FlagValue : uint8_t { NONE, REQUIRED };

struct FlagRow {
  const char* short_name;  // "-o", or nullptr
  const char* long_name;   // "--output", or nullptr
  FlagValue value;
  const char* value_name;                                              // for the usage text: "FILE"
  bool (*apply)(Run& run, CommandLine& line, std::string_view value);  // false: a bad value
  const char* help;
};

constexpr size_t FLAG_COUNT = 11;
extern const std::array<FlagRow, FLAG_COUNT> flag_table;

// Applies every word in order: flags, then the source, then option words
// (a word after "--" is never a flag). Ends the run with a fatal error for a
// word that is no flag, a flag without its value, and, with STRICT on, an
// option word that names no option. With --help or --version anywhere
// before "--", nothing is applied.
CommandLine apply_command_line(Run& run, const std::vector<std::string>& args);

// The expansion path with its extension replaced by ".d", for -MD.
std::string depfile_beside(std::string_view expansion_path);

}  // namespace mxp
