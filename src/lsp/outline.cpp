// Document symbols (macros with their formal and local names, symbols,
// labels), workspace symbols, and folding ranges of blocks.
#include <algorithm>

#include "lsp/features.h"
#include "lsp/target.h"

namespace mxp::lsp {
namespace {

enum SymbolKind { FUNCTION = 12, VARIABLE = 13, CONSTANT = 14, KEY = 20, TYPE_PARAMETER = 26 };

// A workspace symbol query answers at most this many.
constexpr size_t WORKSPACE_SYMBOLS_MAX = 1000;

enum class Block { NONE, MACRO, IF, LOOP, SWITCH };

// The block a directive opens or closes.
Block opens(std::string_view d) {
  if (d == "MACRO") return Block::MACRO;
  if (d.substr(0, 2) == "IF") return Block::IF;
  if (d == "REPT" || d == "FOR") return Block::LOOP;
  if (d == "SWITCH") return Block::SWITCH;
  return Block::NONE;
}

Block closes(std::string_view d) {
  if (d == "ENDM") return Block::MACRO;
  if (d == "ENDIF") return Block::IF;
  if (d == "ENDREPT" || d == "ENDFOR") return Block::LOOP;
  if (d == "ENDSW") return Block::SWITCH;
  return Block::NONE;
}

struct Span {
  Block block;
  uint32_t first, last;  // 0-based lines of the opening and closing statements
};

// The blocks of a text by their statements, as written (skipped or not).
// A closing statement closes the innermost open block of its kind.
std::vector<Span> blocks(const TextDocument& doc) {
  std::vector<Span> out, open;
  for (uint32_t n = 0; n < doc.line_count(); ++n) {
    std::string_view d = directive_of(line_fields(doc.line(n)));
    if (d.empty()) continue;
    if (Block b = opens(d); b != Block::NONE) {
      open.push_back({b, n, n});
    } else if (Block e = closes(d); e != Block::NONE) {
      auto it = std::find_if(open.rbegin(), open.rend(), [&](const Span& s) { return s.block == e; });
      if (it == open.rend()) continue;
      Span s = *it;
      s.last = n;
      out.push_back(s);
      open.erase(std::next(it).base(), open.end());
    }
  }
  return out;
}

json symbol(Context& cx, const TextDocument& doc, const std::string& name, int kind, uint32_t line, uint32_t last,
            size_t begin, size_t end, const std::string& detail) {
  Range full{doc.position(line, 0, cx.enc), doc.position(last, doc.line(last).size(), cx.enc)};
  Range sel{doc.position(line, begin, cx.enc), doc.position(line, end, cx.enc)};
  return {{"name", name}, {"detail", detail}, {"kind", kind}, {"range", range_json(full)},
          {"selectionRange", range_json(sel)}};
}

}  // namespace

json document_symbols(Context& cx, const json& params) {
  auto c = cursor_of(cx, params, false);
  if (!c) return nullptr;
  const TextDocument& doc = *c->doc;
  json out = json::array();
  std::vector<Span> macros;
  for (const Span& s : blocks(doc))
    if (s.block == Block::MACRO) macros.push_back(s);
  auto body_of = [&](uint32_t n) -> const Span* {
    for (const Span& s : macros)
      if (n >= s.first && n <= s.last) return &s;
    return nullptr;
  };
  for (uint32_t n = 0; n < doc.line_count(); ++n) {
    std::string_view text = doc.line(n);
    LineFields f = line_fields(text);
    if (!f.label) continue;
    std::string name(f.label_word.text);
    const Span* body = body_of(n);
    std::string_view d = directive_of(f);
    if (d == "MACRO") {
      uint32_t last = body && body->first == n ? body->last : n;
      json m = symbol(cx, doc, name, FUNCTION, n, last, 0, f.label_word.end, std::string(text.substr(f.op_column)));
      json children = json::array();
      for (const Word& w : list_words(text, f.operand_column))
        children.push_back(symbol(cx, doc, std::string(w.text), TYPE_PARAMETER, n, n, w.begin, w.end, "formal"));
      for (uint32_t k = n + 1; k <= last; ++k) {
        LineFields lf = line_fields(doc.line(k));
        std::string_view ld = directive_of(lf);
        if (ld != "LOCAL" && ld != "GENSYM") continue;
        for (const Word& w : list_words(doc.line(k), lf.operand_column))
          children.push_back(symbol(cx, doc, std::string(w.text), VARIABLE, k, k, w.begin, w.end, "local"));
      }
      m["children"] = children;
      out.push_back(m);
      continue;
    }
    if (body) continue;  // labels of a body belong to its expansions
    std::string op = f.operation && !f.op.percent ? name_key(f.op.text) : "";
    int kind = op == "EQU" ? CONSTANT : op == "TEQ" ? VARIABLE : KEY;
    std::string detail = op == "EQU" || op == "TEQ" ? std::string(text.substr(f.op_column)) : "label";
    if (size_t semi = detail.find(';'); semi != std::string::npos) detail.erase(semi);
    while (!detail.empty() && (detail.back() == ' ' || detail.back() == '\t')) detail.pop_back();
    out.push_back(symbol(cx, doc, name, kind, n, n, 0, f.label_word.end, detail));
  }
  return out;
}

json workspace_symbols(Context& cx, const json& params) {
  std::string query = name_key(params.value("query", ""));
  json out = json::array();
  std::set<std::pair<std::string, std::string>> seen;  // name, place
  auto add = [&](const std::string& name, int kind, const Place& at) {
    if (out.size() >= WORKSPACE_SYMBOLS_MAX || name.find(query) == std::string::npos) return;
    if (!seen.insert({name, at.file + ":" + std::to_string(at.line)}).second) return;
    const TextDocument* doc = cx.ws.text_of(at.file);
    size_t end = doc && at.line && at.line <= doc->line_count() ? line_fields(doc->line(at.line - 1)).label_word.end : 0;
    out.push_back({{"name", name}, {"kind", kind}, {"location", location_json(cx, at.file, at.line, 0, end)}});
  };
  for (const auto& run : cx.ws.runs()) {
    for (const ObservedMacro& m : run->analysis().macros)
      if (!m.in_expansion) add(m.name, FUNCTION, m.header);
    for (const ObservedSymbol& s : run->analysis().symbols)
      if (!s.at.file.empty()) add(s.name, s.teq ? VARIABLE : CONSTANT, s.at);
  }
  return out;
}

json folding_ranges(Context& cx, const json& params) {
  auto c = cursor_of(cx, params, false);
  if (!c) return nullptr;
  json out = json::array();
  for (const Span& s : blocks(*c->doc))
    if (s.last > s.first + 1) out.push_back({{"startLine", s.first}, {"endLine", s.last - 1}});
  std::sort(out.begin(), out.end(), [](const json& a, const json& b) { return a["startLine"] < b["startLine"]; });
  return out;
}

}  // namespace mxp::lsp
