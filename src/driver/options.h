// Option words of the command line and the expansion file name.
#pragma once

#include <string>
#include <string_view>

namespace mxp {

struct Run;

// Applies one option word: [NO]name, [NO]name=value or [NO]name(value).
void parse_option(Run& run, std::string_view word);

// Defines the symbol of a DEFINE value: NAME or NAME,number.
void define_option_symbol(Run& run, const std::string& text);

// The expansion path from the source's base name, the default extension and
// the MACFILE value.
std::string make_mxp_name(std::string_view base, std::string_view default_ext, std::string_view spec);

}  // namespace mxp
