// Hover: a directive's syntax; a call's expansion as mxp writes it, under
// the macro's header line, wherever the call stands (a file line, a line
// of a block or a body); a %REPT / %FOR block unrolled; a symbol's value and
// where it was defined (a line, or an option); a label's definition.
#include <cstdio>

#include "lsp/directive_help.h"
#include "lsp/features.h"
#include "lsp/option_origin.h"
#include "lsp/target.h"

namespace mxp::lsp {
namespace {

// An expansion longer than this is shown cut, with the count of the rest.
constexpr size_t HOVER_MAX_LINES = 200;
// Bounds the size too, since 200 lines may be long ones. A line that would pass it is left out
// whole.
constexpr size_t HOVER_MAX_BYTES = 16384;

// Takes either separator, so "lib\a.inc" and "lib/a.inc" both give "a.inc".
std::string file_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Collects a hover's text piece by piece in markdown or plain form, so that the functions below
// need not ask which one the client takes. Each code block or paragraph ends its own line, which
// the next paragraph relies on.
class Text {
 public:
  explicit Text(bool markdown) : markdown_(markdown) {}
  void code(std::string_view body) {
    if (markdown_) out_ += "```mxp\n";
    out_ += body;
    // The closing fence must start a line of its own, and a body may come without its last line
    // end.
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    if (markdown_) out_ += "```\n";
  }
  // Inline code: in backquotes in markdown, in quotes in plain text.
  std::string quote(std::string_view s) const {
    char mark = markdown_ ? '`' : '\'';
    std::string out(1, mark);
    out += s;
    out += mark;
    return out;
  }
  void para(std::string_view s) {
    // What stands before already ends in a line end, so one more makes the blank line that
    // separates paragraphs in markdown.
    if (!out_.empty()) out_ += '\n';
    out_ += s;
    out_ += '\n';
  }
  Hover result(const Target& t, uint32_t line) const {
    Hover h{out_, markdown_, std::nullopt};
    // The range marks the word under the cursor, in bytes of the cursor's line; a target without a
    // word leaves it unset.
    if (!t.word.text.empty()) h.range = on_line(line, t.word.begin, t.word.end);
    return h;
  }

 private:
  bool markdown_;
  std::string out_;
};

// The expansion's lines without their CRs, cut to the bounds.
std::string expansion_text(std::string_view bytes) {
  std::string out;
  size_t lines = 0, at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Tested before the line is added, so `at` is still the start of the first line left out. With
    // 250 lines, each ended by LF, 200 are shown and the 50 line ends from there on give "50 more
    // lines".
    if (lines == HOVER_MAX_LINES || out.size() + line.size() > HOVER_MAX_BYTES) {
      size_t rest = 0;
      for (size_t i = at; i < bytes.size(); ++i) rest += bytes[i] == '\n';
      out += "; ... " + std::to_string(rest) + " more lines\n";
      break;
    }
    out += line;
    out += '\n';
    ++lines;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return out;
}

std::string line_of(Context& cx, const std::string& path, uint32_t line) {
  const TextDocument* doc = cx.ws.text_of(path);
  if (!doc || line == 0 || line > doc->line_count()) return {};
  return std::string(doc->line(line - 1));
}

std::string where(const Place& p) { return file_name(p.file) + ":" + std::to_string(p.line); }

std::optional<Hover> syntax(Context& cx, const Cursor& c, const Target& target) {
  // The key must be in the table's form, upper case without '%'; a word without a row gets no
  // hover.
  const SyntaxHelp* h = syntax_help(target.key);
  if (!h) return std::nullopt;
  Text t(cx.caps.markdown);
  std::string lines;
  for (const char* l : h->lines)
    if (l) lines += std::string(l) + "\n";
  t.code(lines);
  t.para(h->note);
  return t.result(target, c.line);
}

// The first of a statement's expansions, and how many it made.
void expansions(Text& t, const Cursor& c, const std::vector<const ObservedExpansion*>& list, const char* what) {
  // Callers make sure that there is a run and that the list is not empty, since both are used here
  // unchecked.
  const Analysis& a = c.run->analysis();
  const ObservedExpansion& e = *list.front();
  std::string note = what;
  if (list.size() > 1) note += " (1 of " + std::to_string(list.size()) + " expansions)";
  t.para(note + ":");
  // The offsets are held to the expansion's size, the end first and then the beginning against it,
  // so the length cannot wrap below zero: 90 to 120 in 100 bytes shows 90 to 100.
  uint64_t end = std::min<uint64_t>(e.end, a.expansion.size());
  uint64_t begin = std::min<uint64_t>(e.begin, end);
  t.code(expansion_text(std::string_view(a.expansion).substr(begin, end - begin)));
}

Hover macro_hover(Context& cx, const Cursor& c, const Target& target) {
  const ObservedMacro& m = *target.macro;
  Text t(cx.caps.markdown);
  std::string header = line_of(cx, m.header.file, m.header.line);
  // When the header's line cannot be had, a bare one is made from the macro's name.
  t.code(header.empty() ? m.name + " %MACRO" : header);
  t.para("Macro defined at " + where(m.header) + ".");
  // Only a call has an expansion to show; the macro's name elsewhere, or a document without a run,
  // gets the definition alone.
  if (!target.call || !c.run) return t.result(target, c.line);
  auto calls = c.run->expansions_of(c.path, c.line + 1);
  // The run is asked by line, counted from 1, and one line may have expansions of other names;
  // only this macro's may be shown and counted.
  std::erase_if(calls, [&](const ObservedExpansion* e) { return e->name != m.name; });
  if (calls.empty()) t.para("This line made no expansion in the run (skipped, or not reached).");
  else expansions(t, c, calls, "Expansion");
  return t.result(target, c.line);
}

// A %REPT or %FOR line: its syntax, then the block unrolled.
std::optional<Hover> block_hover(Context& cx, const Cursor& c, const Target& target) {
  // The syntax hover is the base and keeps its range; only the text of the second one is added to
  // it. Without a run the syntax stands alone.
  auto h = syntax(cx, c, target);
  if (!h || !c.run) return h;
  auto passes = c.run->expansions_of(c.path, c.line + 1);
  Text t(cx.caps.markdown);
  if (passes.empty()) t.para("This block made no expansion in the run (skipped, not reached, or no pass).");
  else expansions(t, c, passes, "Unrolled");
  Hover more = t.result(target, c.line);
  h->text += "\n" + more.text;
  return h;
}

Hover symbol_hover(Context& cx, const Cursor& c, const Target& target) {
  const ObservedSymbol& s = *target.symbol;
  Text t(cx.caps.markdown);
  if (s.known) {
    char hex[16];
    // At least four hex digits, so 255 shows as "255 (00FFH)".
    std::snprintf(hex, sizeof hex, "%04XH", static_cast<unsigned>(s.value));
    t.code(s.name + " = " + std::to_string(s.value) + " (" + hex + ")");
  } else {
    t.code(s.name + " = ?");
    t.para("Its value is not known to mxp (a forward reference, or an operand mxp does not read).");
  }
  // A symbol from an option is explained by where the option was given, so this returns before the
  // source line is looked up. The entry's line counts from 0, hence the + 1.
  if (!s.option.empty()) {
    OptionOrigin o = option_origin(cx, s.option);
    std::string given = o.project ? std::string("in ") + PROJECT_FILE : "in the client's settings";
    if (o.project && o.entry) given += " (line " + std::to_string(o.entry->range.start.line + 1) + ")";
    t.para("Defined by the option " + t.quote(s.option) + " " + given + ".");
    return t.result(target, c.line);
  }
  std::string def = line_of(cx, s.source.file, s.source.line);
  t.para(std::string(s.teq ? "TEQ" : "EQU") + " at " + where(s.source) + (def.empty() ? "" : ": " + t.quote(def)));
  return t.result(target, c.line);
}

}  // namespace

// The target's kind decides which of its pointers are used below, so a new kind in target_at needs
// a case here or it gets no hover.
std::optional<Hover> hover(Context& cx, const Cursor& c) {
  Target t = target_at(c);
  switch (t.kind) {
    case Target::DIRECTIVE: {
      // The target does not say which directive it is, so the line is split again to find %REPT
      // and %FOR, which have passes to unroll; the others get their syntax.
      const Directive* d = line_fields(c.text).directive;
      if (d && (d->token == TOK_REPT || d->token == TOK_FOR)) return block_hover(cx, c, t);
      return syntax(cx, c, t);
    }
    case Target::KEYWORD:
      return syntax(cx, c, t);
    case Target::LABEL: {
      Text text(cx.caps.markdown);
      std::string def = line_of(cx, t.label->at.file, t.label->at.line);
      text.code(def.empty() ? t.key : def);
      text.para("Label defined at " + where(t.label->at) + ".");
      return text.result(t, c.line);
    }
    case Target::FOR_VARIABLE: {
      Text text(cx.caps.markdown);
      text.code(t.key);
      text.para("Variable of the %FOR block at " + where(t.block->open) + ": each pass gives it the next value.");
      return text.result(t, c.line);
    }
    case Target::INCLUDE: {
      Text text(cx.caps.markdown);
      // Exactly one outcome is shown: the file found, or else the paths tried, for which `missing`
      // must be set.
      if (t.include) {
        text.para("Includes " + t.include->host);
      } else {
        std::string tried = "Not found; tried:\n";
        for (const std::string& p : t.missing->tried) tried += "- " + p + "\n";
        text.para(tried);
      }
      return text.result(t, c.line);
    }
    case Target::MACRO:
      return macro_hover(cx, c, t);
    case Target::SYMBOL:
      return symbol_hover(cx, c, t);
    case Target::FORMAL:
    case Target::LOCAL: {
      Text text(cx.caps.markdown);
      text.code(t.key);
      // The index counts from 0, so the first formal is shown as parameter 1.
      text.para(t.kind == Target::FORMAL
                    ? "Formal parameter " + std::to_string(t.index + 1) + " of macro " + t.macro->name + "."
                    : "Local label of macro " + t.macro->name + ": a fresh ??nnnn at every call.");
      return text.result(t, c.line);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace mxp::lsp
