#include "lsp/option_origin.h"

#include "lsp/uri.h"

namespace mxp::lsp {
namespace {

bool given_in(const std::vector<std::string>& words, const std::string& option) {
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == option || (i + 1 < words.size() && words[i] + " " + words[i + 1] == option)) return true;
  return false;
}

}  // namespace

OptionOrigin option_origin(Context& cx, const std::string& option) {
  OptionOrigin o;
  // A later word wins in mxp, and the client's words come after the
  // project file's: the client's settings give it when both hold it.
  const std::vector<std::string>& all = cx.ws.settings().options;
  const std::vector<std::string>& project = cx.ws.project_settings().options;
  std::vector<std::string> client(all.begin() + static_cast<std::ptrdiff_t>(std::min(project.size(), all.size())),
                                  all.end());
  if (given_in(client, option) || !given_in(project, option)) return o;
  o.project = true;
  std::string path = normal_path(PROJECT_FILE, cx.ws.root());
  const TextDocument* doc = cx.ws.text_of(path);
  if (!doc) return o;
  // The last word is the one that names the symbol: its JSON string.
  std::string word = option.substr(option.rfind(' ') + 1);
  std::string quoted = "\"" + word + "\"";
  for (uint32_t n = 0; n < doc->line_count(); ++n) {
    size_t at = doc->line(n).find(quoted);
    if (at != std::string_view::npos) {
      o.entry = Location{path, on_line(n, at + 1, at + 1 + word.size())};
      break;
    }
  }
  return o;
}

}  // namespace mxp::lsp
