#include "lsp/run_model.h"

#include <algorithm>

#include "lsp/statement.h"

namespace mxp::lsp {

RunModel::RunModel(std::string main, Analysis analysis) : main_(std::move(main)), a_(std::move(analysis)) {
  files_.push_back(main_);
  file_set_.insert(main_);
  chain_[main_] = {};
  for (const ObservedFile& f : a_.files) {
    if (file_set_.insert(f.host).second) files_.push_back(f.host);
    if (chain_.count(f.host) || f.depth == 0) continue;
    auto parent = chain_.find(f.from.file);
    if (parent == chain_.end()) continue;
    OrderKey k = parent->second;
    k.push_back(f.from.line);
    chain_[f.host] = std::move(k);
  }
  for (size_t i = 0; i < a_.macros.size(); ++i) macros_by_name_[a_.macros[i].name].push_back(i);
  for (size_t i = 0; i < a_.symbols.size(); ++i) symbols_by_name_[a_.symbols[i].name].push_back(i);
  for (size_t i = 0; i < a_.labels.size(); ++i) labels_by_name_[a_.labels[i].name].push_back(i);
}

std::optional<OrderKey> RunModel::key(const std::string& file, uint32_t line) const {
  auto it = chain_.find(file);
  if (it == chain_.end()) return std::nullopt;
  OrderKey k = it->second;
  k.push_back(line);
  return k;
}

bool RunModel::before(const Place& p, const OrderKey& k, bool or_equal) const {
  if (p.file.empty()) return true;  // given by an option: before every line
  auto pk = key(p.file, p.line);
  if (!pk) return false;
  return or_equal ? *pk <= k : *pk < k;
}

const ObservedMacro* RunModel::macro_at(const std::string& name, const std::string& file, uint32_t line) const {
  auto k = key(file, line);
  auto it = macros_by_name_.find(name_key(name));
  if (!k || it == macros_by_name_.end()) return nullptr;
  const ObservedMacro* found = nullptr;
  for (size_t i : it->second)
    if (before(a_.macros[i].header, *k, true)) found = &a_.macros[i];
  return found;
}

const ObservedSymbol* RunModel::symbol_at(const std::string& name, const std::string& file, uint32_t line,
                                          bool at_or_before) const {
  auto k = key(file, line);
  auto it = symbols_by_name_.find(name_key(name));
  if (!k || it == symbols_by_name_.end()) return nullptr;
  const ObservedSymbol* found = nullptr;
  for (size_t i : it->second)
    if (before(a_.symbols[i].at, *k, at_or_before)) found = &a_.symbols[i];
  return found;
}

const ObservedMacro* RunModel::any_macro(const std::string& name) const {
  auto it = macros_by_name_.find(name_key(name));
  return it == macros_by_name_.end() ? nullptr : &a_.macros[it->second.back()];
}

const ObservedSymbol* RunModel::any_symbol(const std::string& name) const {
  auto it = symbols_by_name_.find(name_key(name));
  return it == symbols_by_name_.end() ? nullptr : &a_.symbols[it->second.back()];
}

std::vector<const ObservedMacro*> RunModel::macros_before(const std::string& file, uint32_t line) const {
  std::vector<const ObservedMacro*> out;
  for (const auto& [name, indices] : macros_by_name_)
    if (const ObservedMacro* m = macro_at(name, file, line)) out.push_back(m);
  return out;
}

std::vector<const ObservedSymbol*> RunModel::symbols_before(const std::string& file, uint32_t line) const {
  std::vector<const ObservedSymbol*> out;
  for (const auto& [name, indices] : symbols_by_name_)
    if (const ObservedSymbol* s = symbol_at(name, file, line, false)) out.push_back(s);
  return out;
}

const ObservedMacro* RunModel::macro_around(const std::string& file, uint32_t line) const {
  const ObservedMacro* found = nullptr;
  for (const ObservedMacro& m : a_.macros) {
    if (m.in_expansion || m.header.file != file || line < m.header.line) continue;
    if (m.end_line ? line <= m.end_line : true) found = &m;
  }
  return found;
}

std::vector<const ObservedExpansion*> RunModel::expansions_of(const std::string& file, uint32_t line) const {
  std::vector<const ObservedExpansion*> out;
  for (const ObservedExpansion& e : a_.expansions)
    if (e.kind == BlockKind::MACRO && e.source.line == line && e.source.file == file) out.push_back(&e);
  if (!out.empty()) return out;
  for (const ObservedBlock& b : a_.blocks)
    if (b.expansion >= 0 && b.open.line == line && b.open.file == file)
      out.push_back(&a_.expansions[static_cast<size_t>(b.expansion)]);
  return out;
}

namespace {

bool around(const ObservedBlock& b, const std::string& file, uint32_t line) {
  return b.kind == BlockKind::FOR && b.open.file == file && b.open.line <= line &&
         (b.close.file.empty() || line <= b.close.line);
}

}  // namespace

const ObservedBlock* RunModel::for_block_at(const std::string& key, const std::string& file, uint32_t line) const {
  const ObservedBlock* found = nullptr;
  for (const ObservedBlock& b : a_.blocks)
    if (around(b, file, line) && (key.empty() || b.variable == key) && (!found || b.open.line >= found->open.line))
      found = &b;
  return found;
}

std::vector<const ObservedBlock*> RunModel::for_blocks_around(const std::string& file, uint32_t line) const {
  std::vector<const ObservedBlock*> out;
  for (const ObservedBlock& b : a_.blocks)
    if (around(b, file, line) && std::none_of(out.begin(), out.end(), [&](const ObservedBlock* o) {
          return o->variable == b.variable;
        }))
      out.push_back(&b);
  std::sort(out.begin(), out.end(),
            [](const ObservedBlock* x, const ObservedBlock* y) { return x->open.line > y->open.line; });
  return out;
}

std::vector<const ObservedLabel*> RunModel::labels_named(const std::string& key) const {
  std::vector<const ObservedLabel*> out;
  if (auto it = labels_by_name_.find(key); it != labels_by_name_.end())
    for (size_t i : it->second) out.push_back(&a_.labels[i]);
  return out;
}

std::vector<const ObservedLabel*> RunModel::all_labels() const {
  std::vector<const ObservedLabel*> out;
  out.reserve(labels_by_name_.size());
  for (const auto& [name, indices] : labels_by_name_) out.push_back(&a_.labels[indices.front()]);
  return out;
}

std::vector<const ObservedSymbol*> RunModel::option_symbols() const {
  std::vector<const ObservedSymbol*> out;
  for (const ObservedSymbol& s : a_.symbols)
    if (!s.option.empty()) out.push_back(&s);
  return out;
}

const ObservedFile* RunModel::include_at(const std::string& file, uint32_t line) const {
  for (const ObservedFile& f : a_.files)
    if (f.depth > 0 && f.from.line == line && f.from.file == file) return &f;
  return nullptr;
}

const ObservedMissing* RunModel::missing_at(const std::string& file, uint32_t line) const {
  for (const ObservedMissing& m : a_.missing)
    if (m.at.line == line && m.at.file == file) return &m;
  return nullptr;
}

std::vector<RunModel::LineSpan> RunModel::inactive(const std::string& file, uint32_t line_count) const {
  std::vector<LineSpan> out;
  for (const ObservedSkip& s : a_.skipped)
    if (s.file == file && s.first <= s.last) out.push_back({s.first, s.last, false});
  // After the END: its own file from the next line, and each file that
  // included it from the line after its %INCLUDE.
  if (a_.end) {
    std::optional<uint32_t> cut;
    if (a_.end->file == file) cut = a_.end->line;
    auto end_chain = chain_.find(a_.end->file);
    auto own = chain_.find(file);
    if (!cut && end_chain != chain_.end() && own != chain_.end()) {
      const OrderKey& e = end_chain->second;
      const OrderKey& o = own->second;
      // file is an ancestor of END's file when its chain is a prefix of
      // END's; the next number in END's chain is file's %INCLUDE line.
      if (o.size() < e.size() && std::equal(o.begin(), o.end(), e.begin())) cut = e[o.size()];
    }
    if (cut && *cut < line_count) out.push_back({*cut + 1, line_count, true});
  }
  std::sort(out.begin(), out.end(), [](const LineSpan& a, const LineSpan& b) { return a.first < b.first; });
  return out;
}

}  // namespace mxp::lsp
