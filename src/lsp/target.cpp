/*
 * Resolves the word at the cursor by joining the line's own fields with what a run observed at
 * that place. The meanings are tried in a fixed order and the first hit returns, so moving a test
 * changes which meaning wins when a name has several. Without a run only directives and keywords
 * can be found. A name in code leaves word and key filled even when kind stays NONE.
 */
#include "lsp/target.h"

#include <algorithm>

namespace mxp::lsp {

// A label before a macro call or an instruction has token 0, so it does not count.
bool is_definition_line(const LineFields& f) {
  if (!f.label || !f.operation) return false;
  uint16_t token = operation_token(f);
  return token == TOK_MACRO || token == TOK_EQU || token == TOK_TEQ;
}

namespace {

// A label defined by the name: the one in the cursor's file first.
const ObservedLabel* label_named(const RunModel& run, const std::string& key, const std::string& path) {
  auto labels = run.labels_named(key);
  if (labels.empty()) return nullptr;
  for (const ObservedLabel* l : labels)
    if (l->at.file == path) return l;
  return labels.front();
}

}  // namespace

Target target_at(const Cursor& c) {
  Target t;
  LineFields f = line_fields(c.text);
  if (region_at(c.text, c.column) == Region::COMMENT) return t;
  Word w = word_at(c.text, c.column);
  uint16_t token = operation_token(f);
  // The cursor counts lines from 0, the run's lookups from 1.
  uint32_t line = c.line + 1;
  bool on_op = f.operation && w.begin == f.op.begin && !w.text.empty();
  // Tested before the checks on the word, so the cursor may also be in a quoted file name or on
  // punctuation.
  if (token == TOK_INCLUDE && c.column >= f.operand_column && c.run) {
    t.kind = Target::INCLUDE;
    t.include = c.run->include_at(c.path, line);
    t.missing = c.run->missing_at(c.path, line);
    if (t.include || t.missing) return t;
    t.kind = Target::NONE;
  }
  if (w.text.empty() || region_at(c.text, w.begin) != Region::CODE) return t;
  t.word = w;
  t.key = name_key(w.text);
  if (on_op && f.op.percent) {
    if (f.directive) t.kind = Target::DIRECTIVE;
    return t;
  }
  // A TOK_OPERATOR word falls through and may still be found as a name below.
  if (on_op && f.keyword && f.keyword->token != TOK_OPERATOR) {
    t.kind = Target::KEYWORD;
    return t;
  }
  if (!c.run) return t;
  // A formal or local name in the body (or on the header) of a macro.
  if (const ObservedMacro* m = c.run->macro_around(c.path, line);
      m && !(f.label && w.begin == 0 && line == m->header.line)) {
    // Formals and locals come before the run's wider names, so they hide a macro or symbol of the
    // same name inside the body.
    auto formal = std::find(m->formals.begin(), m->formals.end(), t.key);
    if (formal != m->formals.end()) {
      t.kind = Target::FORMAL;
      t.macro = m;
      t.index = static_cast<size_t>(formal - m->formals.begin());
      return t;
    }
    if (std::find(m->locals.begin(), m->locals.end(), t.key) != m->locals.end()) {
      t.kind = Target::LOCAL;
      t.macro = m;
      return t;
    }
  }
  if (const ObservedBlock* b = c.run->for_block_at(t.key, c.path, line)) {
    t.kind = Target::FOR_VARIABLE;
    t.block = b;
    return t;
  }
  bool is_label = f.label && w.begin == 0;
  if (on_op || (is_label && token == TOK_MACRO)) {
    if (const ObservedMacro* m = c.run->macro_at(t.key, c.path, line)) {
      t.kind = Target::MACRO;
      t.macro = m;
      t.call = on_op;
      return t;
    }
  }
  if (const ObservedSymbol* s = c.run->symbol_at(t.key, c.path, line, is_label)) {
    t.kind = Target::SYMBOL;
    t.symbol = s;
    return t;
  }
  if (const ObservedLabel* l = label_named(*c.run, t.key, c.path)) {
    t.kind = Target::LABEL;
    t.label = l;
    return t;
  }
  // A call in a body may name a macro defined after the body: the call
  // runs when the body does.
  if (const ObservedMacro* m = c.run->any_macro(t.key)) {
    t.kind = Target::MACRO;
    t.macro = m;
    t.call = on_op;
    return t;
  }
  // The last resort, tried when the lookups tied to this line found nothing.
  if (const ObservedSymbol* s = c.run->any_symbol(t.key)) {
    t.kind = Target::SYMBOL;
    t.symbol = s;
  }
  return t;
}

}  // namespace mxp::lsp
