#include "input/line_reader.h"

#include <cstring>

#include "diagnostics/error.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr const char* INSERTED_END = "\tEND\r\n";
constexpr uint16_t PROGRESS_LINES = 10;  // lines per dot
constexpr uint16_t PROGRESS_DOTS = 50;   // dots per console line

void show_progress(Run& run) {
  InputState& in = run.in;
  if (++in.progress_lines == PROGRESS_LINES) {
    in.progress_lines = 0;
    run.console.out(".");
    ++in.progress_dots;
  }
  if (in.progress_dots == PROGRESS_DOTS) {
    in.progress_dots = 0;
    run.console.out("\n");
  }
}

}  // namespace

void use_buffer_line(Run& run) {
  run.in.line_start = run.in.line_buf.data();
  run.in.line_in_buf = true;
  run.in.scan_pos = run.in.line_start;
}

void set_buffer_line(Run& run, const char* line) {
  size_t n = std::strlen(line);
  if (run.in.line_buf.size() < n + 1) run.in.line_buf.resize(n + 1);
  std::memcpy(run.in.line_buf.data(), line, n + 1);
  run.in.line_buf_len = n;
  use_buffer_line(run);
}

void insert_end_line(Run& run) {
  set_buffer_line(run, INSERTED_END);
  queue_err(run, W_MISSING_END);
}

bool next_file_line(Run& run) {
  InputState& in = run.in;
  for (;;) {
    SourceFile* file = in.cur_file;
    if (!file->exhausted_buffer()) {
      in.line_start = file->pos;
      in.line_in_buf = false;
      in.scan_pos = in.line_start;
      ++in.line_no;
      return true;
    }
    if (next_buffer(run, file)) continue;
    if (!in.includes.empty()) return false;
    // A source written for an assembler target ends without END, as the
    // assembler's own sources do: the inserted line draws no warning there.
    if (run.target.kind == Target::NONE) insert_end_line(run);
    else set_buffer_line(run, INSERTED_END);
    ++in.line_no;
    return true;
  }
}

const uint8_t* skip_line(const uint8_t* p) {
  while (*p != '\n') ++p;
  return p + 1;
}

[[gnu::hot]] void finish_line(Run& run) {
  InputState& in = run.in;
  if (!in.line_in_buf) {
    // Every line of the buffer ends with a line feed before the mark. Most
    // statements are read up to their line end, which is found in place.
    SourceFile* f = in.cur_file;
    const uint8_t* p = in.scan_pos;
    if (p[0] == '\n') p += 1;
    else if (p[0] == '\r' && p[1] == '\n') p += 2;
    else p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(f->end - p))) + 1;
    f->pos = const_cast<uint8_t*>(p);
  }
  if (run.opt.verbose) show_progress(run);
}

const uint8_t* line_end(const Run& run) {
  return run.in.line_in_buf ? run.in.line_buf.data() + run.in.line_buf_len : run.in.cur_file->pos;
}

}  // namespace mxp
