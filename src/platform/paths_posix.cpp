// The file-system side of MS-DOS names on a POSIX host, where names are
// case-sensitive and devices are ordinary names.
#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace mxp {
namespace {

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

}  // namespace mxp
