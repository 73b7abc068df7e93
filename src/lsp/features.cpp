/*
 * Translates between the protocol's JSON and the server's own places. Incoming parameters become a
 * Cursor with a byte column, and byte columns become positions in the client's encoding on the way
 * out. Both directions need the line's text, which comes from the workspace.
 */
#include "lsp/features.h"

#include "lsp/uri.h"

namespace mxp::lsp {

// Gives nullopt for a URI without a path, a document that is not open, or a line past its end.
// Without a position, line, column and text keep their defaults.
std::optional<Cursor> cursor_of(Context& cx, const json& params, bool with_position) {
  const json& td = params.at("textDocument");
  auto path = uri_to_path(td.at("uri").get<std::string>());
  if (!path) return std::nullopt;
  Cursor c;
  c.path = *path;
  OpenDocument* open = cx.ws.document(c.path);
  c.doc = open ? &open->doc : nullptr;
  if (!c.doc) return std::nullopt;
  c.run = cx.ws.run_for(c.path);
  if (!with_position) return c;
  const json& pos = params.at("position");
  Position p{pos.at("line").get<uint32_t>(), pos.at("character").get<uint32_t>()};
  if (p.line >= c.doc->line_count()) return std::nullopt;
  c.line = p.line;
  c.text = c.doc->line(p.line);
  c.column = bytes_of(c.text, p.character, cx.enc);
  return c;
}

json position_json(const Position& p) { return {{"line", p.line}, {"character", p.character}}; }

json range_json(const Range& r) { return {{"start", position_json(r.start)}, {"end", position_json(r.end)}}; }

json line_range_json(Context& cx, const std::string& path, uint32_t line, size_t from, size_t to) {
  uint32_t n = line > 0 ? line - 1 : 0;
  const TextDocument* doc = cx.ws.text_of(path);
  if (!doc || n >= doc->line_count()) {
    // A line the text does not hold: columns as bytes.
    uint32_t a = static_cast<uint32_t>(from), b = static_cast<uint32_t>(to == std::string::npos ? from : to);
    return range_json({{n, a}, {n, b}});
  }
  std::string_view text = doc->line(n);
  // Cutting `to` first and `from` against it keeps from <= to <= size: on a line of 10 bytes, 12
  // to npos becomes 10 to 10.
  to = std::min(to, text.size());
  from = std::min(from, to);
  return range_json({doc->position(n, from, cx.enc), doc->position(n, to, cx.enc)});
}

json location_json(Context& cx, const std::string& path, uint32_t line, size_t from, size_t to) {
  return {{"uri", cx.ws.uri_of(path)}, {"range", line_range_json(cx, path, line, from, to)}};
}

}  // namespace mxp::lsp
