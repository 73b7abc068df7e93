// Option words of the command line and the expansion file name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mxp {

struct Run;
struct Options;

enum class OptionKind : uint8_t {
  SWITCH,  // on by its name, off with NO before it; a value is ignored
  TEXT,    // takes its value as written
  CHOICE,  // a text that must be empty or one of the row's choices, in any case
};

struct OptionRow {
  const char* long_name;
  const char* short_name;
  OptionKind kind;
  uint16_t Options::*flag;                    // a switch's value
  std::string Options::*text;                 // a text's or a choice's value
  std::span<const std::string_view> choices;  // a choice's values
  uint16_t bad_choice;                        // the fatal error for any other value
  const char* help;                           // for the usage text; a line feed starts a line under the first
};

constexpr size_t OPTION_COUNT = 10;

// Searched in this order; the first row whose long or short name matches wins.
extern const std::array<OptionRow, OPTION_COUNT> opt_table;

// Applies one option word: [NO]name, [NO]name=value or [NO]name(value).
// Returns the row applied, or null for a word that names no option, which
// is ignored.
const OptionRow* parse_option(Run& run, std::string_view word);

// Ends the run with the row's fatal error when a choice option holds a value
// that is none of its choices.
void check_option_choices(Run& run);

// An option's value before any word is applied: "on" or "off" for a
// switch, the text or "empty" for the others.
std::string option_default(const OptionRow& row);

// Defines the symbol of a DEFINE value: NAME or NAME,number.
void define_option_symbol(Run& run, const std::string& text, std::string_view given = {});

// The expansion path from the source's base name, the default extension and
// the MACFILE value.
std::string make_mxp_name(std::string_view base, std::string_view default_ext, std::string_view spec);

}  // namespace mxp
