/*
 * Builds the usage text from three fixed passages with the rows of flag_table and opt_table set
 * between them, so the listing follows the tables. Flags take two columns, forms and help; options
 * take four, with the long name, short name, default and help.
 */
#include "driver/usage.h"

#include <string_view>

#include "driver/flags.h"
#include "driver/options.h"

namespace mxp {
namespace {

constexpr const char* USAGE_HEAD =
    "Usage: mxp [FLAG...] SOURCE [OPTION...]\n"
    "\n"
    "Reads SOURCE (default extension .asm) and the files it includes, carries out\n"
    "its macro, repetition, conditional and include statements, and writes the\n"
    "macro expansion file (default: the base name with .mxp, in the current\n"
    "directory). Diagnostics go into that file and to standard error.\n"
    "\n"
    "Flags (anywhere; a value as -o FILE, -oFILE, --output FILE or --output=FILE;\n"
    "any other word that begins with '-' is an error; after '--' none is a flag):\n";

constexpr const char* OPTIONS_HEAD =
    "\n"
    "Options (any case; NOname turns a switch off; a value as name=value or\n"
    "name(value); a word that names no option is ignored, unless STRICT is on):\n";

constexpr const char* USAGE_TAIL =
    "\n"
    "Environment:\n"
    "  INCLUDE        directories searched for %INCLUDE <name>, separated by ';'\n"
    "\n"
    "Exit status: 0 when the run reaches its end (whatever errors were reported,\n"
    "unless STRICT is on), 1 after a fatal error, 2 when STRICT is on and the run\n"
    "reached its end after errors (codes 2000 to 7999, also one hidden behind an\n"
    "earlier diagnostic of its line; warnings do not count). The expansion and\n"
    "dependency files are written in full either way.\n";

// Text that fills or exceeds the width is kept whole and gets no space after it. The test also
// keeps the unsigned subtraction from wrapping; "abc" at width 8 gets 5 spaces.
void append_padded(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// "-o FILE, --output=FILE", as a flag is written.
std::string flag_forms(const FlagRow& row) {
  std::string out;
  // Only a required value is shown, after a space in the short form and after '=' in the long one.
  // Either name may be null, and the comma appears only when both are there.
  bool with_value = row.value == FlagValue::REQUIRED;
  if (row.short_name) {
    out += row.short_name;
    if (with_value) out += std::string(" ") + row.value_name;
  }
  if (row.long_name) {
    if (!out.empty()) out += ", ";
    out += row.long_name;
    if (with_value) out += std::string("=") + row.value_name;
  }
  return out;
}

}  // namespace

std::string usage_text() {
  std::string out = USAGE_HEAD;
  for (const FlagRow& row : flag_table) {
    out.append(USAGE_INDENT, ' ');
    std::string forms = flag_forms(row);
    append_padded(out, forms, USAGE_FLAG_WIDTH);
    // A long form runs into the help column: the help goes under it.
    if (forms.size() >= USAGE_FLAG_WIDTH) {
      // A form exactly as wide as the column breaks too, since padding would leave no gap before
      // the help.
      out += '\n';
      out.append(USAGE_INDENT + USAGE_FLAG_WIDTH, ' ');
    }
    out += row.help;
    out += '\n';
  }
  out += OPTIONS_HEAD;
  for (const OptionRow& row : opt_table) {
    out.append(USAGE_INDENT, ' ');
    append_padded(out, row.long_name, USAGE_LONG_NAME_WIDTH);
    append_padded(out, row.short_name, USAGE_SHORT_NAME_WIDTH);
    append_padded(out, option_default(row), USAGE_DEFAULT_WIDTH);
    std::string_view help = row.help;
    // Each pass copies one line with its line feed, indents the next and drops what was copied.
    // For "ab\ncd" it copies "ab\n" and leaves "cd" for the append after the loop. The lines align
    // only while USAGE_HELP_COLUMN equals the indent plus the three column widths.
    for (size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1)) {
      out += help.substr(0, end + 1);
      out.append(USAGE_HELP_COLUMN, ' ');
    }
    out += help;
    out += '\n';
  }
  return out + USAGE_TAIL;
}

}  // namespace mxp
