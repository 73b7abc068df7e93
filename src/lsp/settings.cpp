/*
 * Reads one set of settings from JSON and joins two sets into one. A value of the wrong kind adds
 * a line to problems and the reading goes on. include and skipped_hints stay unset while their key
 * is missing, which is how merge_settings tells a setting not given from one given as empty or
 * false.
 */
#include "lsp/settings.h"

#include <nlohmann/json.hpp>

namespace mxp::lsp {

using nlohmann::json;

namespace {

// A lone string counts as a list of one; ["a", 1, "b"] gives a and b and one problem. j must be an
// object.
std::vector<std::string> strings(const json& j, const char* key, std::vector<std::string>& problems) {
  std::vector<std::string> out;
  if (!j.contains(key)) return out;
  const json& v = j[key];
  if (v.is_string()) return {v.get<std::string>()};
  if (!v.is_array()) {
    problems.push_back(std::string("\"") + key + "\" is not a list of strings");
    return out;
  }
  for (const json& item : v) {
    if (item.is_string()) out.push_back(item.get<std::string>());
    else problems.push_back(std::string("\"") + key + "\" holds an item that is no string");
  }
  return out;
}

}  // namespace

Settings settings_from_json(const json& j, std::vector<std::string>& problems) {
  Settings s;
  if (j.is_null()) return s;
  if (!j.is_object()) {
    problems.push_back("the settings are not a JSON object");
    return s;
  }
  s.options = strings(j, "options", problems);
  s.sources = strings(j, "sources", problems);
  if (j.contains("include")) {
    // A list is the INCLUDE value's directories, joined as mxp splits them.
    std::string joined;
    for (const std::string& dir : strings(j, "include", problems)) joined += (joined.empty() ? "" : ";") + dir;
    s.include = joined;
  }
  if (j.contains("skippedHints")) {
    if (j["skippedHints"].is_boolean()) s.skipped_hints = j["skippedHints"].get<bool>();
    else problems.push_back("\"skippedHints\" is not true or false");
  }
  return s;
}

Settings merge_settings(const Settings& project, const Settings& client) {
  Settings s = project;
  s.options.insert(s.options.end(), client.options.begin(), client.options.end());
  // Goes by whether it is set, not by its text: an empty client value also replaces the project's.
  if (client.include) s.include = client.include;
  if (client.skipped_hints) s.skipped_hints = client.skipped_hints;
  s.sources.insert(s.sources.end(), client.sources.begin(), client.sources.end());
  return s;
}

// Keeps the other words in order, since a later word wins over an earlier one.
std::vector<std::string> run_words(const std::vector<std::string>& options) {
  std::vector<std::string> out;
  for (const std::string& w : options)
    if (w != "--help" && w != "-h" && w != "--version" && w != "/?") out.push_back(w);
  return out;
}

}  // namespace mxp::lsp
