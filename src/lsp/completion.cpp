// Completion: directives after '%', macros defined so far in the operation
// field, symbols in force and the macro's own names in operands. Signature
// help: a macro's formals while a call's arguments are typed.
#include <cctype>

#include "input/keywords.h"
#include "lsp/directive_help.h"
#include "lsp/features.h"

namespace mxp::lsp {
namespace {

enum ItemKind { FUNCTION = 3, VARIABLE = 6, KEYWORD = 14, CONSTANT = 21 };

// Typed in lower case, inserted in lower case.
std::string in_case_of(std::string_view typed, const std::string& word) {
  bool lower = !typed.empty();
  for (char ch : typed)
    if (std::isupper(static_cast<unsigned char>(ch))) lower = false;
  if (!lower) return word;
  std::string out = word;
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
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

json completion(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  json items = json::array();
  if (!c) return items;
  LineFields f = line_fields(c->text);
  Word typed = word_at(c->text, c->column);
  if (typed.text.empty() || typed.end != c->column) typed = {c->column, c->column, {}, c->column > 0 && c->text[c->column - 1] == '%'};
  Range edit{c->doc->position(c->line, typed.begin, cx.enc), c->doc->position(c->line, typed.end, cx.enc)};
  auto item = [&](const std::string& label, int kind, const std::string& detail, const std::string& insert) {
    json it = {{"label", label}, {"kind", kind}, {"detail", detail}, {"filterText", insert},
               {"textEdit", {{"range", range_json(edit)}, {"newText", insert}}}};
    items.push_back(std::move(it));
  };
  uint32_t line = c->line + 1;
  bool in_label = f.label && c->column <= f.label_word.end;
  bool in_operation = !in_label && c->column >= f.op_column && (!f.operation || c->column <= f.op.end);

  if (typed.percent && (in_operation || c->column == f.op_column + 1)) {
    for (const Directive& d : directive_table) {
      const SyntaxHelp* h = syntax_help(d.name);
      item(std::string("%") + d.name, KEYWORD, h && h->lines[0] ? h->lines[0] : "", in_case_of(typed.text, d.name));
    }
    return items;
  }
  if (in_label || !c->run) return items;
  if (in_operation) {
    for (const ObservedMacro* m : c->run->macros_before(c->path, line))
      item(m->name, FUNCTION, macro_signature(*m), in_case_of(typed.text, m->name));
    return items;
  }
  // An operand: the macro's own names inside its body, then the symbols.
  if (const ObservedMacro* m = c->run->macro_around(c->path, line); m && line > m->header.line) {
    for (size_t i = 0; i < m->formals.size(); ++i)
      item(m->formals[i], VARIABLE, "formal parameter " + std::to_string(i + 1) + " of " + m->name,
           in_case_of(typed.text, m->formals[i]));
    for (const std::string& l : m->locals)
      item(l, VARIABLE, "local label of " + m->name, in_case_of(typed.text, l));
  }
  for (const ObservedSymbol* s : c->run->symbols_before(c->path, line)) {
    std::string detail = s->known ? std::to_string(s->value) : "value not known";
    item(s->name, s->teq ? VARIABLE : CONSTANT, std::string(s->teq ? "TEQ " : "EQU ") + detail,
         in_case_of(typed.text, s->name));
  }
  return items;
}

json signature_help(Context& cx, const json& params) {
  auto c = cursor_of(cx, params);
  if (!c || !c->run) return nullptr;
  LineFields f = line_fields(c->text);
  if (!f.operation || f.op.percent || c->column <= f.op.end) return nullptr;
  size_t comment = c->text.find(';');
  if (comment != std::string_view::npos && comment < c->column) return nullptr;
  const ObservedMacro* m = c->run->macro_at(std::string(f.op.text), c->path, c->line + 1);
  if (!m) return nullptr;
  std::vector<std::pair<size_t, size_t>> spans;
  std::string label = macro_signature(*m, &spans);
  json parameters = json::array();
  for (auto [b, e] : spans) parameters.push_back({{"label", {b, e}}});
  size_t active = argument_index(c->text, f.operand_column, c->column);
  json signature = {{"label", label}, {"parameters", parameters}};
  (void)cx;
  return {{"signatures", {signature}}, {"activeSignature", 0}, {"activeParameter", active}};
}

}  // namespace mxp::lsp
