// The preprocessor as a WebAssembly module: one exported call runs mxp as
// its main would, on files the caller has laid out in the module's
// in-memory file system, and keeps the account of that run (report_json.h)
// for the caller to read: the page places diagnostics, tells how the run
// ended and maps lines from it, with no second run. The console goes to
// descriptors 1 and 2, which the JavaScript side collects byte by byte.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "diagnostics/error.h"
#include "platform/console.h"

namespace {

// The latest run's report and expansion bytes, kept until the next run.
std::string last_report;
std::string last_expansion;
// What mxp_play_last hands out: where each of them is and its size.
uint32_t last_view[4];

// The arguments arrive as one block of NUL-terminated words.
std::vector<std::string> split_words(const char* block, uint32_t size) {
  std::vector<std::string> words;
  uint32_t start = 0;
  for (uint32_t i = 0; i < size; ++i) {
    if (block[i] != '\0') continue;
    words.emplace_back(block + start, i - start);
    start = i + 1;
  }
  return words;
}

// Out of memory before the report was made: a report of that alone.
void report_out_of_memory() {
  try {
    mxp::Analysis a;
    a.status = a.outcome.status = 1;
    a.outcome.end = mxp::RunEnd::FATAL;
    a.outcome.code = mxp::error_table[mxp::E_OUT_OF_MEMORY - 1].code;
    last_report = mxp::report_json(a);
  } catch (const std::bad_alloc&) {
    last_report.clear();
  }
}

}  // namespace

// Returns the exit status. include is the value of INCLUDE, or null when it
// is not set; a bound of 0 means none. Bounds are doubles, which JavaScript
// passes exactly up to 2^53.
extern "C" EMSCRIPTEN_KEEPALIVE int mxp_play_run(const char* args_block, uint32_t args_size, const char* include,
                                                 double max_output, double max_lines) {
  mxp::StdConsole console;
  std::string().swap(last_report);
  std::string().swap(last_expansion);
  try {
    mxp::AnalysisInput in;
    in.args = split_words(args_block, args_size);
    if (include) in.include_env = include;
    in.limits.max_output = static_cast<uint64_t>(max_output);
    in.limits.max_lines = static_cast<uint64_t>(max_lines);
    in.write_files = true;
    in.console = &console;
    mxp::Analysis a = mxp::analyze(in);
    last_report = mxp::report_json(a);
    last_expansion = std::move(a.expansion);
    return a.status;
  } catch (const std::bad_alloc&) {
    mxp::print_fatal(console, {}, 0, mxp::E_OUT_OF_MEMORY);
    report_out_of_memory();
    return 1;
  }
}

// The latest run's report (JSON, UTF-8) and expansion bytes: four words,
// the report's address and size, then the expansion's. A report of size 0
// could not be made.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* mxp_play_last() {
  last_view[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(last_report.data()));
  last_view[1] = static_cast<uint32_t>(last_report.size());
  last_view[2] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(last_expansion.data()));
  last_view[3] = static_cast<uint32_t>(last_expansion.size());
  return last_view;
}
