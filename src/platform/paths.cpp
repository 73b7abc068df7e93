#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <array>
#include <cctype>

namespace mxp {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool host_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Finds the entry of dir whose name equals name without regard to case.
std::string match_entry(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (struct dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

PathParts split_path(std::string_view path) {
  PathParts parts;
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

std::string find_host_file(std::string_view dos_path) {
  std::string exact = host_path(dos_path);
  if (exact.empty()) return {};
  if (host_exists(exact)) return exact;
  // Walk the components, taking each as written when it exists and
  // otherwise the directory entry that matches it without regard to case.
  std::string built;
  size_t i = 0;
  if (exact[0] == '/') {
    built = "/";
    i = 1;
  }
  while (i < exact.size()) {
    size_t next = exact.find('/', i);
    if (next == std::string::npos) next = exact.size();
    std::string comp = exact.substr(i, next - i);
    i = next + 1;
    if (comp.empty()) continue;
    std::string candidate = built;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    if (comp != "." && comp != ".." && !host_exists(candidate + comp)) {
      std::string match = match_entry(built, comp);
      if (match.empty()) return {};
      comp = match;
    }
    built = candidate + comp;
  }
  return built;
}

bool file_exists(std::string_view dos_path) { return !find_host_file(dos_path).empty(); }

bool is_directory(std::string_view dos_path) {
  if (dos_path.size() == 2 && dos_path[1] == ':') return true;
  std::string host = find_host_file(dos_path);
  struct stat st;
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string device_name(std::string_view name) {
  static constexpr std::array<std::string_view, 10> devices = {"AUX", "COM1", "COM2", "CON",  "LST",
                                                               "PRN", "LPT1", "LPT2", "LPT3", "NUL"};
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::string_view d : devices)
    if (upper == d) return upper;
  return {};
}

}  // namespace mxp
