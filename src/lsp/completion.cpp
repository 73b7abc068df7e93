// Completion by the field the cursor is in: nothing in a comment or a
// string; file names in an %INCLUDE's operand; directives after '%'; the
// macros defined so far in the operation field; in operands the macro's
// own names, %FOR variables, symbols in force (options' too) and labels.
// The server filters by what is typed and answers at most COMPLETION_MAX.
// Signature help: a macro's formals while a call's arguments are typed.
#include <algorithm>
#include <filesystem>

#include "input/keywords.h"
#include "lsp/directive_help.h"
#include "lsp/features.h"
#include "platform/letter_case.h"

namespace mxp::lsp {
namespace {

namespace fs = std::filesystem;

// A directory is listed up to this many entries for file names.
constexpr size_t DIRECTORY_ENTRIES_MAX = 2000;

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// Typed in lower case, inserted in lower case. Names and directives are
// kept in capitals, so lowering them is the case fold undone.
std::string in_case_of(std::string_view typed, const std::string& word) {
  if (typed.empty() || std::any_of(typed.begin(), typed.end(), is_capital)) return word;
  return lower(word);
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

class Items {
 public:
  Items(std::string_view typed, ByteRange edit) : typed_(typed), prefix_(upper(typed)), edit_(edit) {}
  void add(std::string label, CompletionKind kind, std::string detail, const std::string& word) {
    if (upper(std::string_view(word).substr(0, prefix_.size())) != prefix_) return;
    if (!seen_.insert(label).second) return;
    if (list_.items.size() == COMPLETION_MAX) {
      list_.incomplete = true;
      return;
    }
    list_.items.push_back({std::move(label), kind, std::move(detail), in_case_of(typed_, word), edit_});
  }
  // A file name: inserted as it is.
  void file(const std::string& name, bool directory) {
    if (!same_letters(std::string_view(name).substr(0, typed_.size()), typed_)) return;
    if (!seen_.insert(name).second) return;
    if (list_.items.size() == COMPLETION_MAX) {
      list_.incomplete = true;
      return;
    }
    std::string insert = directory ? name + "/" : name;
    list_.items.push_back({insert, CompletionKind::FILE, directory ? "directory" : "file", insert, edit_});
  }
  CompletionList take() { return std::move(list_); }

 private:
  std::string typed_, prefix_;
  ByteRange edit_;
  std::set<std::string> seen_;
  CompletionList list_;
};

void list_directory(Items& items, const fs::path& dir) {
  std::error_code ec;
  size_t n = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end && n < DIRECTORY_ENTRIES_MAX; it.increment(ec), ++n) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    items.file(name, it->is_directory(ec));
  }
}

// The operand of an %INCLUDE: the file's name typed so far, after its
// quote or '<', from the directory it names (the run's directory for a
// quoted name, the directories of the include list for <name>).
CompletionList include_names(Context& cx, const Cursor& c, const LineFields& f) {
  size_t open = c.text.find_first_of("'\"<", f.operand_column);
  if (open == std::string_view::npos || open >= c.column) return {};
  std::string_view typed = c.text.substr(open + 1, c.column - open - 1);
  if (typed.find_first_of("'\">") != std::string_view::npos) return {};
  size_t slash = typed.find_last_of("/\\");
  std::string_view dir = slash == std::string_view::npos ? std::string_view() : typed.substr(0, slash + 1);
  std::string_view name = slash == std::string_view::npos ? typed : typed.substr(slash + 1);
  size_t from = c.column - name.size();
  Items items(name, on_line(c.line, from, c.column));
  fs::path root = cx.ws.root().empty() ? fs::current_path() : fs::path(cx.ws.root());
  std::vector<fs::path> bases = {root};
  if (c.text[open] == '<') {
    bases.clear();
    std::string list = cx.ws.settings().include.value_or("");
    for (size_t at = 0; at <= list.size();) {
      size_t semi = std::min(list.find(';', at), list.size());
      if (semi > at) bases.push_back(root / list.substr(at, semi - at));
      at = semi + 1;
    }
  }
  for (const fs::path& base : bases) list_directory(items, base / std::string(dir));
  return items.take();
}

}  // namespace

CompletionList completion(Context& cx, const Cursor& c) {
  if (region_at(c.text, c.column) == Region::COMMENT) return {};
  LineFields f = line_fields(c.text);
  if (operation_token(f) == TOK_INCLUDE && c.column > f.operand_column) return include_names(cx, c, f);
  if (region_at(c.text, c.column) == Region::STRING) return {};
  Word typed = word_at(c.text, c.column);
  if (typed.text.empty() || typed.end != c.column)
    typed = {c.column, c.column, {}, c.column > 0 && c.text[c.column - 1] == '%'};
  Items items(typed.text, on_line(c.line, typed.begin, typed.end));
  uint32_t line = c.line + 1;
  bool in_label = f.label && c.column <= f.label_word.end;
  bool in_operation = !in_label && c.column >= f.op_column && (!f.operation || c.column <= f.op.end);

  if (typed.percent && (in_operation || c.column == f.op_column + 1)) {
    for (const Directive& d : directive_table) {
      const SyntaxHelp* h = syntax_help(d.name);
      items.add(std::string("%") + d.name, CompletionKind::KEYWORD, h && h->lines[0] ? h->lines[0] : "", d.name);
    }
    return items.take();
  }
  if (in_label || !c.run) return {};
  if (in_operation) {
    for (const ObservedMacro* m : c.run->macros_before(c.path, line))
      items.add(m->name, CompletionKind::FUNCTION, macro_signature(*m), m->name);
    return items.take();
  }
  // An operand: the macro's own names inside its body, the %FOR variables
  // around, then the symbols and the labels.
  if (const ObservedMacro* m = c.run->macro_around(c.path, line); m && line > m->header.line) {
    for (size_t i = 0; i < m->formals.size(); ++i)
      items.add(m->formals[i], CompletionKind::VARIABLE, "formal parameter " + std::to_string(i + 1) + " of " + m->name,
                m->formals[i]);
    for (const std::string& l : m->locals) items.add(l, CompletionKind::VARIABLE, "local label of " + m->name, l);
  }
  for (const ObservedBlock* b : c.run->for_blocks_around(c.path, line))
    items.add(b->variable, CompletionKind::VARIABLE, "%FOR variable", b->variable);
  auto symbols = c.run->symbols_before(c.path, line);
  // Those given by options first: they switch the conditions.
  std::stable_partition(symbols.begin(), symbols.end(), [](const ObservedSymbol* s) { return !s->option.empty(); });
  for (const ObservedSymbol* s : symbols) {
    std::string detail = s->known ? std::to_string(s->value) : "value not known";
    if (!s->option.empty()) detail = s->option + ": " + detail;
    else detail = std::string(s->teq ? "TEQ " : "EQU ") + detail;
    items.add(s->name, s->teq ? CompletionKind::VARIABLE : CompletionKind::CONSTANT, detail, s->name);
  }
  for (const ObservedLabel* l : c.run->all_labels()) items.add(l->name, CompletionKind::REFERENCE, "label", l->name);
  return items.take();
}

std::optional<SignatureHelp> signature_help(Context&, const Cursor& c) {
  if (!c.run) return std::nullopt;
  LineFields f = line_fields(c.text);
  if (!f.operation || f.op.percent || c.column <= f.op.end) return std::nullopt;
  if (region_at(c.text, c.column) == Region::COMMENT) return std::nullopt;
  const ObservedMacro* m = c.run->macro_at(std::string(f.op.text), c.path, c.line + 1);
  if (!m) return std::nullopt;
  SignatureHelp help;
  help.label = macro_signature(*m, &help.parameters);
  size_t count = 0;
  help.active = argument_index(c.text, f.operand_column, c.column, &count);
  size_t most = std::max(count, help.active + 1);
  if (most > m->formals.size()) {
    help.documentation = m->name + " takes " + std::to_string(m->formals.size()) + " argument" +
                         (m->formals.size() == 1 ? "" : "s") + "; this call gives " + std::to_string(most) +
                         ": the rest are not used";
  }
  return help;
}

}  // namespace mxp::lsp
