// Document symbols (macros with their formal and local names, symbols,
// labels), workspace symbols, and folding ranges of blocks.
#include <algorithm>
#include <set>

#include "input/lexemes.h"
#include "lsp/features.h"
#include "lsp/target.h"

namespace mxp::lsp {
namespace {

// A workspace symbol query answers at most this many.
constexpr size_t WORKSPACE_SYMBOLS_MAX = 1000;

enum class Block { NONE, MACRO, IF, REPT, FOR, SWITCH };

// The block a directive opens, by its row.
Block opens(const Directive& d) {
  if (d.flags & STMT_IF) return Block::IF;
  if (d.token == TOK_SWITCH) return Block::SWITCH;
  if (!(d.flags & STMT_OPENS_BODY)) return Block::NONE;
  return d.token == TOK_MACRO ? Block::MACRO : d.token == TOK_REPT ? Block::REPT : Block::FOR;
}

Block closes(const Directive& d) {
  if (d.token == TOK_ENDIF) return Block::IF;
  if (d.token == TOK_ENDSW) return Block::SWITCH;
  if (!(d.flags & STMT_CLOSES_BODY)) return Block::NONE;
  return d.token == TOK_ENDM ? Block::MACRO : d.token == TOK_ENDREPT ? Block::REPT : Block::FOR;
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
    const Directive* d = line_fields(doc.line(n)).directive;
    if (!d) continue;
    if (Block b = opens(*d); b != Block::NONE) {
      open.push_back({b, n, n});
    } else if (Block e = closes(*d); e != Block::NONE) {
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

// The query's letters in the name in order, without regard to case
// ("PRT" matches PRINT).
bool fuzzy_match(std::string_view name, std::string_view query) {
  size_t i = 0;
  for (char ch : name)
    if (i < query.size() && ch == query[i]) ++i;
  return i == query.size();
}

}  // namespace

std::vector<DocumentSymbol> document_symbols(Context&, const Cursor& c) {
  const TextDocument& doc = *c.doc;
  std::vector<DocumentSymbol> out;
  // The macro body each line is in, if any.
  std::vector<Span> spans = blocks(doc);
  std::vector<const Span*> body(doc.line_count(), nullptr);
  for (const Span& s : spans)
    if (s.block == Block::MACRO)
      for (uint32_t n = s.first; n <= s.last; ++n)
        if (!body[n]) body[n] = &s;
  for (uint32_t n = 0; n < doc.line_count(); ++n) {
    std::string_view text = doc.line(n);
    if (text.empty() || char_class[static_cast<uint8_t>(text[0])] != CC_IDENT) continue;
    LineFields f = line_fields(text);
    if (!f.label) continue;
    std::string name(f.label_word.text);
    uint16_t token = operation_token(f);
    if (token == TOK_MACRO) {
      uint32_t last = body[n] && body[n]->first == n ? body[n]->last : n;
      DocumentSymbol m =
          symbol(name, SymbolKind::FUNCTION, n, last, 0, f.label_word.end, std::string(text.substr(f.op_column)));
      for (const Word& w : names_from(text, f.operand_column))
        m.children.push_back(symbol(std::string(w.text), SymbolKind::TYPE_PARAMETER, n, n, w.begin, w.end, "formal"));
      for (uint32_t k = n + 1; k <= last; ++k) {
        LineFields lf = line_fields(doc.line(k));
        if (operation_token(lf) != TOK_LOCAL) continue;
        for (const Word& w : names_from(doc.line(k), lf.operand_column))
          m.children.push_back(symbol(std::string(w.text), SymbolKind::VARIABLE, k, k, w.begin, w.end, "local"));
      }
      out.push_back(std::move(m));
      continue;
    }
    if (body[n]) continue;  // labels of a body belong to its expansions
    bool definition = token == TOK_EQU || token == TOK_TEQ;
    SymbolKind kind = token == TOK_EQU   ? SymbolKind::CONSTANT
                      : token == TOK_TEQ ? SymbolKind::VARIABLE
                                         : SymbolKind::KEY;
    std::string_view detail = definition ? text.substr(f.op_column) : std::string_view("label");
    if (size_t semi = detail.find(';'); semi != std::string_view::npos) detail = detail.substr(0, semi);
    while (!detail.empty() && (detail.back() == ' ' || detail.back() == '\t')) detail.remove_suffix(1);
    out.push_back(symbol(std::move(name), kind, n, n, 0, f.label_word.end, std::string(detail)));
  }
  return out;
}


std::vector<WorkspaceSymbol> workspace_symbols(Context& cx, std::string_view query_text) {
  std::string query = name_key(query_text);
  std::vector<WorkspaceSymbol> out;
  std::set<std::pair<std::string, std::string>> seen;  // name, place
  auto add = [&](const std::string& name, SymbolKind kind, const Place& at) {
    if (out.size() >= WORKSPACE_SYMBOLS_MAX || !fuzzy_match(name, query)) return;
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
      if (!s.source.file.empty()) add(s.name, s.teq ? SymbolKind::VARIABLE : SymbolKind::CONSTANT, s.source);
    for (const ObservedLabel& l : run->analysis().labels) add(l.name, SymbolKind::KEY, l.at);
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
