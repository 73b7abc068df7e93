// Go to definition, references and document highlight: from the run's
// account of definitions and uses (macros, symbols, labels); formal and
// local names and %FOR variables from the lines of their macro or block.
#include <algorithm>
#include <set>
#include <tuple>

#include "lsp/features.h"
#include "lsp/option_origin.h"
#include "lsp/target.h"

namespace mxp::lsp {
namespace {

// The name on a file's line (1-based) from a column on; its line's start
// when the name is not there.
Location name_location(Context& cx, const Place& p, const std::string& key, size_t from = 0) {
  const TextDocument* doc = cx.ws.text_of(p.file);
  size_t at = 0, end = 0;
  if (doc && p.line > 0 && p.line <= doc->line_count()) {
    std::string_view text = doc->line(p.line - 1);
    size_t found = find_name(text, key, from);
    if (found != std::string::npos) at = found, end = found + word_at(text, found).text.size();
  }
  return {p.file, on_line(p.line > 0 ? p.line - 1 : 0, at, end)};
}

Location label_location(const ObservedLabel& l) {
  return {l.at.file, on_line(l.at.line - 1, l.column, l.column + l.length)};
}

// Where a formal or local name of a macro is declared: on its header, or
// on the %LOCAL line in its body that names it.
std::optional<Location> declaration(Context& cx, const Target& t) {
  const ObservedMacro& m = *t.macro;
  const TextDocument* doc = cx.ws.text_of(m.header.file);
  if (!doc || m.header.line == 0 || m.header.line > doc->line_count()) return std::nullopt;
  if (t.kind == Target::FORMAL)
    return name_location(cx, m.header, t.key, line_fields(doc->line(m.header.line - 1)).operand_column);
  uint32_t last = m.end_line ? m.end_line : static_cast<uint32_t>(doc->line_count());
  for (uint32_t n = m.header.line + 1; n <= last && n <= doc->line_count(); ++n) {
    LineFields f = line_fields(doc->line(n - 1));
    if (operation_token(f) == TOK_LOCAL && find_name(doc->line(n - 1), t.key, f.operand_column) != std::string::npos)
      return name_location(cx, {m.header.file, n}, t.key, f.operand_column);
  }
  return std::nullopt;
}

struct Occurrence {
  Location at;
  bool definition;
};

class Occurrences {
 public:
  Occurrences(Context& cx, const std::string* only) : cx_(cx), only_(only) {}

  // The name at a place: at a known column, or found on its line.
  void add(const Place& p, const std::string& key, bool definition, std::optional<size_t> column = {},
           size_t from = 0) {
    if (p.file.empty() || p.line == 0 || (only_ && p.file != *only_)) return;
    if (column) {
      const TextDocument* doc = cx_.ws.text_of(p.file);
      size_t length = key.size();
      if (doc && p.line <= doc->line_count()) length = word_at(doc->line(p.line - 1), *column).text.size();
      push({p.file, on_line(p.line - 1, *column, *column + length)}, definition);
    } else {
      Location l = name_location(cx_, p, key, from);
      if (l.range.end.column > l.range.start.column) push(std::move(l), definition);
    }
  }
  void push(Location l, bool definition) {
    if (seen_.insert({l.path, l.range.start.line, l.range.start.column}).second)
      out_.push_back({std::move(l), definition});
  }
  // Every name `key` in lines first..last of a file; `definition` tells
  // the declarations among them.
  template <class IsDefinition>
  void scan(const std::string& path, uint32_t first, uint32_t last, const std::string& key, IsDefinition definition) {
    if (only_ && path != *only_) return;
    const TextDocument* doc = cx_.ws.text_of(path);
    if (!doc) return;
    last = std::min<uint32_t>(last, static_cast<uint32_t>(doc->line_count()));
    for (uint32_t n = first; n <= last; ++n) {
      std::string_view text = doc->line(n - 1);
      LineFields f = line_fields(text);
      for (const Word& w : names_from(text, 0)) {
        if (name_key(w.text) != key || (w.percent && f.operation && w.begin == f.op.begin)) continue;
        push({path, on_line(n - 1, w.begin, w.end)}, definition(n, f, w));
      }
    }
  }
  // In the order of the files and their lines.
  std::vector<Occurrence> take() {
    std::stable_sort(out_.begin(), out_.end(), [](const Occurrence& a, const Occurrence& b) {
      return std::tie(a.at.path, a.at.range.start.line, a.at.range.start.column) <
             std::tie(b.at.path, b.at.range.start.line, b.at.range.start.column);
    });
    return std::move(out_);
  }

 private:
  Context& cx_;
  const std::string* only_;
  std::set<std::tuple<std::string, uint32_t, size_t>> seen_;
  std::vector<Occurrence> out_;
};

// Where the target's name stands, in the file `only` when given.
std::vector<Occurrence> occurrences(Context& cx, const Cursor& c, const Target& t, const std::string* only) {
  Occurrences o(cx, only);
  const Analysis& a = c.run->analysis();
  switch (t.kind) {
    case Target::MACRO:
      for (const ObservedMacro& m : a.macros)
        if (m.name == t.key && !m.in_expansion) o.add(m.header, t.key, true, size_t{0});
      for (const ObservedExpansion& e : a.expansions)
        if (e.kind == BlockKind::MACRO && e.name == t.key) o.add(e.source, t.key, false);
      break;
    case Target::SYMBOL:
      for (const ObservedSymbol& s : a.symbols)
        if (s.name == t.key) o.add(s.source, t.key, true);
      for (const ObservedUse& u : a.uses) {
        if (u.name != t.key) continue;
        if (u.in_expansion) o.add(u.source, t.key, false);
        else o.add(u.at, t.key, false, size_t{u.column});
      }
      for (const ObservedLabel& l : a.operand_uses)
        if (l.name == t.key && (!only || l.at.file == *only)) o.push(label_location(l), false);
      break;
    case Target::LABEL:
      for (const ObservedLabel& l : a.labels)
        if (l.name == t.key && (!only || l.at.file == *only)) o.push(label_location(l), true);
      for (const ObservedLabel& l : a.label_uses)
        if (l.name == t.key && (!only || l.at.file == *only)) o.push(label_location(l), false);
      break;
    case Target::FORMAL:
    case Target::LOCAL: {
      const ObservedMacro& m = *t.macro;
      uint32_t header = m.header.line;
      bool formal = t.kind == Target::FORMAL;
      o.scan(m.header.file, header, m.end_line ? m.end_line : UINT32_MAX, t.key,
             [&](uint32_t n, const LineFields& f, const Word& w) {
               return formal ? n == header && w.begin >= f.operand_column : operation_token(f) == TOK_LOCAL;
             });
      break;
    }
    case Target::FOR_VARIABLE: {
      const ObservedBlock& b = *t.block;
      o.scan(b.open.file, b.open.line, b.close.file.empty() ? UINT32_MAX : b.close.line, t.key,
             [&](uint32_t n, const LineFields&, const Word&) { return n == b.open.line; });
      break;
    }
    default:
      break;
  }
  return o.take();
}

bool has_name(const Target& t) {
  return t.kind == Target::MACRO || t.kind == Target::SYMBOL || t.kind == Target::LABEL || t.kind == Target::FORMAL ||
         t.kind == Target::LOCAL || t.kind == Target::FOR_VARIABLE;
}

}  // namespace

std::optional<Location> definition(Context& cx, const Cursor& c) {
  Target t = target_at(c);
  switch (t.kind) {
    case Target::INCLUDE:
      if (!t.include) return std::nullopt;
      return Location{t.include->host, on_line(0, 0, 0)};
    case Target::MACRO:
      return name_location(cx, t.macro->header, t.key);
    case Target::SYMBOL:
      if (!t.symbol->option.empty()) return option_origin(cx, t.symbol->option).entry;
      return name_location(cx, t.symbol->source, t.key);
    case Target::LABEL:
      return label_location(*t.label);
    case Target::FORMAL:
    case Target::LOCAL:
      return declaration(cx, t);
    case Target::FOR_VARIABLE: {
      const TextDocument* doc = cx.ws.text_of(t.block->open.file);
      size_t from = 0;
      if (doc && t.block->open.line && t.block->open.line <= doc->line_count())
        from = line_fields(doc->line(t.block->open.line - 1)).operand_column;
      return name_location(cx, t.block->open, t.key, from);
    }
    default:
      return std::nullopt;
  }
}

std::vector<Location> references(Context& cx, const Cursor& c, bool with_declaration) {
  std::vector<Location> out;
  Target t = target_at(c);
  if (!has_name(t)) return out;
  for (Occurrence& o : occurrences(cx, c, t, nullptr))
    if (with_declaration || !o.definition) out.push_back(std::move(o.at));
  return out;
}

std::vector<Highlight> document_highlight(Context& cx, const Cursor& c) {
  std::vector<Highlight> out;
  Target t = target_at(c);
  if (!has_name(t)) return out;
  for (const Occurrence& o : occurrences(cx, c, t, &c.path))
    out.push_back({o.at.range, o.definition ? HighlightKind::WRITE : HighlightKind::READ});
  return out;
}

}  // namespace mxp::lsp
