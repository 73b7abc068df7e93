/*
 * Turns option words such as MACFILE=X or NOQUIET into settings of the run, driven by a
 * compile-time table whose rows point at the Options member they set. parse_option stores a value
 * as soon as a word matches, so a later word for the same option replaces an earlier one. Choice
 * values are stored unchecked, and check_option_choices compares them with their lists, so it has
 * to run after the words are parsed. DEFINE also creates its symbol at once, through
 * define_option_symbol. make_mxp_name fills the gaps of a partly given path from a base name and a
 * default extension.
 */
#include "driver/options.h"

#include <array>

#include "diagnostics/error.h"
#include "driver/usage.h"
#include "input/lexemes.h"
#include "output/target.h"
#include "platform/letter_case.h"
#include "platform/paths.h"
#include "state/run.h"

namespace mxp {
namespace {

bool is_blank(char c) { return c == ' '; }

constexpr OptionRow switch_option(const char* long_name, const char* short_name, uint16_t Options::*flag,
                                  const char* help) {
  return {long_name, short_name, OptionKind::SWITCH, flag, nullptr, {}, 0, help};
}

constexpr OptionRow text_option(const char* long_name, const char* short_name, std::string Options::*text,
                                const char* help) {
  return {long_name, short_name, OptionKind::TEXT, nullptr, text, {}, 0, help};
}

constexpr OptionRow choice_option(const char* long_name, const char* short_name, std::string Options::*text,
                                  std::span<const std::string_view> choices, uint16_t bad_choice, const char* help) {
  return {long_name, short_name, OptionKind::CHOICE, nullptr, text, choices, bad_choice, help};
}

}  // namespace

constexpr std::array<OptionRow, OPTION_COUNT> opt_table = {{
    switch_option("QUIET", "QU", &Options::quiet, "no file-name lines and no closing line end"),
    switch_option("ASMDIRS", "ADS", &Options::asmdirs, "write \\tlistoff and \\tliston around expansions"),
    switch_option("VERBOSE", "VB", &Options::verbose, "banner, progress notice, one dot per ten lines"),
    text_option("MACFILE", "MF", &Options::macfile, "name or directory of the expansion file (NUL, CON)"),
    switch_option("SHOWCOMMENTS", "SC", &Options::showcomments, "keep comments and statements inside expansions"),
    text_option("DEFINE", "DF", &Options::define, "define a symbol: DF=NAME or DF(NAME,value)"),
    switch_option("EXPANDCOMMENTS", "EC", &Options::expandcomments, "replace parameters in comments of bodies"),
    text_option("DEPFILE", "DP", &Options::depfile, "write a make rule of the files read to this file"),
    switch_option("STRICT", "ST", &Options::strict, "exit with status 2 when errors were reported"),
    choice_option("TARGET", "TG", &Options::target, target_names, E_UNKNOWN_TARGET,
                  "write the expansion for NASM or YASM: line markers,\n"
                  "diagnostics as %error and %warning, END commented"),
}};

namespace {

// Strictly less: a name exactly as long as the width is refused.
constexpr bool shorter_than(const char* s, size_t width) {
  size_t n = 0;
  while (s[n]) ++n;
  return n < width;
}

constexpr bool mentions(std::string_view text, std::string_view word) { return text.find(word) != text.npos; }

// parse_option follows flag for a switch and text for every other kind without a null check, so a
// row with the wrong pointer must not compile.
constexpr bool rows_are_whole() {
  for (const OptionRow& row : opt_table) {
    bool is_switch = row.kind == OptionKind::SWITCH;
    if (is_switch != (row.flag != nullptr) || is_switch == (row.text != nullptr)) return false;
    if ((row.kind == OptionKind::CHOICE) != !row.choices.empty()) return false;
    if (row.kind == OptionKind::CHOICE && row.bad_choice == 0) return false;
    for (std::string_view choice : row.choices)
      if (!mentions(row.help, choice)) return false;
  }
  return true;
}

constexpr bool names_fit_the_usage_columns() {
  for (const OptionRow& row : opt_table)
    if (!shorter_than(row.long_name, USAGE_LONG_NAME_WIDTH) || !shorter_than(row.short_name, USAGE_SHORT_NAME_WIDTH))
      return false;
  return true;
}

static_assert(rows_are_whole(),
              "a switch has a flag; a text a text; a choice its choices, its error and a help naming them");
static_assert(names_fit_the_usage_columns());

}  // namespace

const OptionRow* parse_option(Run& run, std::string_view word) {
  uint16_t on = 1;
  // The prefix is cut before the lookup, so an option whose own name began with NO could never
  // match. Only switches use the result: NOMACFILE=X still sets the name to X.
  if (word.size() >= 2 && (word[0] == 'N' || word[0] == 'n') && (word[1] == 'O' || word[1] == 'o')) {
    word.remove_prefix(2);
    on = 0;
  }
  size_t name_end = 0;
  while (name_end < word.size() && word[name_end] != '=' && word[name_end] != '(' && !is_blank(word[name_end]))
    ++name_end;
  std::string name = upper(word.substr(0, name_end));
  std::string value;
  // Starts one past the delimiter and stops at the first ')' or space: DF(X,5) gives "X,5". A word
  // without a delimiter leaves the value empty.
  for (size_t i = name_end + 1; i < word.size() && word[i] != ')' && !is_blank(word[i]); ++i) value += word[i];

  for (const OptionRow& row : opt_table) {
    if (name != row.long_name && name != row.short_name) continue;
    if (row.kind == OptionKind::SWITCH) {
      run.opt.*row.flag = on;
    } else {
      run.opt.*row.text = value;
      // The symbol is defined right here, so several DEFINE words each take effect although the
      // option text keeps only the last.
      if (row.text == &Options::define) {
        run.opt.define = upper(run.opt.define);
        define_option_symbol(run, run.opt.define, word);
      }
    }
    return &row;
  }
  return nullptr;
}

void check_option_choices(Run& run) {
  for (const OptionRow& row : opt_table) {
    if (row.kind != OptionKind::CHOICE) continue;
    const std::string& value = run.opt.*row.text;
    // Empty counts as not chosen, so TARGET= passes.
    if (value.empty()) continue;
    // Only the value is upper-cased, so the choices in the table must be in upper case to match.
    // The error shows the value as it was typed.
    std::string chosen = upper(value);
    bool known = false;
    for (std::string_view choice : row.choices) known = known || chosen == choice;
    if (!known) fatal_err(run, row.bad_choice | ERR_TEXT, value.c_str());
  }
}

std::string option_default(const OptionRow& row) {
  const Options defaults;
  if (row.kind == OptionKind::SWITCH) return defaults.*row.flag ? "on" : "off";
  const std::string& text = defaults.*row.text;
  return text.empty() ? "empty" : text;
}

void define_option_symbol(Run& run, const std::string& text, std::string_view given) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
  // A value that does not start with a name defines nothing.
  if (!has_flag(*p, CF_IDENT)) return;
  // copy_ident leaves the name in the scanner's token buffer; it is copied out before scan_number
  // works on the same run.
  p = copy_ident(run, p);
  std::string name = run.scan.tok_text;
  uint16_t value = 1;
  if (*p == ',') {
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    // Whatever follows is read as the number scanner reads a number, so
    // "FFH" is 255 and "FF" draws 2002; nothing at all is 0.
    value = scan_number(run, p);
  }
  sym_entry* sym = run.names.find_sym(name.c_str());
  // An existing symbol is reused: X,1 followed by X,5 leaves X at 5.
  if (!sym) sym = run.names.add_sym(name.c_str());
  sym->value = value;
  sym->flags = SYM_EQU;
  if (run.observer) run.observer->option_symbol(name, value, given);
}

// With base PROG and extension .MAC, an empty spec gives PROG.MAC and OUT gives OUT.MAC, unless
// OUT is a directory, which then receives PROG.MAC.
std::string make_mxp_name(std::string_view base, std::string_view default_ext, std::string_view spec) {
  PathParts out{"", "", std::string(base), std::string(default_ext)};
  PathParts s = split_path(spec);
  if (!s.drive.empty()) out.drive = s.drive;
  if (!s.dir.empty()) out.dir = s.dir;
  // A device name is returned alone, without drive, directory or extension.
  if (std::string device = device_name(s.name); !device.empty()) return device;
  if (!s.name.empty() && is_directory(spec)) {
    // split_path has cut the directory's last part into name and extension, so both are put back
    // together; the base name and default extension stay.
    out.dir += s.name + s.ext;
  } else if (!s.name.empty()) {
    out.name = s.name;
    if (!s.ext.empty()) out.ext = s.ext;
  } else if (!s.ext.empty()) {
    out.ext = s.ext;
  }
  return join_path(out);
}

}  // namespace mxp
