#include "analysis/analysis.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "analysis/labels.h"
#include "input/documents.h"
#include "platform/letter_case.h"
#include "platform/paths.h"

namespace mxp {
namespace {

namespace fs = std::filesystem;

// A name as the run gives it, as a host path: absolute and normal.
std::string absolute_normal(std::string_view name, const fs::path& cwd) {
  fs::path path(host_path(name));
  if (path.is_relative()) path = cwd / path;
  return path.lexically_normal().string();
}

class Documents final : public DocumentSet {
 public:
  Documents(const std::map<std::string, std::string>& docs, const fs::path& cwd) : docs_(docs), cwd_(cwd) {}

  const std::string* find(std::string_view name, std::string& host) const override {
    if (docs_.empty()) return nullptr;
    std::string wanted = absolute_normal(name, cwd_);
    auto it = docs_.find(wanted);
    if (it == docs_.end()) {
      // MS-DOS names are case-blind: a name matches a document of any case.
      for (it = docs_.begin(); it != docs_.end() && !same_letters(it->first, wanted); ++it) {
      }
      if (it == docs_.end()) return nullptr;
    }
    host = it->first;
    return &it->second;
  }

 private:
  const std::map<std::string, std::string>& docs_;
  const fs::path& cwd_;
};

// Paths as the run gives them, made absolute and normal once each.
class PathNormalizer {
 public:
  explicit PathNormalizer(const fs::path& cwd) : cwd_(cwd) {}

  const std::string& operator()(const std::string& path) {
    // Events come in runs from one file: the last answer first.
    if (last_ && last_->first == path) return last_->second;
    auto [it, fresh] = cache_.try_emplace(path);
    last_ = &*it;
    if (fresh) it->second = absolute_normal(path, cwd_);
    return it->second;
  }
  Place operator()(const Place& p) { return p.file.empty() ? Place{} : Place{(*this)(p.file), p.line}; }

 private:
  const fs::path& cwd_;
  std::unordered_map<std::string, std::string> cache_;
  const std::pair<const std::string, std::string>* last_ = nullptr;
};

// What the run tells, gathered into the report. The run tells which line
// is in hand as it reads it; every other event is placed by that line.
class Collector final : public RunObserver {
 public:
  Collector(Analysis& a, const fs::path& cwd) : a_(a), normal_(cwd) {}

  void file_opened(std::string_view name, std::string_view host, const Place& from, int depth) override {
    a_.files.push_back({std::string(name), normal_(std::string(host)), normal_(from), depth});
    latest_[a_.files.back().host] = static_cast<uint32_t>(a_.files.size() - 1);
    last_number_ = NO_FILE;
  }
  void include_missing(const std::vector<std::string>& tried, const Place& at) override {
    a_.missing.push_back({tried, normal_(at)});
  }

  void file_line(uint32_t file, uint32_t line, const uint8_t* text, uint64_t offset) override {
    cur_ = {file, line, file, line, innermost()};
    segments_.push_back({offset, cur_, 1});
    if (captures_.empty() && open_.empty()) labels_.line(text, file, line);
  }
  void file_lines(uint32_t file, uint32_t first, uint32_t count, const uint8_t* text, uint64_t offset) override {
    if (count == 0) return;
    segments_.push_back({offset, {file, first, file, first, innermost()}, count});
    for (uint32_t i = 0; i < count; ++i) {
      labels_.line(text, file, first + i);
      while (*text++ != '\n') {
      }
    }
    cur_ = {file, first + count - 1, file, first + count - 1, innermost()};
  }
  void body_line(const uint8_t* body, uint32_t body_offset, uint64_t offset) override {
    if (open_.empty()) return;
    Open& o = open_.back();
    if (body != o.body || body_offset < o.body_offset) {
      o.body = body;
      o.body_offset = 0;
      o.body_index = 0;
    }
    o.body_index += static_cast<uint32_t>(std::count(body + o.body_offset, body + body_offset, '\n'));
    o.body_offset = body_offset;
    cur_.expansion = static_cast<int>(o.index);
    const std::vector<Place>& lines = body_of(o.index);
    if (o.body_index < lines.size()) {
      const Place& source = lines[o.body_index];
      cur_.source_file = file_number(source.file);
      cur_.source_line = source.line;
    } else {
      cur_.source_file = NO_FILE;
      cur_.source_line = 0;
    }
    segments_.push_back({offset, cur_, 1});
  }

  void block_opened(BlockKind kind, std::string_view name) override {
    captures_.push_back({kind, std::string(name), source_place(), {}, false});
  }
  void body_line_kept() override {
    if (!captures_.empty()) captures_.back().body.push_back(source_place());
  }
  void block_unclosed() override {
    if (captures_.empty()) return;
    captures_.back().unclosed = true;
    unclosed_ = captures_.back().open;
  }
  void block_closed() override {
    if (captures_.empty()) return;
    closed_ = std::move(captures_.back());
    captures_.pop_back();
    if (closed_.kind == BlockKind::REPT || closed_.kind == BlockKind::FOR) {
      a_.blocks.push_back({closed_.kind, closed_.name, closed_.open, closed_.unclosed ? Place{} : source_place(), -1});
      closed_block_ = static_cast<int>(a_.blocks.size() - 1);
    }
  }

  void macro_defined(const ObservedMacro& m) override {
    a_.macros.push_back(m);
    ObservedMacro& kept = a_.macros.back();
    kept.header = normal_(m.header);
    kept.source = closed_.open;
    kept.body = std::move(closed_.body);
    macro_by_name_[kept.name] = static_cast<int>(a_.macros.size() - 1);
  }

  void expansion_started(BlockKind kind, std::string_view name, const Place& at, uint64_t offset,
                         int depth) override {
    ObservedExpansion e;
    e.kind = kind;
    e.name = std::string(name);
    e.at = normal_(at);
    e.depth = depth;
    e.begin = e.end = offset;
    e.iterations = 1;
    if (!open_.empty()) {
      e.parent = static_cast<int>(open_.back().index);
      e.iteration = a_.expansions[open_.back().index].iterations - 1;
    }
    if (kind == BlockKind::MACRO) {
      e.source = source_place();
      auto it = macro_by_name_.find(e.name);
      if (it != macro_by_name_.end()) e.macro = it->second;
    } else {
      e.source = closed_.open;
      block_bodies_[a_.expansions.size()] = std::move(closed_.body);
      if (closed_block_ >= 0) a_.blocks[static_cast<size_t>(closed_block_)].expansion = static_cast<int>(a_.expansions.size());
      closed_block_ = -1;
    }
    open_.push_back({a_.expansions.size(), cur_});
    a_.expansions.push_back(std::move(e));
  }
  void expansion_ended(uint64_t offset, int) override {
    if (open_.empty()) return;
    a_.expansions[open_.back().index].end = offset;
    // What is written next (the end of an include file, a line marker)
    // belongs to the line that started the expansion.
    cur_ = open_.back().started_by;
    open_.pop_back();
    cur_.expansion = innermost();
    segments_.push_back({offset, cur_, 1});
  }
  void iteration_started() override {
    if (open_.empty()) return;
    Open& o = open_.back();
    ++a_.expansions[o.index].iterations;
    o.body_offset = 0;
    o.body_index = 0;
  }

  void symbol_defined(std::string_view name, uint16_t value, bool known, bool teq, const Place& at) override {
    a_.symbols.push_back({std::string(name), value, known, teq, normal_(at), source_place(), {}});
  }
  void option_symbol(std::string_view name, uint16_t value, std::string_view option) override {
    a_.symbols.push_back({std::string(name), value, true, false, {}, {}, std::string(option)});
  }
  void symbol_used(std::string_view name, const Place& at, uint32_t column, bool in_expansion) override {
    a_.uses.push_back({std::string(name), normal_(at), source_place(), column, in_expansion});
  }

  void diagnostic_queued() override {
    queued_.push_back({body_place(), std::move(unclosed_)});
    unclosed_ = {};
  }
  void diagnostic(const ObservedDiagnostic& d) override {
    ReportedDiagnostic r;
    r.code = d.code;
    r.severity = severity_of(d.code);
    r.message = d.message;
    r.reported = normal_(d.reported);
    r.raised = normal_(d.raised);
    r.hidden = d.hidden;
    r.fatal = d.fatal;
    if (!d.hidden && !d.fatal && !queued_.empty()) {
      r.body = std::move(queued_.front().body);
      r.opened = std::move(queued_.front().opened);
      queued_.erase(queued_.begin());
    } else {
      r.body = body_place();
      r.opened = std::move(unclosed_);
      unclosed_ = {};
    }
    if (!d.hidden && !d.fatal && d.offset) written_.push_back({a_.diagnostics.size(), d.offset});
    a_.diagnostics.push_back(std::move(r));
  }

  void lines_skipped(std::string_view file, uint32_t first, uint32_t last) override {
    a_.skipped.push_back({normal_(std::string(file)), first, last});
  }
  void end_statement(const Place& at) override { a_.end = normal_(at); }
  void line_bound_reached(const Place& at) override { a_.stopped = normal_(at); }

  // After the run: expansions a fatal error left open end where the file
  // ends; offsets become lines.
  void finish() {
    while (!open_.empty()) expansion_ended(a_.expansion.size(), 0);
    map_lines();
    // An expansion's lines are its own, its listing controls included;
    // a nested one's are the innermost's.
    for (size_t i = 0; i < a_.expansions.size(); ++i) {
      ObservedExpansion& e = a_.expansions[i];
      e.first_line = line_at(e.begin);
      e.end_line = line_at(e.end);
      for (uint32_t n = e.first_line; n < e.end_line && n <= a_.lines.size(); ++n)
        a_.lines[n - 1].expansion = static_cast<int>(i);
    }
    for (const auto& [index, offset] : written_) a_.diagnostics[index].output_line = line_at(offset);
    std::vector<LabelMention> defs, uses, symbol_uses;
    std::unordered_set<std::string> symbols;
    for (const ObservedSymbol& s : a_.symbols) symbols.insert(s.name);
    labels_.finish(defs, uses, symbols, symbol_uses);
    auto place = [this](const LabelMention& m) {
      return ObservedLabel{m.name, {m.file < a_.files.size() ? a_.files[m.file].host : "", m.line}, m.column,
                           m.length};
    };
    for (const LabelMention& m : defs) a_.labels.push_back(place(m));
    for (const LabelMention& m : uses) a_.label_uses.push_back(place(m));
    for (const LabelMention& m : symbol_uses) a_.operand_uses.push_back(place(m));
  }

 private:
  struct Open {
    size_t index;           // into expansions
    LineOrigin started_by;  // the line in hand when it started
    // The body line in hand: the body it was read from, its offset, its
    // number there. Lines are read in order within a pass.
    const uint8_t* body = nullptr;
    uint32_t body_offset = 0;
    uint32_t body_index = 0;
  };
  struct Capture {
    BlockKind kind;
    std::string name;
    Place open;
    std::vector<Place> body;
    bool unclosed = false;  // the run ended inside it
  };
  struct Queued {
    Place body, opened;
  };
  struct Segment {
    uint64_t offset;
    LineOrigin origin;
    uint32_t count;  // file lines passed in one piece: the segment's n-th line is origin.line + n
  };

  int innermost() const { return open_.empty() ? -1 : static_cast<int>(open_.back().index); }

  Place file_place(uint32_t file, uint32_t line) const {
    if (file >= a_.files.size()) return {};
    return {a_.files[file].host, line};
  }
  // The line in hand itself: a file line, or the body line it was read from.
  Place source_place() const { return file_place(cur_.source_file, cur_.source_line); }
  // The body line in hand, when an expansion is running.
  Place body_place() const { return cur_.expansion >= 0 ? source_place() : Place{}; }

  // The latest opening of a file: the one a body line refers to.
  uint32_t file_number(const std::string& host) const {
    if (host.empty()) return NO_FILE;
    // Body lines come in runs from one file: the last answer first (until
    // a file opens, which may be a later opening of it).
    if (last_number_ < a_.files.size() && a_.files[last_number_].host == host) return last_number_;
    auto it = latest_.find(host);
    last_number_ = it == latest_.end() ? NO_FILE : it->second;
    return last_number_;
  }

  const std::vector<Place>& body_of(size_t expansion) const {
    static const std::vector<Place> none;
    const ObservedExpansion& e = a_.expansions[expansion];
    if (e.kind == BlockKind::MACRO)
      return e.macro >= 0 ? a_.macros[static_cast<size_t>(e.macro)].body : none;
    auto it = block_bodies_.find(expansion);
    return it == block_bodies_.end() ? none : it->second;
  }

  // Where each line of the expansion file came from, and where its lines start.
  void map_lines() {
    const std::string& out = a_.expansion;
    size_t seg = 0;
    uint32_t in_segment = 0;
    for (size_t pos = 0; pos < out.size();) {
      while (seg + 1 < segments_.size() && segments_[seg + 1].offset <= pos) {
        ++seg;
        in_segment = 0;
      }
      LineOrigin o;
      if (seg < segments_.size() && segments_[seg].offset <= pos) {
        const Segment& s = segments_[seg];
        o = s.origin;
        uint32_t step = std::min(in_segment, s.count - 1);
        o.line += step;
        o.source_line += step;
        ++in_segment;
      }
      line_starts_.push_back(pos);
      a_.lines.push_back(o);
      size_t nl = out.find('\n', pos);
      pos = nl == std::string::npos ? out.size() : nl + 1;
    }
  }
  // The 1-based line that starts at or holds an offset (one past the last
  // line for the end of the file).
  uint32_t line_at(uint64_t offset) const {
    auto it = std::lower_bound(line_starts_.begin(), line_starts_.end(), offset);
    return static_cast<uint32_t>(it - line_starts_.begin()) + 1;
  }

  Analysis& a_;
  PathNormalizer normal_;
  LineOrigin cur_;
  std::vector<Segment> segments_;
  std::vector<size_t> line_starts_;
  std::vector<Open> open_;
  std::vector<Capture> captures_;
  Capture closed_{BlockKind::MACRO, {}, {}, {}, false};
  int closed_block_ = -1;
  Place unclosed_;
  std::vector<Queued> queued_;
  std::vector<std::pair<size_t, uint64_t>> written_;
  std::unordered_map<std::string, int> macro_by_name_;
  std::unordered_map<std::string, uint32_t> latest_;  // a file's latest opening
  mutable uint32_t last_number_ = NO_FILE;            // file_number's last answer
  std::unordered_map<size_t, std::vector<Place>> block_bodies_;
  LabelScan labels_;
};

}  // namespace

Analysis analyze(const AnalysisInput& input) {
  Analysis a;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  Documents documents(input.documents, cwd);
  Collector collector(a, cwd);
  StringConsole console;
  RunHooks hooks{&collector, &documents, &a.expansion, input.write_files};
  a.outcome = run_mxp(input.args, input.include_env ? input.include_env->c_str() : nullptr,
                      input.console ? *input.console : console, input.limits, hooks);
  a.status = a.outcome.status;
  if (!a.outcome.place.file.empty()) a.outcome.place = PathNormalizer(cwd)(a.outcome.place);
  collector.finish();
  a.console_out = std::move(console.stdout_text);
  a.console_err = std::move(console.stderr_text);
  return a;
}

}  // namespace mxp
