// file: URIs and host paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mxp::lsp {

// The host path of a file: URI, percent escapes decoded, made normal
// (file:///c%3A/x/y.asm is c:\x\y.asm on Windows); nullopt for any other
// scheme.
std::optional<std::string> uri_to_path(std::string_view uri);

// The file: URI of an absolute host path.
std::string path_to_uri(std::string_view path);

// An absolute, lexically normal path: a relative one is taken from base.
std::string normal_path(std::string_view path, std::string_view base);

}  // namespace mxp::lsp
