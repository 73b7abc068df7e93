#include "lsp/protocol.h"

#include "lsp/convert.h"

namespace mxp::lsp {
namespace {

template <class T, class Convert>
json array_of(const std::vector<T>& items, Convert convert) {
  json out = json::array();
  for (const T& item : items) out.push_back(convert(item));
  return out;
}

// A feature's answer at the request's position, converted; null where it
// has none.
template <class Feature, class Convert>
json answer_at(Context& cx, const json& params, Feature feature, Convert convert) {
  auto c = cursor_of(cx, params);
  if (!c) return nullptr;
  auto answer = feature(cx, *c);
  return answer ? convert(*c, *answer) : json();
}

json definition_request(Context& cx, const json& params) {
  return answer_at(cx, params, definition, [&](const Cursor&, const Location& l) { return location_json(cx, l); });
}

json references_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  if (!c) return nullptr;
  bool with_declaration = params.value("context", json::object()).value("includeDeclaration", true);
  return array_of(references(cx, *c, with_declaration), [&](const Location& l) { return location_json(cx, l); });
}

json highlight_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  if (!c) return nullptr;
  return array_of(document_highlight(cx, *c), [&](const Highlight& h) { return highlight_json(cx, *c, h); });
}

json hover_request(Context& cx, const json& params) {
  return answer_at(cx, params, hover, [&](const Cursor& c, const Hover& h) { return hover_json(cx, c, h); });
}

json completion_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  if (!c) return json::array();
  CompletionList list = completion(cx, *c);
  return {{"isIncomplete", list.incomplete},
          {"items", array_of(list.items, [&](const CompletionItem& item) { return completion_json(cx, *c, item); })}};
}

json signature_help_request(Context& cx, const json& params) {
  return answer_at(cx, params, signature_help,
                   [&](const Cursor&, const SignatureHelp& s) { return signature_help_json(cx, s); });
}

json document_symbol_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params, false);
  if (!c) return nullptr;
  return array_of(document_symbols(cx, *c), [&](const DocumentSymbol& s) { return document_symbol_json(cx, *c, s); });
}

json workspace_symbol_request(Context& cx, const json& params) {
  return array_of(workspace_symbols(cx, params.value("query", "")),
                  [&](const WorkspaceSymbol& s) { return workspace_symbol_json(cx, s); });
}

json folding_range_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params, false);
  if (!c) return nullptr;
  return array_of(folding_ranges(cx, *c), folding_range_json);
}

constexpr RequestRow REQUESTS[] = {
    {"textDocument/definition", definition_request, "definitionProvider", "true"},
    {"textDocument/references", references_request, "referencesProvider", "true"},
    {"textDocument/documentHighlight", highlight_request, "documentHighlightProvider", "true"},
    {"textDocument/hover", hover_request, "hoverProvider", "true"},
    {"textDocument/completion", completion_request, "completionProvider", R"({"triggerCharacters": ["%"]})"},
    {"textDocument/signatureHelp", signature_help_request, "signatureHelpProvider",
     R"({"triggerCharacters": [" ", ","], "retriggerCharacters": [","]})"},
    {"textDocument/documentSymbol", document_symbol_request, "documentSymbolProvider", "true"},
    {"workspace/symbol", workspace_symbol_request, "workspaceSymbolProvider", "true"},
    {"textDocument/foldingRange", folding_range_request, "foldingRangeProvider", "true"},
};

}  // namespace

std::span<const RequestRow> request_table() { return REQUESTS; }

const RequestRow* find_request(std::string_view method) {
  for (const RequestRow& row : REQUESTS)
    if (row.method == method) return &row;
  return nullptr;
}

}  // namespace mxp::lsp
