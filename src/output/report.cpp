#include "output/report.h"

#include <string>

#include "diagnostics/error.h"
#include "output/target.h"
#include "output/writer.h"
#include "state/run.h"

namespace mxp {

void flush_errs(Run& run) {
  ErrQueue& q = run.errs;
  if (q.count == 0) return;
  if (run.opt.verbose) run.console.out("\n");
  // Reset first: a failed write below is fatal and must not report again.
  int count = q.count;
  q.count = 0;
  for (int i = 0; i < count; ++i) {
    const ErrorEntry& e = error_table[q.slots[i].index - 1];
    if (counts_as_error(e.code)) ++q.errors_raised;
    std::string said = "P" + std::to_string(e.code) + ": ";
    format_message(said, e.message, q.slots[i].text);
    if (run.observer)
      observe_diagnostic(run, q.slots[i].index, q.slots[i].text, q.slots[i].raised, false, false,
                         run.out.is_open() ? output_offset(run) : 0);
    std::string line = run.in.cur_name + ":" + std::to_string(run.in.line_no) + " " + severity(e.code) + " " + said;
    if (run.out.is_open()) {
      // For a TARGET the assembler itself prints the message, at the line
      // that raised it.
      std::string file_line;
      if (run.target.kind == Target::NONE) file_line = "-----> " + line + "\r\n";
      else append_target_diagnostic(run, e.code, said, q.slots[i].raised, file_line);
      if (!out_put(run, file_line.data(), file_line.size())) {
        line += "\n";
        run.console.err(line);
        fatal_err(run, E_WRITE_OUTPUT | ERR_TEXT, run.out_name.c_str());
      }
    }
    line += "\n";
    run.console.err(line);
  }
}

}  // namespace mxp
