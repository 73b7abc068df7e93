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

// A flag's line: its forms, padded to their column, then the help text.
constexpr size_t USAGE_FLAG_WIDTH = 27;
constexpr size_t USAGE_LINE_MAX = 80;

// The whole text, with a line for every row of flag_table and opt_table.
std::string usage_text();

}  // namespace mxp
