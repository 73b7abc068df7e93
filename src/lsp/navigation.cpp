// Go to definition, references and document highlight.
#include "lsp/features.h"
#include "lsp/target.h"

namespace mxp::lsp {
namespace {

// The word of a line that is `key`, from column on; npos when none.
size_t find_name(std::string_view line, const std::string& key, size_t from = 0) {
  for (const Word& w : names_on(line))
    if (w.begin >= from && name_key(w.text) == key) return w.begin;
  return std::string::npos;
}

// The name on a file's line (1-based) from a column on; its line's start
// when the name is not there.
Location name_location(Context& cx, const std::string& path, uint32_t line, const std::string& key, size_t from = 0) {
  const TextDocument* doc = cx.ws.text_of(path);
  size_t at = 0, end = 0;
  if (doc && line > 0 && line <= doc->line_count()) {
    std::string_view text = doc->line(line - 1);
    size_t found = find_name(text, key, from);
    if (found != std::string::npos) at = found, end = found + word_at(text, found).text.size();
  }
  return {path, on_line(line > 0 ? line - 1 : 0, at, end)};
}

// Where a formal or local name of a macro is declared: on its header, or
// on the %LOCAL line in its body that names it.
std::optional<Location> declaration(Context& cx, const Target& t) {
  const ObservedMacro& m = *t.macro;
  const TextDocument* doc = cx.ws.text_of(m.header.file);
  if (!doc) return std::nullopt;
  if (t.kind == Target::FORMAL) {
    LineFields f = line_fields(doc->line(m.header.line - 1));
    return name_location(cx, m.header.file, m.header.line, t.key, f.operand_column);
  }
  uint32_t last = m.end_line ? m.end_line : static_cast<uint32_t>(doc->line_count());
  for (uint32_t n = m.header.line + 1; n <= last && n <= doc->line_count(); ++n) {
    LineFields f = line_fields(doc->line(n - 1));
    std::string_view d = directive_of(f);
    if ((d == "LOCAL" || d == "GENSYM") && find_name(doc->line(n - 1), t.key, f.operand_column) != std::string::npos)
      return name_location(cx, m.header.file, n, t.key, f.operand_column);
  }
  return std::nullopt;
}

struct Occurrence {
  Location at;
  bool definition;
};

// Where the target's name stands: across the run's files for a macro or
// symbol, in the macro's lines for a formal or local name.
std::vector<Occurrence> occurrences(Context& cx, const Cursor& c, const Target& t, bool this_file_only) {
  std::vector<Occurrence> out;
  auto scan = [&](const std::string& path, uint32_t first, uint32_t last) {
    const TextDocument* doc = cx.ws.text_of(path);
    if (!doc) return;
    last = std::min<uint32_t>(last, static_cast<uint32_t>(doc->line_count()));
    for (uint32_t n = first; n <= last; ++n) {
      std::string_view text = doc->line(n - 1);
      if (text.empty()) continue;
      LineFields f = line_fields(text);
      for (const Word& w : names_on(text)) {
        if (name_key(w.text) != t.key || (w.percent && f.operation && w.begin == f.op.begin)) continue;
        bool def = w.begin == 0 && f.label && is_definition_line(f);
        if (t.kind == Target::FORMAL && n == t.macro->header.line) def = w.begin >= f.operand_column;
        if (t.kind == Target::LOCAL) {
          std::string_view d = directive_of(f);
          def = d == "LOCAL" || d == "GENSYM";
        }
        out.push_back({{path, on_line(n - 1, w.begin, w.end)}, def});
      }
    }
  };
  if (t.kind == Target::FORMAL || t.kind == Target::LOCAL) {
    const ObservedMacro& m = *t.macro;
    scan(m.header.file, m.header.line, m.end_line ? m.end_line : UINT32_MAX);
  } else if (this_file_only || !c.run) {
    scan(c.path, 1, UINT32_MAX);
  } else {
    for (const std::string& file : c.run->files()) scan(file, 1, UINT32_MAX);
  }
  if (this_file_only) std::erase_if(out, [&](const Occurrence& o) { return o.at.path != c.path; });
  return out;
}

bool has_name(const Target& t) {
  return t.kind == Target::MACRO || t.kind == Target::SYMBOL || t.kind == Target::FORMAL || t.kind == Target::LOCAL;
}

}  // namespace

std::optional<Location> definition(Context& cx, const Cursor& c) {
  Target t = target_at(c);
  switch (t.kind) {
    case Target::INCLUDE:
      if (!t.include) return std::nullopt;
      return Location{t.include->host, on_line(0, 0, 0)};
    case Target::MACRO:
      return name_location(cx, t.macro->header.file, t.macro->header.line, t.key);
    case Target::SYMBOL:
      return name_location(cx, t.symbol->at.file, t.symbol->at.line, t.key);
    case Target::FORMAL:
    case Target::LOCAL:
      return declaration(cx, t);
    default:
      return std::nullopt;
  }
}

std::vector<Location> references(Context& cx, const Cursor& c, bool with_declaration) {
  std::vector<Location> out;
  Target t = target_at(c);
  if (!has_name(t)) return out;
  for (Occurrence& o : occurrences(cx, c, t, false))
    if (with_declaration || !o.definition) out.push_back(std::move(o.at));
  return out;
}

std::vector<Highlight> document_highlight(Context& cx, const Cursor& c) {
  std::vector<Highlight> out;
  Target t = target_at(c);
  if (!has_name(t)) return out;
  for (const Occurrence& o : occurrences(cx, c, t, true))
    out.push_back({o.at.range, o.definition ? HighlightKind::WRITE : HighlightKind::READ});
  return out;
}

}  // namespace mxp::lsp
