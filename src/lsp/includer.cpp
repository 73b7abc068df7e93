/*
 * Looks for a source that includes a given file, in two stages. The first walks the tree under the
 * root and collects paths by extension; the second sorts them and reads one after another until an
 * %INCLUDE line names the file. Limits on both stages bound the work, so nullopt can also mean
 * that a limit was reached first.
 */
#include "lsp/includer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "input/lexemes.h"
#include "lsp/statement.h"
#include "platform/letter_case.h"

namespace mxp::lsp {
namespace {

namespace fs = std::filesystem;

// The extensions of sources, as the server watches them.
constexpr const char* SOURCE_EXTENSIONS[] = {".ASM", ".MXP", ".INC", ".MAC"};

bool is_source(const fs::path& p) {
  std::string ext = upper(p.extension().string());
  return std::find(std::begin(SOURCE_EXTENSIONS), std::end(SOURCE_EXTENSIONS), ext) != std::end(SOURCE_EXTENSIONS);
}

// The name an %INCLUDE line's operand gives, without its directories.
std::string_view included_name(std::string_view line, size_t operand) {
  // A quoted name runs to the same quote, a bracketed one to '>', a bare one to a blank or ';'.
  // Without its closing mark the name takes the rest of the line. The operand 'lib\mac.inc' gives
  // mac.inc.
  size_t begin = line.find_first_not_of(" \t", operand);
  if (begin == std::string_view::npos) return {};
  char open = line[begin];
  uint8_t cls = char_class[static_cast<uint8_t>(open)];
  bool quoted = cls == CC_SQUOTE || cls == CC_DQUOTE;
  if (quoted || open == '<') ++begin;
  size_t end = open == '<' ? line.find('>', begin)
               : quoted    ? line.find(open, begin)
                           : line.find_first_of(" \t;", begin);
  std::string_view path = line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A plain search for the name picks the few lines worth splitting into fields. Offsets found in
// the upper-case copy are used in the original text, so upper() must keep the length.
bool includes(const std::string& text, const std::string& name) {
  std::string upper_text = upper(text);
  std::string upper_name = upper(name);
  for (size_t at = upper_text.find(upper_name); at != std::string::npos; at = upper_text.find(upper_name, at + 1)) {
    size_t begin = text.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = text.find('\n', at);
    std::string_view line = std::string_view(text).substr(begin, end == std::string::npos ? end : end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineFields f = line_fields(line);
    // A hit alone proves little: the name may stand in a comment or inside a longer one, as
    // mac.inc in xmac.inc.
    if (operation_token(f) == TOK_INCLUDE && same_letters(included_name(line, f.operand_column), name)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> find_includer(const std::string& root, const std::string& file) {
  if (root.empty()) return std::nullopt;
  std::vector<fs::path> sources;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  size_t entries = 0;
  for (; !ec && it != end && sources.size() < INCLUDER_FILES_MAX && entries < INCLUDER_ENTRIES_MAX;
       it.increment(ec), ++entries) {
    // Entries directly in the root have depth 0. Names with a leading dot are passed over, and
    // their directories are not entered.
    if (it.depth() >= INCLUDER_DEPTH_MAX || it->path().filename().string().starts_with(".")) {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && is_source(it->path())) sources.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the choice among the collected paths repeatable.
  std::sort(sources.begin(), sources.end());
  std::string name = fs::path(file).filename().string();
  uint64_t read = 0;
  for (const fs::path& p : sources) {
    uint64_t size = fs::file_size(p, ec);
    if (p == fs::path(file) || ec || size > INCLUDER_BYTES_MAX) continue;
    // The size is counted before the read, and a file that would pass the total ends the search.
    // Sixteen files of exactly 1 MiB are still read; one more byte is too much.
    if ((read += size) > INCLUDER_READ_MAX) break;
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (includes(s.str(), name)) return p.string();
  }
  return std::nullopt;
}

}  // namespace mxp::lsp
