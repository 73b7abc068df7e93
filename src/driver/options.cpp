#include "driver/options.h"

#include <array>
#include <cctype>

#include "input/lexemes.h"
#include "platform/paths.h"
#include "state/run.h"

namespace mxp {
namespace {

struct OptionRow {
  const char* long_name;
  const char* short_name;
  uint16_t Options::*flag;     // a switch, or
  std::string Options::*text;  // a text option
};

// Searched in this order; the first row whose long or short name matches wins.
const std::array<OptionRow, 10> opt_table = {{
    {"QUIET", "QU", &Options::quiet, nullptr},
    {"ASMDIRS", "ADS", &Options::asmdirs, nullptr},
    {"VERBOSE", "VB", &Options::verbose, nullptr},
    {"MACFILE", "MF", nullptr, &Options::macfile},
    {"SHOWCOMMENTS", "SC", &Options::showcomments, nullptr},
    {"DEFINE", "DF", nullptr, &Options::define},
    {"EXPANDCOMMENTS", "EC", &Options::expandcomments, nullptr},
    {"DEPFILE", "DP", nullptr, &Options::depfile},
    {"STRICT", "ST", &Options::strict, nullptr},
    {"TARGET", "TG", nullptr, &Options::target},
}};

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool is_blank(char c) { return c == ' '; }

}  // namespace

void parse_option(Run& run, std::string_view word) {
  uint16_t on = 1;
  if (word.size() >= 2 && (word[0] == 'N' || word[0] == 'n') && (word[1] == 'O' || word[1] == 'o')) {
    word.remove_prefix(2);
    on = 0;
  }
  size_t name_end = 0;
  while (name_end < word.size() && word[name_end] != '=' && word[name_end] != '(' && !is_blank(word[name_end]))
    ++name_end;
  std::string name = upper(word.substr(0, name_end));
  std::string value;
  for (size_t i = name_end + 1; i < word.size() && word[i] != ')' && !is_blank(word[i]); ++i) value += word[i];

  for (const OptionRow& row : opt_table) {
    if (name != row.long_name && name != row.short_name) continue;
    if (row.flag) {
      run.opt.*row.flag = on;
    } else {
      run.opt.*row.text = value;
      if (row.text == &Options::define) {
        run.opt.define = upper(run.opt.define);
        define_option_symbol(run, run.opt.define);
      }
    }
    return;
  }
}

void define_option_symbol(Run& run, const std::string& text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
  // A value that does not start with a name defines nothing.
  if (!has_flag(*p, CF_IDENT)) return;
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
  if (!sym) sym = run.names.add_sym(name.c_str());
  sym->value = value;
  sym->flags = SYM_EQU;
}

std::string make_mxp_name(std::string_view base, std::string_view default_ext, std::string_view spec) {
  PathParts out{"", "", std::string(base), std::string(default_ext)};
  PathParts s = split_path(spec);
  if (!s.drive.empty()) out.drive = s.drive;
  if (!s.dir.empty()) out.dir = s.dir;
  if (std::string device = device_name(s.name); !device.empty()) return device;
  if (!s.name.empty() && is_directory(spec)) {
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
