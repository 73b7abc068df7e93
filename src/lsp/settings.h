// What a run is given: the words of mxp's command line after the source's
// name, the INCLUDE value and the main sources, from the client (its
// initialization options, then its configuration) and from the project
// file in the workspace root.
//
// Both are JSON objects of the same keys, all optional:
//   "options":  ["TARGET=NASM", "DEFINE=DEBUG,1", "-I", "macros"]
//   "include":  "inc;../lib"   or   ["inc", "../lib"]
//   "sources":  ["main.asm"]
//   "skippedHints": false
// The project file's words come first and the client's after, so that the
// client's win (a later word wins in mxp); the client's INCLUDE replaces
// the project file's; the sources of both are main sources; the client's
// skippedHints replaces the project file's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mxp::lsp {

// The project file's name, in the workspace root.
constexpr const char* PROJECT_FILE = "mxp-lsp.json";

struct Settings {
  std::vector<std::string> options;
  std::optional<std::string> include;
  std::vector<std::string> sources;
  // Skipped lines as hint diagnostics tagged unnecessary, for clients that
  // take no inactive regions (default true). Some clients show every hint
  // as a message: false sends them as inactive regions only.
  std::optional<bool> skipped_hints;

  bool operator==(const Settings&) const = default;
};

// The settings a JSON object gives; what is missing or of the wrong kind is
// left out, and told in `problems`.
Settings settings_from_json(const nlohmann::json& j, std::vector<std::string>& problems);

// The project file's settings after the client's, as explained above.
Settings merge_settings(const Settings& project, const Settings& client);

// Words that would end a run before it reads the source (--help, --version,
// "/?") are dropped: the server always wants the run.
std::vector<std::string> run_words(const std::vector<std::string>& options);

}  // namespace mxp::lsp
