// The one layer between the features and the protocol's JSON. From the
// protocol: a request's document and position, its numbers checked before
// they are narrowed. To the protocol: the features' plain answers, with
// byte columns turned into the client's position encoding and paths into
// the URIs the client knows the files by.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/features.h"

namespace mxp::lsp {

using nlohmann::json;

// --- From the protocol.

// A uinteger of the protocol; nullopt when it is negative, not whole, or
// over 32 bits (no document has such a line or column). A value that is no
// number is bad params: it throws json::type_error.
std::optional<uint32_t> uinteger_of(const json& j);
std::optional<Position> position_of(const json& j);
std::optional<Range> range_of(const json& j);
// The document and position of a request's params; nullopt when the
// document is not open or the position is outside it.
std::optional<Cursor> cursor_of(Context& cx, const json& params, bool with_position = true);

// --- To the protocol.

// A range in a document's text; a line the text does not hold keeps its
// columns as bytes.
Range range_of(const TextDocument* doc, const ByteRange& r, Encoding enc);
json range_json(const TextDocument* doc, const ByteRange& r, Encoding enc);
json range_json(Context& cx, const std::string& path, const ByteRange& r);
json location_json(Context& cx, const Location& l);
json diagnostic_json(Context& cx, const TextDocument* doc, const Diagnostic& d);
json hover_json(Context& cx, const Cursor& c, const Hover& h);
json completion_json(Context& cx, const Cursor& c, const CompletionItem& item);
json signature_help_json(Context& cx, const SignatureHelp& s);
// Long answers, written as JSON text.
std::string document_symbols_text(Context& cx, const Cursor& c, const std::vector<DocumentSymbol>& symbols);
std::string folding_ranges_text(const std::vector<FoldingRange>& ranges);
json workspace_symbol_json(Context& cx, const WorkspaceSymbol& s);
json highlight_json(Context& cx, const Cursor& c, const Highlight& h);

// A body as JSON text; bytes that are no UTF-8 become U+FFFD.
std::string dump(const json& j);

}  // namespace mxp::lsp
