// Letters without regard to case, as MS-DOS names and option words are
// compared: ASCII letters only, in the C locale.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace mxp {

inline char upper_letter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

inline std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper_letter(c);
  return out;
}

inline std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

inline bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper_letter(a[i]) != upper_letter(b[i])) return false;
  return true;
}

}  // namespace mxp
