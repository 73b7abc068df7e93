// A source in the workspace that includes a file: an include file opened
// before its source is run as part of it. The search is bounded (files,
// depth, size) so that opening a file in a large tree stays cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mxp::lsp {

constexpr size_t INCLUDER_FILES_MAX = 500;        // source files looked at
constexpr size_t INCLUDER_ENTRIES_MAX = 5000;     // directory entries walked
constexpr int INCLUDER_DEPTH_MAX = 4;             // directories below the root
constexpr uint64_t INCLUDER_BYTES_MAX = 1 << 20;  // a larger file is passed over
constexpr uint64_t INCLUDER_READ_MAX = 16 << 20;  // bytes read in all

// The first source under root (in path order) with an %INCLUDE whose
// file's name is `file`'s (without regard to case); nullopt when none.
std::optional<std::string> find_includer(const std::string& root, const std::string& file);

}  // namespace mxp::lsp
