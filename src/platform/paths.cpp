// The parts of MS-DOS file names that are plain text work, the same on
// every host: splitting, joining, the host spelling and the device names.
#include "platform/paths.h"

#include <array>

#include "platform/letter_case.h"

namespace mxp {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

PathParts split_path(std::string_view path) {
  PathParts parts;
  // Taken off before separators are sought: "B:PROG.ASM" gives drive "B:", an empty dir and name
  // "PROG".
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t last_sep = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i)
    if (is_separator(path[i])) last_sep = i;
  if (last_sep != std::string_view::npos) {
    parts.dir = std::string(path.substr(0, last_sep + 1));
    path.remove_prefix(last_sep + 1);
  }
  // Only the last component is left here, so the dots of "..\SRC\PROG" make no extension. The last
  // dot decides: "A.B.ASM" gives "A.B" and ".ASM".
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    parts.name = std::string(path);
  } else {
    parts.name = std::string(path.substr(0, dot));
    parts.ext = std::string(path.substr(dot));
  }
  return parts;
}

std::string join_path(const PathParts& parts) {
  std::string out = parts.drive;
  // An empty dir adds no separator: "B:" and "PROG" join to "B:PROG", since "B:\PROG" would mean
  // the root directory.
  if (!parts.dir.empty()) {
    out += parts.dir;
    if (!is_separator(parts.dir.back())) out += '\\';
  }
  out += parts.name;
  if (!parts.ext.empty()) {
    if (parts.ext.front() != '.') out += '.';
    out += parts.ext;
  }
  return out;
}

std::string host_path(std::string_view dos_path) {
  std::string out(dos_path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// The whole name must match: "nul" gives "NUL", but "NUL.TXT" and "SUB\NUL" give an empty string.
// OutputFile::create compares the result with "NUL" and "CON", so it must be in capitals.
std::string device_name(std::string_view name) {
  static constexpr std::array<std::string_view, 10> devices = {"AUX", "COM1", "COM2", "CON",  "LST",
                                                               "PRN", "LPT1", "LPT2", "LPT3", "NUL"};
  std::string capitals = upper(name);
  for (std::string_view d : devices)
    if (capitals == d) return capitals;
  return {};
}

}  // namespace mxp
