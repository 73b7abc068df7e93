// Completion: directives after '%', macros defined so far in the operation
// field, symbols in force and the macro's own names in operands. Signature
// help: a macro's formals while a call's arguments are typed.
#include <algorithm>

#include "input/keywords.h"
#include "lsp/directive_help.h"
#include "lsp/features.h"

namespace mxp::lsp {
namespace {

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// Typed in lower case, inserted in lower case. Names and directives are
// kept in capitals, so lowering them is the case fold undone.
std::string in_case_of(std::string_view typed, const std::string& word) {
  if (typed.empty() || std::any_of(typed.begin(), typed.end(), is_capital)) return word;
  std::string out = word;
  for (char& ch : out)
    if (is_capital(ch)) ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

std::string macro_signature(const ObservedMacro& m, std::vector<std::pair<size_t, size_t>>* params = nullptr) {
  std::string s = m.name;
  for (size_t i = 0; i < m.formals.size(); ++i) {
    s += i ? ", " : " ";
    if (params) params->push_back({s.size(), s.size() + m.formals[i].size()});
    s += m.formals[i];
  }
  return s;
}

}  // namespace

std::vector<CompletionItem> completion(Context&, const Cursor& c) {
  std::vector<CompletionItem> items;
  LineFields f = line_fields(c.text);
  Word typed = word_at(c.text, c.column);
  if (typed.text.empty() || typed.end != c.column)
    typed = {c.column, c.column, {}, c.column > 0 && c.text[c.column - 1] == '%'};
  ByteRange edit = on_line(c.line, typed.begin, typed.end);
  auto item = [&](std::string label, CompletionKind kind, std::string detail, const std::string& word) {
    items.push_back({std::move(label), kind, std::move(detail), in_case_of(typed.text, word), edit});
  };
  uint32_t line = c.line + 1;
  bool in_label = f.label && c.column <= f.label_word.end;
  bool in_operation = !in_label && c.column >= f.op_column && (!f.operation || c.column <= f.op.end);

  if (typed.percent && (in_operation || c.column == f.op_column + 1)) {
    for (const Directive& d : directive_table) {
      const SyntaxHelp* h = syntax_help(d.name);
      item(std::string("%") + d.name, CompletionKind::KEYWORD, h && h->lines[0] ? h->lines[0] : "", d.name);
    }
    return items;
  }
  if (in_label || !c.run) return items;
  if (in_operation) {
    for (const ObservedMacro* m : c.run->macros_before(c.path, line))
      item(m->name, CompletionKind::FUNCTION, macro_signature(*m), m->name);
    return items;
  }
  // An operand: the macro's own names inside its body, then the symbols.
  if (const ObservedMacro* m = c.run->macro_around(c.path, line); m && line > m->header.line) {
    for (size_t i = 0; i < m->formals.size(); ++i)
      item(m->formals[i], CompletionKind::VARIABLE, "formal parameter " + std::to_string(i + 1) + " of " + m->name,
           m->formals[i]);
    for (const std::string& l : m->locals) item(l, CompletionKind::VARIABLE, "local label of " + m->name, l);
  }
  for (const ObservedSymbol* s : c.run->symbols_before(c.path, line)) {
    std::string detail = s->known ? std::to_string(s->value) : "value not known";
    item(s->name, s->teq ? CompletionKind::VARIABLE : CompletionKind::CONSTANT,
         std::string(s->teq ? "TEQ " : "EQU ") + detail, s->name);
  }
  return items;
}

std::optional<SignatureHelp> signature_help(Context&, const Cursor& c) {
  if (!c.run) return std::nullopt;
  LineFields f = line_fields(c.text);
  if (!f.operation || f.op.percent || c.column <= f.op.end) return std::nullopt;
  size_t comment = c.text.find(';');
  if (comment != std::string_view::npos && comment < c.column) return std::nullopt;
  const ObservedMacro* m = c.run->macro_at(std::string(f.op.text), c.path, c.line + 1);
  if (!m) return std::nullopt;
  SignatureHelp help;
  help.label = macro_signature(*m, &help.parameters);
  help.active = argument_index(c.text, f.operand_column, c.column);
  return help;
}

}  // namespace mxp::lsp
