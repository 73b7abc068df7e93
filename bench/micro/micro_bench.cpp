// Micro-benchmarks of the hot loops, so that a regression in one of them
// shows in isolation: the token scanner over typical lines, the line reader
// over a large file, and the substitution of macro body lines.
//
//   build/default/bench/mxp_micro [--benchmark_filter=Scan]

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/line_reader.h"
#include "input/scanner.h"
#include "input/source_files.h"
#include "macros/body.h"
#include "macros/invoke.h"
#include "macros/next_line.h"
#include "platform/console.h"
#include "state/run.h"

namespace {

// Lines as they come in assembly sources: instructions, labels, data with
// strings, comments, statements with expressions.
const char* const kTypicalLines[] = {
    "\tMOV\tAX, [BX+SI+12]\t; load the count\r\n",
    "LOOP1:\tCMP\tAX, 0FFFFh\r\n",
    "\tDB\t'Hello, world', 0Dh, 0Ah, '$'\r\n",
    "\tJNZ\tLOOP1\r\n",
    "; a comment line that the scanner ends at once\r\n",
    "\t%IF DEBUG AND (LEVEL GT 2)\r\n",
    "COUNT\tEQU\t(BUFSIZE / 16) + 1\r\n",
    "\tMAC\tDX, [BX+345], 29210\r\n",
};

void BM_ScanTypicalLines(benchmark::State& state) {
  mxp::StringConsole con;
  mxp::Run run(con);
  int64_t bytes = 0;
  int64_t tokens = 0;
  for (auto _ : state) {
    for (const char* line : kTypicalLines) {
      mxp::set_buffer_line(run, line);
      run.in.scan_pos = run.in.line_start;
      while (mxp::scan_token(run) != mxp::TOK_EOS) ++tokens;
      bytes += static_cast<int64_t>(run.in.line_buf_len);
    }
    run.errs.count = 0;
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kTypicalLines)));
}
BENCHMARK(BM_ScanTypicalLines);

// The same lines in the mode that returns blank runs, as bodies and
// arguments are read.
void BM_ScanTypicalLinesKeepBlanks(benchmark::State& state) {
  mxp::StringConsole con;
  mxp::Run run(con);
  run.scan.skip_blanks = false;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const char* line : kTypicalLines) {
      mxp::set_buffer_line(run, line);
      run.in.scan_pos = run.in.line_start;
      while (mxp::scan_token(run) != mxp::TOK_EOS) {
      }
      bytes += static_cast<int64_t>(run.in.line_buf_len);
    }
    run.errs.count = 0;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ScanTypicalLinesKeepBlanks);

// A temporary file of plain lines, removed at exit.
class SourceFileFixture {
 public:
  explicit SourceFileFixture(size_t size) {
    char name[] = "/tmp/mxp_micro_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    path_ = name;
    std::string text;
    text.reserve(size + 64);
    for (unsigned i = 0; text.size() < size; ++i) {
      text += kTypicalLines[i % std::size(kTypicalLines)];
    }
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    close(fd);
    size_ = text.size();
  }
  ~SourceFileFixture() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }
  size_t size() const { return size_; }

 private:
  std::string path_;
  size_t size_ = 0;
};

// next_line and finish_line over a whole file, block refills included, as
// a run reads plain lines (without the statement head).
void BM_ReadLines(benchmark::State& state) {
  static SourceFileFixture file(16 * 1000 * 1000);
  mxp::StringConsole con;
  mxp::Run run(con);
  int64_t lines = 0;
  for (auto _ : state) {
    run.in.cur_file = mxp::open_source(run, file.path());
    if (!run.in.cur_file) {
      state.SkipWithError("cannot open the temporary file");
      return;
    }
    for (;;) {
      mxp::next_line(run);
      if (run.in.line_in_buf) break;  // the END line supplied at the end of the file
      mxp::finish_line(run);
      ++lines;
    }
    run.release_file(run.in.cur_file);
    run.in.cur_file = nullptr;
    run.errs.count = 0;
    run.in.files_read.clear();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

// A stored body with parameter references ('{' k '}' stands for REF k):
// the 6-line body of the macro-call workload, plus a line whose '&' joins a
// parameter to the text after it.
std::vector<uint8_t> encode_body(const char* text) {
  std::vector<uint8_t> body;
  for (const char* p = text; *p; ++p) {
    if (*p == '{') {
      body.push_back(mxp::REF);
      body.push_back(static_cast<uint8_t>(p[1] - '0'));
      p += 2;
    } else {
      body.push_back(static_cast<uint8_t>(*p));
    }
  }
  body.push_back(0);
  return body;
}

void BM_SubstituteBody(benchmark::State& state) {
  mxp::StringConsole con;
  mxp::Run run(con);
  run.stack.init(run);
  const char* args[] = {"DX", "[BX+345]", "29210", "??0000", "??0001"};
  for (int i = 0; i < 5; ++i) run.stack.frame.texts[i] = run.stack.push_text(run, args[i], true);
  std::vector<uint8_t> body = encode_body(
      "{4}:\tMOV\t{1}, {2}\r\n"
      "\tADD\t{1}, {3}\r\n"
      "\tJNZ\t{5}\r\n"
      "\tDEC\t{1}\r\n"
      "{5}:\tCMP\t{2}, {3}\r\n"
      "\tJMP\t{4}\r\n"
      "\tDB\t{3}&H, 0\t; the count\r\n");
  int64_t bytes = 0;
  int64_t lines = 0;
  for (auto _ : state) {
    const uint8_t* p = body.data();
    while (*p != 0) {
      p = mxp::substitute_line(run, p);
      bytes += static_cast<int64_t>(run.in.line_buf_len);
      ++lines;
    }
    benchmark::DoNotOptimize(run.in.line_buf.data());
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_SubstituteBody);

}  // namespace

BENCHMARK_MAIN();
