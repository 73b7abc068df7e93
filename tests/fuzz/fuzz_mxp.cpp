// Runs the whole preprocessor on one fuzzer input, in a private directory,
// twice: with the shortcuts and without them. Both runs must leave the same
// files, print the same console text and return the same status.
//
// Input: an optional first line "#opts WORD WORD ..." of option words, then
// the main source; "\n#file\n" separates the include files A.INC, B.INC,
// C.INC and D.INC that follow it. The include files are also placed in the
// directory named by INCLUDE, so both include forms find them.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/run_mxp.h"
#include "platform/console.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view OPTS_PREFIX = "#opts ";
constexpr std::string_view FILE_SEPARATOR = "\n#file\n";
constexpr const char* INCLUDE_NAMES[] = {"A.INC", "B.INC", "C.INC", "D.INC"};
constexpr const char* INCLUDE_DIR = "inc";
// The line bound keeps loops finite; the shortcuts count lines against it.
constexpr uint64_t MAX_OUTPUT = 1 << 20;
constexpr uint64_t MAX_LINES = 200000;
// What a DEPFILE word that names another directory is turned into.
constexpr const char* SAFE_DEPFILE_WORD = "DP=S.D";

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The option name of a word as mxp reads it: an optional NO, then up to
// '=', '(' or a blank; the value follows.
std::string option_name(std::string_view word, std::string_view& rest) {
  if (word.size() >= 2 && upper(word.substr(0, 2)) == "NO") word.remove_prefix(2);
  size_t end = word.find_first_of("=( ");
  if (end == std::string_view::npos) end = word.size();
  rest = word.substr(end);
  return upper(word.substr(0, end));
}

// Flags that name a file to write, or a directory to read includes from.
constexpr std::string_view PATH_FLAGS[] = {"-o", "--output", "-MF", "--depfile", "-I", "--include-dir"};
// Flags that print a text and read nothing.
constexpr std::string_view TEXT_FLAGS[] = {"--help", "-h", "--version"};

// Keeps every file mxp writes in the private directory: MACFILE words and
// flags that name a path are left out (CON or '-' would write to the
// fuzzer's own output), a DEPFILE word whose value could leave the
// directory is replaced.
bool admit_option(std::string& word) {
  for (std::string_view flag : PATH_FLAGS)
    if (word.rfind(flag, 0) == 0) return false;
  for (std::string_view flag : TEXT_FLAGS)
    if (word == flag) return false;
  std::string_view rest;
  std::string name = option_name(word, rest);
  if (name.rfind("MF", 0) == 0 || name.rfind("MACFILE", 0) == 0) return false;
  if ((name == "DP" || name == "DEPFILE") && rest.find_first_of("/\\") != std::string_view::npos)
    word = SAFE_DEPFILE_WORD;
  return true;
}

struct PrivateDir {
  fs::path path;
  PrivateDir() {
    std::string templ = (fs::temp_directory_path() / "mxp_fuzz_XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    path = templ;
    fs::current_path(path);
  }
  // libFuzzer leaves through exit(), which runs this.
  ~PrivateDir() { remove(); }
  // Before an abort, which runs no destructor.
  void remove() const {
    std::error_code ec;
    fs::current_path(path.parent_path(), ec);
    fs::remove_all(path, ec);
  }
  void clear() const {
    for (const fs::directory_entry& e : fs::directory_iterator(path)) fs::remove_all(e.path());
  }
};

const PrivateDir& private_dir() {
  static PrivateDir dir;
  return dir;
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Input {
  std::vector<std::string> args = {"S.ASM"};
  std::string_view source;
  std::string_view includes[std::size(INCLUDE_NAMES)];
};

Input split_input(std::string_view input) {
  Input in;
  if (input.substr(0, OPTS_PREFIX.size()) == OPTS_PREFIX) {
    size_t eol = input.find('\n');
    std::string_view words = input.substr(
        OPTS_PREFIX.size(), eol == std::string_view::npos ? std::string_view::npos : eol - OPTS_PREFIX.size());
    size_t start = 0;
    while (start < words.size()) {
      size_t end = words.find(' ', start);
      if (end == std::string_view::npos) end = words.size();
      std::string word(words.substr(start, end - start));
      if (!word.empty() && admit_option(word)) in.args.push_back(word);
      start = end + 1;
    }
    input = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
  }
  std::string_view* part = &in.source;
  for (size_t i = 0;; ++i) {
    size_t sep = input.find(FILE_SEPARATOR);
    if (sep == std::string_view::npos || i == std::size(INCLUDE_NAMES)) break;
    *part = input.substr(0, sep);
    part = &in.includes[i];
    input = input.substr(sep + FILE_SEPARATOR.size());
  }
  *part = input;
  return in;
}

// Everything a run leaves behind: the status, the console text and every
// file in the directory (the expansion file, a dependency file, and the
// inputs in case one was written over).
struct Outcome {
  int status = 0;
  std::string out, err;
  std::map<std::string, std::string> files;
};

Outcome run_once(const Input& in, bool fast_paths) {
  const PrivateDir& dir = private_dir();
  dir.clear();
  fs::create_directory(dir.path / INCLUDE_DIR);
  write_file(dir.path / "S.ASM", in.source);
  for (size_t i = 0; i < std::size(INCLUDE_NAMES); ++i) {
    write_file(dir.path / INCLUDE_NAMES[i], in.includes[i]);
    write_file(dir.path / INCLUDE_DIR / INCLUDE_NAMES[i], in.includes[i]);
  }

  mxp::StringConsole console;
  mxp::RunLimits limits;
  limits.max_output = MAX_OUTPUT;
  limits.max_lines = MAX_LINES;
  limits.fast_paths = fast_paths;
  Outcome o;
  o.status = mxp::run_mxp(in.args, "inc/", console, limits).status;
  o.out = std::move(console.stdout_text);
  o.err = std::move(console.stderr_text);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.path))
    if (e.is_regular_file()) o.files[fs::relative(e.path(), dir.path).string()] = read_file(e.path());
  return o;
}

std::string excerpt(const std::string& s, size_t at) {
  size_t from = at < 40 ? 0 : at - 40;
  std::string out;
  for (char c : s.substr(from, 120)) {
    if (c == '\\' || c < ' ' || c > '~') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

void compare(const char* what, const std::string& fast, const std::string& slow, std::ostringstream& report) {
  if (fast == slow) return;
  auto [f, s] = std::mismatch(fast.begin(), fast.end(), slow.begin(), slow.end());
  size_t at = static_cast<size_t>(f - fast.begin());
  report << what << " differs at byte " << at << " (sizes " << fast.size() << " with shortcuts, " << slow.size()
         << " without)\n  with:    " << excerpt(fast, at) << "\n  without: " << excerpt(slow, at) << "\n";
}

std::string file_list(const std::map<std::string, std::string>& files) {
  std::string names;
  for (const auto& [name, bytes] : files) names += name + " ";
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in = split_input(std::string_view(reinterpret_cast<const char*>(data), size));
  Outcome fast = run_once(in, true);
  Outcome slow = run_once(in, false);

  std::ostringstream report;
  // Documented: 0 the end reached, 1 a fatal error, 2 errors under STRICT.
  if (fast.status < 0 || fast.status > 2) report << "undocumented status " << fast.status << "\n";
  // The expansion file is written in full whenever the run reaches its end.
  if (fast.status != 1 && !fast.files.count("S.mxp")) report << "status " << fast.status << " without S.mxp\n";
  if (fast.status != slow.status)
    report << "status " << fast.status << " with shortcuts, " << slow.status << " without\n";
  compare("standard output", fast.out, slow.out, report);
  compare("standard error", fast.err, slow.err, report);
  if (file_list(fast.files) != file_list(slow.files))
    report << "files left: " << file_list(fast.files) << "with shortcuts, " << file_list(slow.files) << "without\n";
  for (const auto& [name, bytes] : fast.files)
    if (auto it = slow.files.find(name); it != slow.files.end()) compare(name.c_str(), bytes, it->second, report);

  if (!report.str().empty()) {
    std::fputs(report.str().c_str(), stderr);
    private_dir().remove();
    std::abort();
  }
  return 0;
}
