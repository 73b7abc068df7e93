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

std::string definition_request(Context& cx, const json& params) {
  return dump(
      answer_at(cx, params, definition, [&](const Cursor&, const Location& l) { return location_json(cx, l); }));
}

std::string references_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  if (!c) return "null";
  bool with_declaration = params.value("context", json::object()).value("includeDeclaration", true);
  return dump(array_of(references(cx, *c, with_declaration), [&](const Location& l) { return location_json(cx, l); }));
}

std::string highlight_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  if (!c) return "null";
  return dump(array_of(document_highlight(cx, *c), [&](const Highlight& h) { return highlight_json(cx, *c, h); }));
}

std::string hover_request(Context& cx, const json& params) {
  return dump(answer_at(cx, params, hover, [&](const Cursor& c, const Hover& h) { return hover_json(cx, c, h); }));
}

std::string completion_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  if (!c) return "[]";
  CompletionList list = completion(cx, *c);
  return dump({{"isIncomplete", list.incomplete}, {"items", array_of(list.items, [&](const CompletionItem& item) {
                                                     return completion_json(cx, *c, item);
                                                   })}});
}

std::string signature_help_request(Context& cx, const json& params) {
  return dump(answer_at(cx, params, signature_help,
                        [&](const Cursor&, const SignatureHelp& s) { return signature_help_json(cx, s); }));
}

std::string document_symbol_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params, false);
  if (!c) return "null";
  return document_symbols_text(cx, *c, document_symbols(cx, *c));
}

std::string workspace_symbol_request(Context& cx, const json& params) {
  return dump(array_of(workspace_symbols(cx, params.value("query", "")),
                       [&](const WorkspaceSymbol& s) { return workspace_symbol_json(cx, s); }));
}

std::string folding_range_request(Context& cx, const json& params) {
  auto c = cursor_of(cx, params, false);
  if (!c) return "null";
  return folding_ranges_text(folding_ranges(cx, *c));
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
