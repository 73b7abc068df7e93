/*
 * Converts between file: URIs and host paths, and brings paths to one normal spelling so that they
 * can be compared as strings. It works on the text alone and looks up no file, so links are not
 * followed.
 */
#include "lsp/uri.h"

#include <filesystem>

#include "platform/letter_case.h"

namespace mxp::lsp {
namespace {

namespace fs = std::filesystem;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_with_letters(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && same_letters(s.substr(0, prefix.size()), prefix);
}

bool is_letter(char c) { return upper_letter(c) >= 'A' && upper_letter(c) <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_drive(std::string_view s) { return s.size() >= 2 && is_letter(s[0]) && s[1] == ':'; }

}  // namespace

std::optional<std::string> uri_to_path(std::string_view uri) {
  if (!starts_with_letters(uri, "file:")) return std::nullopt;
  uri.remove_prefix(5);
  // file://host/path: only an empty host (or localhost) names this machine.
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !starts_with_letters(host, "localhost")) return std::nullopt;
    uri.remove_prefix(slash);
  }
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    // Only a bare '?' or '#' ends the path; an escaped %23 is decoded below and stays in it as
    // '#'.
    if (uri[i] == '?' || uri[i] == '#') break;
    // A '%' without two hex digits after it is kept as it stands. %41 gives 4 * 16 + 1 = 65, an
    // 'A'.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 && hex_value(uri[i + 2]) >= 0) {
      path += static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  if (path.empty() || path[0] != '/') return std::nullopt;
#ifdef _WIN32
  // Must come after the decoding, or the drive in /c%3A/x would not be seen.
  if (is_drive(std::string_view(path).substr(1))) path.erase(0, 1);
#endif
  return fs::path(path).lexically_normal().make_preferred().string();
}

std::string path_to_uri(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (is_drive(p)) p = "/" + p;
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char ch : p) {
    // Unsigned, so that a byte above 127 gives no negative index into HEX.
    auto c = static_cast<unsigned char>(ch);
    if (is_letter(ch) || is_digit(ch) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += ch;
    } else {
      uri += '%';
      uri += HEX[c >> 4];
      uri += HEX[c & 15];
    }
  }
  return uri;
}

std::string normal_path(std::string_view path, std::string_view base) {
  fs::path p{std::string(path)};
  // With an empty base a relative path stays relative.
  if (p.is_relative() && !base.empty()) p = fs::path(std::string(base)) / p;
  // Folds "." and ".." by spelling: src/../a.asm under /w becomes /w/a.asm.
  return p.lexically_normal().make_preferred().string();
}

}  // namespace mxp::lsp
