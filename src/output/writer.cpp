/*
 * Gathers the expansion file's text in a memory block and hands it to the output file when the
 * block runs short of room. The line writers put out the current line whole, partly commented or
 * not at all, depending on expansion depth and options. They then report its queued diagnostics
 * even if the line was hidden. start_output sets up the block, and flush_output must run before
 * anything bypasses it, or the bytes would land out of order.
 */
#include "output/writer.h"

#include <cstring>

#include "diagnostics/error.h"
#include "input/line_reader.h"
#include "output/report.h"
#include "output/target.h"
#include "state/run.h"

namespace mxp {
namespace {

// Inside expansions comment lines and commented statements are left out.
bool hide_comment_line(const Run& run) {
  // Only a ';' in the line's first byte counts: an indented comment is still written.
  return run.expansion_depth > 0 && !run.opt.showcomments && *run.in.line_start == ';';
}

bool hide_statement(const Run& run) { return run.expansion_depth > 0 && !run.opt.showcomments; }

// Reports the line's diagnostics; most lines have none.
void report_line(Run& run) {
  if (run.errs.count) flush_errs(run);
}

void write_current(Run& run, const uint8_t* from) { out_write(run, from, static_cast<size_t>(line_end(run) - from)); }

// ';' and the current line from `from` on, copied into the block together
// when they fit.
[[gnu::hot]] void write_commented(Run& run, const uint8_t* from) {
  size_t n = static_cast<size_t>(line_end(run) - from);
  OutputBlock& b = run.out_block;
  // Strictly less, to leave a byte for the ';': with 10 bytes free, 9 of text fit and 10 do not. A
  // block of size 0 always takes the slower path below.
  if (n < b.size - b.used) {
    uint8_t* at = b.bytes.get() + b.used;
    *at = ';';
    std::memcpy(at + 1, from, n);
    b.used += n + 1;
    return;
  }
  out_write(run, ";", 1);
  out_write(run, from, n);
}

}  // namespace

[[gnu::hot]] bool out_put(Run& run, const void* data, size_t size) {
  OutputBlock& b = run.out_block;
  // A large piece, such as a run of plain lines, goes to the file from
  // where it lies.
  if (size > b.size / 2) return flush_output(run) && run.out.write(data, size);
  // A piece that gets here is at most half the block, so it fits after the flush.
  if (size > b.size - b.used && !flush_output(run)) return false;
  // An empty piece may come with a null pointer, which memcpy must not be given.
  if (size) std::memcpy(b.bytes.get() + b.used, data, size);
  b.used += size;
  return true;
}

void out_write(Run& run, const void* data, size_t size) {
  if (!out_put(run, data, size)) fatal_err(run, E_WRITE_OUTPUT | ERR_TEXT, run.out_name.c_str());
}

void start_output(Run& run) {
  OutputBlock& b = run.out_block;
  b.used = 0;
  // With size 0, out_put sends every non-empty piece straight to the file.
  size_t size = run.out.is_console() ? 0 : b.wanted;
  if (size) b.bytes.reset(new uint8_t[size]);
  b.size = size;  // only once the block exists
}

bool flush_output(Run& run) {
  OutputBlock& b = run.out_block;
  // Emptied first: after a failed write nothing is handed over twice.
  size_t n = b.used;
  b.used = 0;
  return n == 0 || run.out.write(b.bytes.get(), n);
}

uint64_t put_whole_buffers(Run& run) {
  // Read before the flush, so that the difference counts only what this call drained.
  uint64_t before = run.out.drained();
  if (!flush_output(run)) fatal_err(run, E_WRITE_OUTPUT | ERR_TEXT, run.out_name.c_str());
  return run.out.drained() - before;
}

uint64_t output_offset(const Run& run) { return run.out.written() + run.out_block.used; }

void write_line(Run& run) {
  if (!hide_comment_line(run)) write_current(run, run.in.line_start);
  report_line(run);
}

void write_line_from(Run& run, std::string_view text, const uint8_t* from) {
  if (!hide_comment_line(run)) {
    out_write(run, text);
    write_current(run, from);
  }
  report_line(run);
}

// Neither hides lines nor reports diagnostics, so the caller must pass only lines that need
// neither.
void write_plain_lines(Run& run, const uint8_t* from, const uint8_t* to) {
  out_write(run, from, static_cast<size_t>(to - from));
}

void write_statement(Run& run) {
  if (!hide_statement(run)) write_commented(run, run.in.line_start);
  report_line(run);
}

// Text before the name stays live: "lab: foo 1" with name_pos at foo becomes "lab: ;foo 1".
void write_call_line(Run& run, const uint8_t* name_pos) {
  if (!hide_comment_line(run)) {
    out_write(run, run.in.line_start, static_cast<size_t>(name_pos - run.in.line_start));
    write_commented(run, name_pos);
  }
  report_line(run);
}

void write_end_line(Run& run) {
  if (run.target.kind == Target::NONE) write_line(run);
  else write_statement(run);
}

void write_listoff_line(Run& run) {
  if (run.target.kind != Target::NONE) write_target_listoff(run);
  else out_write(run, run.opt.asmdirs ? "\tlistoff\r\n" : "\r\n");
}

void write_liston_line(Run& run) {
  if (run.target.kind != Target::NONE) write_target_liston(run);
  else out_write(run, run.opt.asmdirs ? "\tliston\r\n" : "\r\n");
}

void write_include_line(Run& run, bool search, std::string_view name) {
  if (run.target.kind != Target::NONE) {
    write_statement(run);
    return;
  }
  out_write(run, search ? "$SETLNSRCH(" : "$SETLN(");
  out_write(run, name);
  out_write(run, ")");
  // A hidden statement brings no line end of its own, so the marker's line is closed here.
  if (hide_statement(run)) {
    out_write(run, "\r\n");
    report_line(run);
  } else {
    write_statement(run);
  }
}

void write_include_opened(Run& run) { write_file_marker(run); }

void write_resetln(Run& run) {
  if (run.target.kind != Target::NONE) write_file_marker(run);
  else out_write(run, "$RESETLN\r\n");
}

}  // namespace mxp
