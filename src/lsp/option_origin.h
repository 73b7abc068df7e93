// Where an option that defined a symbol was given: the project file (and
// its entry's place there) or the client's settings.
#pragma once

#include <optional>
#include <string>

#include "lsp/features.h"

namespace mxp::lsp {

struct OptionOrigin {
  bool project = false;           // mxp-lsp.json; else the client's settings
  std::optional<Location> entry;  // the option's string in mxp-lsp.json
};

// `option` as the report writes it: one word, or two joined by a blank.
OptionOrigin option_origin(Context& cx, const std::string& option);

}  // namespace mxp::lsp
