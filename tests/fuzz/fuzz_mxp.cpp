// Runs the whole preprocessor on one fuzzer input, in a private directory.
//
// Input: an optional first line "#opts WORD WORD ..." of option words, then
// the main source; "\n#file\n" separates the include files A.INC, B.INC,
// C.INC and D.INC that follow it. The include files are also placed in the
// directory named by INCLUDE, so both include forms find them.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_mxp.h"
#include "platform/console.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view OPTS_PREFIX = "#opts ";
constexpr std::string_view FILE_SEPARATOR = "\n#file\n";
constexpr const char* INCLUDE_NAMES[] = {"A.INC", "B.INC", "C.INC", "D.INC"};
constexpr mxp::RunLimits LIMITS = {1 << 20, 200000};

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Option words that would send the expansion elsewhere are left out.
bool redirects_output(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word.rfind("NO", 0) == 0) word.erase(0, 2);
  return word.rfind("MF", 0) == 0 || word.rfind("MACFILE", 0) == 0;
}

fs::path private_dir() {
  static fs::path dir = [] {
    char templ[] = "/tmp/mxp_fuzz_XXXXXX";
    char* made = ::mkdtemp(templ);
    if (!made) std::abort();
    fs::create_directories(fs::path(made) / "inc");
    fs::current_path(made);
    return fs::path(made);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::path dir = private_dir();
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> args = {"S.ASM"};
  if (input.substr(0, OPTS_PREFIX.size()) == OPTS_PREFIX) {
    size_t eol = input.find('\n');
    std::string_view words = input.substr(
        OPTS_PREFIX.size(), eol == std::string_view::npos ? std::string_view::npos : eol - OPTS_PREFIX.size());
    size_t start = 0;
    while (start < words.size()) {
      size_t end = words.find(' ', start);
      if (end == std::string_view::npos) end = words.size();
      std::string word(words.substr(start, end - start));
      if (!word.empty() && !redirects_output(word)) args.push_back(word);
      start = end + 1;
    }
    input = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
  }

  std::vector<std::string_view> parts;
  for (;;) {
    size_t sep = input.find(FILE_SEPARATOR);
    if (sep == std::string_view::npos || parts.size() == std::size(INCLUDE_NAMES)) break;
    parts.push_back(input.substr(0, sep));
    input = input.substr(sep + FILE_SEPARATOR.size());
  }
  parts.push_back(input);

  fs::remove(dir / "S.mxp");
  write_file(dir / "S.ASM", parts[0]);
  for (size_t i = 0; i < std::size(INCLUDE_NAMES); ++i) {
    std::string_view bytes = i + 1 < parts.size() ? parts[i + 1] : std::string_view();
    write_file(dir / INCLUDE_NAMES[i], bytes);
    write_file(dir / "inc" / INCLUDE_NAMES[i], bytes);
  }

  mxp::StringConsole console;
  int status = mxp::run_mxp(args, "inc/", console, LIMITS);
  if (status != 0 && status != 1) std::abort();
  if (status == 0 && !fs::exists(dir / "S.mxp")) std::abort();
  return 0;
}
