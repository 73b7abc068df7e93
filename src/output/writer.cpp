#include "output/writer.h"

#include "diagnostics/error.h"
#include "input/line_reader.h"
#include "state/run.h"

namespace mxp {
namespace {

// Inside expansions comment lines and commented statements are left out.
bool hide_comment_line(const Run& run) {
  return run.expansion_depth > 0 && !run.opt.showcomments && *run.in.line_start == ';';
}

bool hide_statement(const Run& run) { return run.expansion_depth > 0 && !run.opt.showcomments; }

// Reports the line's diagnostics; most lines have none.
void report_line(Run& run) {
  if (run.errs.count) flush_errs(run);
}

void write_current(Run& run, const uint8_t* from) { out_write(run, from, static_cast<size_t>(line_end(run) - from)); }

}  // namespace

void out_write(Run& run, const void* data, size_t size) {
  if (!run.out.write(data, size)) fatal_err(run, E_WRITE_OUTPUT | ERR_TEXT, run.out_name.c_str());
}

void write_line(Run& run) {
  if (!hide_comment_line(run)) write_current(run, run.in.line_start);
  report_line(run);
}

void write_plain_lines(Run& run, const uint8_t* from, const uint8_t* to) {
  out_write(run, from, static_cast<size_t>(to - from));
}

void write_statement(Run& run) {
  if (!hide_statement(run)) {
    out_write(run, ";", 1);
    write_current(run, run.in.line_start);
  }
  report_line(run);
}

void write_call_line(Run& run, const uint8_t* name_pos) {
  if (!hide_comment_line(run)) {
    out_write(run, run.in.line_start, static_cast<size_t>(name_pos - run.in.line_start));
    out_write(run, ";", 1);
    write_current(run, name_pos);
  }
  report_line(run);
}

void write_listoff_line(Run& run) { out_write(run, run.opt.asmdirs ? "\tlistoff\r\n" : "\r\n"); }

void write_liston_line(Run& run) { out_write(run, run.opt.asmdirs ? "\tliston\r\n" : "\r\n"); }

void write_include_line(Run& run, bool search, std::string_view name) {
  out_write(run, search ? "$SETLNSRCH(" : "$SETLN(");
  out_write(run, name);
  out_write(run, ")");
  if (hide_statement(run)) {
    out_write(run, "\r\n");
    report_line(run);
  } else {
    write_statement(run);
  }
}

void write_resetln(Run& run) { out_write(run, "$RESETLN\r\n"); }

}  // namespace mxp
