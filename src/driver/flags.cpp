#include "driver/flags.h"

#include "diagnostics/error.h"
#include "driver/options.h"
#include "driver/usage.h"
#include "input/lexemes.h"
#include "platform/letter_case.h"
#include "platform/paths.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr std::string_view END_OF_FLAGS = "--";
constexpr std::string_view STANDARD_OUTPUT = "-";
constexpr const char* CONSOLE_NAME = "CON";  // the console's name in reports, as MACFILE=CON

// Each returns false for a value it cannot take: fatal 8016.
bool set_output(Run&, CommandLine& line, std::string_view v) {
  line.output_to_console = v == STANDARD_OUTPUT;
  line.output = line.output_to_console ? CONSOLE_NAME : v;
  return true;
}
bool add_include_dir(Run&, CommandLine& line, std::string_view v) {
  line.include_dirs.emplace_back(v);
  return true;
}
// A switch of the options, or a text option taking the value as it stands.
template <auto Switch>
bool switch_on(Run& run, CommandLine&, std::string_view) {
  run.opt.*Switch = 1;
  return true;
}
template <auto Text>
bool set_text(Run& run, CommandLine&, std::string_view v) {
  run.opt.*Text = v;
  return true;
}
// A request of the command line itself.
template <auto Request>
bool ask(Run&, CommandLine& line, std::string_view) {
  line.*Request = true;
  return true;
}
constexpr auto set_help = ask<&CommandLine::help>;
constexpr auto set_version = ask<&CommandLine::version>;

// Where a number written as the language writes one ends: digits and the
// letters of hexadecimal digits, then a radix letter H, O or Q (B and D
// are hexadecimal digits already). Empty unless it starts with a digit.
size_t number_length(std::string_view v) {
  if (v.empty() || !has_flag(static_cast<uint8_t>(v[0]), CF_DECIMAL)) return 0;
  size_t n = 0;
  while (n < v.size() && has_flag(static_cast<uint8_t>(v[n]), CF_HEX)) ++n;
  uint8_t radix = n < v.size() ? upper_ascii(static_cast<uint8_t>(v[n])) : 0;
  if (radix == 'H' || radix == 'O' || radix == 'Q') ++n;
  return n;
}

// NAME or NAME=VALUE, defined as DEFINE defines NAME,VALUE: a name that
// starts as names do and a value that is one number (its digits then
// checked as DEFINE checks them).
bool define_symbol(Run& run, CommandLine&, std::string_view v) {
  if (v.empty() || char_class[static_cast<uint8_t>(v[0])] != CC_IDENT) return false;
  size_t name_end = 1;
  while (name_end < v.size() && has_flag(static_cast<uint8_t>(v[name_end]), CF_IDENT)) ++name_end;
  std::string text(v.substr(0, name_end));
  if (name_end < v.size()) {
    if (v[name_end] != '=') return false;
    std::string_view value = v.substr(name_end + 1);
    size_t digits = value.find_first_not_of(" \t");
    if (digits == std::string_view::npos) return false;
    value.remove_prefix(digits);
    if (number_length(value) != value.size()) return false;
    text += ',';
    text += value;
  }
  run.opt.define = upper(text);
  define_option_symbol(run, run.opt.define, "-D " + std::string(v));
  return true;
}

}  // namespace

constexpr std::array<FlagRow, FLAG_COUNT> flag_table = {{
    {"-o", "--output", FlagValue::REQUIRED, "FILE", set_output,
     "the expansion file, named exactly so ('-': stdout)"},
    {"-I", "--include-dir", FlagValue::REQUIRED, "DIR", add_include_dir,
     "search DIR for %INCLUDE <name>, after INCLUDE"},
    {"-D", "--define", FlagValue::REQUIRED, "NAME[=VALUE]", define_symbol,
     "define NAME as VALUE (default 1), as DEFINE does"},
    {"-q", "--quiet", FlagValue::NONE, nullptr, switch_on<&Options::quiet>, "QUIET"},
    {"-v", "--verbose", FlagValue::NONE, nullptr, switch_on<&Options::verbose>, "VERBOSE"},
    {nullptr, "--strict", FlagValue::NONE, nullptr, switch_on<&Options::strict>,
     "STRICT; unknown option words are then fatal"},
    {nullptr, "--target", FlagValue::REQUIRED, "NAME", set_text<&Options::target>, "TARGET=NAME: nasm or yasm"},
    {"-MF", "--depfile", FlagValue::REQUIRED, "FILE", set_text<&Options::depfile>, "DEPFILE=FILE"},
    {"-MD", nullptr, FlagValue::NONE, nullptr, ask<&CommandLine::depfile_beside_output>,
     "DEPFILE=expansion path with .d as extension"},
    {"-h", "--help", FlagValue::NONE, nullptr, set_help, "print this text and exit"},
    {nullptr, "--version", FlagValue::NONE, nullptr, set_version, "print the version and exit"},
}};

namespace {

constexpr size_t length(const char* s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

constexpr bool help_fits_the_usage_line() {
  for (const FlagRow& row : flag_table)
    if (USAGE_INDENT + USAGE_FLAG_WIDTH + length(row.help) > USAGE_LINE_MAX) return false;
  return true;
}

static_assert(help_fits_the_usage_line());

bool is_flag_word(std::string_view word) { return word.size() > 0 && word[0] == '-'; }

// One flag and its value, read from args[at] and, for a value given as the
// next word, args[at + 1].
struct FlagUse {
  const FlagRow* row = nullptr;
  std::string_view value;
  size_t words = 1;
};

// The row a word names, with the value written in the word itself: "-oFILE",
// "-o", "--output=FILE" or "--output". Null when no row matches.
const FlagRow* match_flag(std::string_view word, std::string_view& value, bool& value_in_word) {
  for (const FlagRow& row : flag_table) {
    for (const char* name : {row.short_name, row.long_name}) {
      if (!name) continue;
      std::string_view n(name);
      value_in_word = false;
      if (word == n) return &row;
      if (row.value != FlagValue::REQUIRED || word.substr(0, n.size()) != n) continue;
      std::string_view rest = word.substr(n.size());
      bool is_long = n.substr(0, 2) == END_OF_FLAGS;
      if (is_long && rest[0] != '=') continue;  // "--outputX" names nothing
      value = is_long ? rest.substr(1) : rest;
      value_in_word = true;
      return &row;
    }
  }
  return nullptr;
}

// Fatal error 8016 for a flag and its value as they were typed: "-D 3X",
// "--define=X,5", "-o" alone.
[[noreturn]] void bad_value(Run& run, const std::string& word, const FlagUse& use) {
  std::string typed = word;
  if (use.words == 2 && !use.value.empty()) {
    typed += ' ';
    typed += use.value;
  }
  fatal_err(run, E_OPTION_VALUE | ERR_TEXT, typed.c_str());
}

FlagUse read_flag(Run& run, const std::vector<std::string>& args, size_t at) {
  const std::string& word = args[at];
  FlagUse use;
  bool value_in_word = false;
  use.row = match_flag(word, use.value, value_in_word);
  if (!use.row) fatal_err(run, E_UNKNOWN_OPTION | ERR_TEXT, word.c_str());
  if (use.row->value == FlagValue::REQUIRED && !value_in_word) {
    if (at + 1 >= args.size()) bad_value(run, word, use);
    use.value = args[at + 1];
    use.words = 2;
  }
  if (use.row->value == FlagValue::REQUIRED && use.value.empty()) bad_value(run, word, use);
  return use;
}

// --help and --version win over everything else on the line, whatever
// comes before or after them, as long as they stand as flags.
bool asks_for_text(Run& run, const std::vector<std::string>& args, CommandLine& line) {
  for (size_t i = 0; i < args.size() && args[i] != END_OF_FLAGS;) {
    if (!is_flag_word(args[i])) {
      ++i;
      continue;
    }
    std::string_view value;
    bool value_in_word = false;
    const FlagRow* row = match_flag(args[i], value, value_in_word);
    if (row && (row->apply == set_help || row->apply == set_version)) row->apply(run, line, value);
    i += row && row->value == FlagValue::REQUIRED && !value_in_word ? 2 : 1;
  }
  return line.help || line.version;
}

}  // namespace

CommandLine apply_command_line(Run& run, const std::vector<std::string>& args) {
  CommandLine line;
  if (asks_for_text(run, args, line)) return line;
  bool flags_ended = false;
  const std::string* unknown_word = nullptr;
  for (size_t i = 0; i < args.size();) {
    const std::string& word = args[i];
    if (!flags_ended && word == END_OF_FLAGS) {
      flags_ended = true;
      ++i;
    } else if (!flags_ended && is_flag_word(word)) {
      FlagUse use = read_flag(run, args, i);
      if (!use.row->apply(run, line, use.value)) bad_value(run, word, use);
      i += use.words;
    } else if (!line.has_source) {
      line.has_source = true;
      line.source = word;
      ++i;
    } else {
      const OptionRow* row = parse_option(run, word);
      if (!row && !unknown_word) unknown_word = &word;
      // The later of MACFILE and -o names the expansion file.
      if (row && row->text == &Options::macfile) {
        line.output.clear();
        line.output_to_console = false;
      }
      ++i;
    }
  }
  if (run.opt.strict && unknown_word) fatal_err(run, E_UNKNOWN_OPTION | ERR_TEXT, unknown_word->c_str());
  return line;
}

std::string depfile_beside(std::string_view expansion_path) {
  PathParts parts = split_path(expansion_path);
  parts.ext = ".d";
  return join_path(parts);
}

}  // namespace mxp
