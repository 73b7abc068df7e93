#include "analysis/analysis.h"

#include <filesystem>
#include <system_error>

#include "input/documents.h"
#include "platform/letter_case.h"
#include "platform/paths.h"

namespace mxp {
namespace {

namespace fs = std::filesystem;

class Documents final : public DocumentSet {
 public:
  explicit Documents(const std::map<std::string, std::string>& docs) : docs_(docs) {
    std::error_code ec;
    cwd_ = fs::current_path(ec);
  }

  const std::string* find(std::string_view name, std::string& host) const override {
    if (docs_.empty()) return nullptr;
    fs::path path(host_path(name));
    if (path.is_relative()) path = cwd_ / path;
    std::string wanted = path.lexically_normal().string();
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
  fs::path cwd_;
};

class Collector final : public RunObserver {
 public:
  explicit Collector(Analysis& a) : a_(a) {}

  void diagnostic(const ObservedDiagnostic& d) override { a_.diagnostics.push_back(d); }
  void file_opened(std::string_view name, std::string_view host, const Place& from, int depth) override {
    a_.files.push_back({std::string(name), std::string(host), from, depth});
  }
  void include_missing(const std::vector<std::string>& tried, const Place& at) override {
    a_.missing.push_back({tried, at});
  }
  void macro_defined(const ObservedMacro& m) override { a_.macros.push_back(m); }
  void expansion_started(BlockKind kind, std::string_view name, const Place& at, uint64_t offset,
                         int depth) override {
    open_.push_back(a_.expansions.size());
    a_.expansions.push_back({kind, std::string(name), at, depth, offset, offset});
  }
  void expansion_ended(uint64_t offset, int) override {
    if (open_.empty()) return;
    a_.expansions[open_.back()].end = offset;
    open_.pop_back();
  }
  void symbol_defined(std::string_view name, uint16_t value, bool known, bool teq, const Place& at) override {
    a_.symbols.push_back({std::string(name), value, known, teq, at});
  }
  void symbol_used(std::string_view name, const Place& at, uint32_t column, bool in_expansion) override {
    a_.uses.push_back({std::string(name), at, column, in_expansion});
  }
  void lines_skipped(std::string_view file, uint32_t first, uint32_t last) override {
    a_.skipped.push_back({std::string(file), first, last});
  }
  void end_statement(const Place& at) override { a_.end = at; }
  void line_bound_reached(const Place& at) override { a_.stopped = at; }

  // Expansions a fatal error left open end where the file ends.
  void close_all(uint64_t offset) {
    while (!open_.empty()) expansion_ended(offset, 0);
  }

 private:
  Analysis& a_;
  std::vector<size_t> open_;
};

}  // namespace

Analysis analyze(const AnalysisInput& input) {
  Analysis a;
  Documents documents(input.documents);
  Collector collector(a);
  StringConsole console;
  RunHooks hooks{&collector, &documents, &a.expansion};
  a.status = run_mxp(input.args, input.include_env ? input.include_env->c_str() : nullptr, console, input.limits,
                     hooks);
  collector.close_all(a.expansion.size());
  a.console_out = std::move(console.stdout_text);
  a.console_err = std::move(console.stderr_text);
  return a;
}

}  // namespace mxp
