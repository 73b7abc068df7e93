// Document symbols (macros with their formal and local names, symbols,
// labels), workspace symbols, and folding ranges of blocks.
#include <algorithm>
#include <set>

#include "lsp/features.h"
#include "lsp/target.h"

namespace mxp::lsp {
namespace {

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

DocumentSymbol symbol(std::string name, SymbolKind kind, uint32_t line, uint32_t last, size_t begin, size_t end,
                      std::string detail) {
  return {std::move(name), std::move(detail), kind, {{line, 0}, {last, LINE_END}}, on_line(line, begin, end), {}};
}

}  // namespace

std::vector<DocumentSymbol> document_symbols(Context&, const Cursor& c) {
  const TextDocument& doc = *c.doc;
  std::vector<DocumentSymbol> out;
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
      DocumentSymbol m =
          symbol(name, SymbolKind::FUNCTION, n, last, 0, f.label_word.end, std::string(text.substr(f.op_column)));
      for (const Word& w : list_words(text, f.operand_column))
        m.children.push_back(symbol(std::string(w.text), SymbolKind::TYPE_PARAMETER, n, n, w.begin, w.end, "formal"));
      for (uint32_t k = n + 1; k <= last; ++k) {
        LineFields lf = line_fields(doc.line(k));
        std::string_view ld = directive_of(lf);
        if (ld != "LOCAL" && ld != "GENSYM") continue;
        for (const Word& w : list_words(doc.line(k), lf.operand_column))
          m.children.push_back(symbol(std::string(w.text), SymbolKind::VARIABLE, k, k, w.begin, w.end, "local"));
      }
      out.push_back(std::move(m));
      continue;
    }
    if (body) continue;  // labels of a body belong to its expansions
    std::string op = f.operation && !f.op.percent ? name_key(f.op.text) : "";
    SymbolKind kind = op == "EQU" ? SymbolKind::CONSTANT : op == "TEQ" ? SymbolKind::VARIABLE : SymbolKind::KEY;
    std::string detail = op == "EQU" || op == "TEQ" ? std::string(text.substr(f.op_column)) : "label";
    if (size_t semi = detail.find(';'); semi != std::string::npos) detail.erase(semi);
    while (!detail.empty() && (detail.back() == ' ' || detail.back() == '\t')) detail.pop_back();
    out.push_back(symbol(std::move(name), kind, n, n, 0, f.label_word.end, std::move(detail)));
  }
  return out;
}

std::vector<WorkspaceSymbol> workspace_symbols(Context& cx, std::string_view query_text) {
  std::string query = name_key(query_text);
  std::vector<WorkspaceSymbol> out;
  std::set<std::pair<std::string, std::string>> seen;  // name, place
  auto add = [&](const std::string& name, SymbolKind kind, const Place& at) {
    if (out.size() >= WORKSPACE_SYMBOLS_MAX || name.find(query) == std::string::npos) return;
    if (!seen.insert({name, at.file + ":" + std::to_string(at.line)}).second) return;
    const TextDocument* doc = cx.ws.text_of(at.file);
    size_t end =
        doc && at.line && at.line <= doc->line_count() ? line_fields(doc->line(at.line - 1)).label_word.end : 0;
    out.push_back({name, kind, {at.file, on_line(at.line > 0 ? at.line - 1 : 0, 0, end)}});
  };
  for (const auto& run : cx.ws.runs()) {
    for (const ObservedMacro& m : run->analysis().macros)
      if (!m.in_expansion) add(m.name, SymbolKind::FUNCTION, m.header);
    for (const ObservedSymbol& s : run->analysis().symbols)
      if (!s.at.file.empty()) add(s.name, s.teq ? SymbolKind::VARIABLE : SymbolKind::CONSTANT, s.at);
  }
  return out;
}

std::vector<FoldingRange> folding_ranges(Context&, const Cursor& c) {
  std::vector<FoldingRange> out;
  for (const Span& s : blocks(*c.doc))
    if (s.last > s.first + 1) out.push_back({s.first, s.last - 1});
  std::sort(out.begin(), out.end(), [](const FoldingRange& a, const FoldingRange& b) { return a.first < b.first; });
  return out;
}

}  // namespace mxp::lsp
