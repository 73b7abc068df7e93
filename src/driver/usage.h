// The usage text of --help.
#pragma once

#include <cstddef>
#include <string>

namespace mxp {

// An option's line: the long name, the short name and the default, each
// padded to its column, then the help text.
constexpr size_t USAGE_INDENT = 2;
constexpr size_t USAGE_LONG_NAME_WIDTH = 15;
constexpr size_t USAGE_SHORT_NAME_WIDTH = 5;
constexpr size_t USAGE_DEFAULT_WIDTH = 7;
constexpr size_t USAGE_HELP_COLUMN =
    USAGE_INDENT + USAGE_LONG_NAME_WIDTH + USAGE_SHORT_NAME_WIDTH + USAGE_DEFAULT_WIDTH;

// The whole text, with a line for every row of opt_table.
std::string usage_text();

}  // namespace mxp
