// What every feature handler works with, and the handlers. Each takes the
// request's params and returns its result; a document the server does not
// know, or a position outside it, gives an empty result.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/source_line.h"
#include "lsp/text_document.h"
#include "lsp/workspace.h"

namespace mxp::lsp {

using nlohmann::json;

struct ClientCaps {
  bool markdown = false;          // hover text in markdown
  bool inactive_regions = false;  // takes textDocument/inactiveRegions
  bool unnecessary_tag = false;   // fades diagnostics tagged Unnecessary
};

struct Context {
  Workspace& ws;
  Encoding enc;
  const ClientCaps& caps;
};

// The place a request's textDocument and position name.
struct Cursor {
  std::string path;
  const TextDocument* doc = nullptr;
  const RunModel* run = nullptr;  // may be null
  uint32_t line = 0;              // 0-based
  size_t column = 0;              // bytes
  std::string_view text;          // the line
};
std::optional<Cursor> cursor_of(Context& cx, const json& params, bool with_position = true);

json position_json(const Position& p);
json range_json(const Range& r);
// A range on a file's line (1-based), by byte columns; [from, to) clamped
// to the line; to = npos for its end.
json line_range_json(Context& cx, const std::string& path, uint32_t line, size_t from, size_t to);
json location_json(Context& cx, const std::string& path, uint32_t line, size_t from, size_t to);

// The diagnostics to publish for a file, from the run that answers for it.
json file_diagnostics(Context& cx, const std::string& path);
// The lines of a file the run did not process, as ranges.
json inactive_ranges(Context& cx, const std::string& path);

json definition(Context& cx, const json& params);
json references(Context& cx, const json& params);
json document_highlight(Context& cx, const json& params);
json hover(Context& cx, const json& params);
json completion(Context& cx, const json& params);
json signature_help(Context& cx, const json& params);
json document_symbols(Context& cx, const json& params);
json workspace_symbols(Context& cx, const json& params);
json folding_ranges(Context& cx, const json& params);

}  // namespace mxp::lsp
