#include "macros/next_line.h"

#include "diagnostics/error.h"
#include "input/line_reader.h"
#include "macros/invoke.h"
#include "output/writer.h"
#include "state/run.h"

namespace mxp {
namespace {

// The harness's line bound ends the run as a fatal error does, without a
// message of its own; an observer is told where.
[[noreturn, gnu::cold, gnu::noinline]] void stop_at_line_bound(Run& run) {
  run.stopped_at_line_bound = true;
  if (run.observer) run.observer->line_bound_reached(current_place(run));
  throw FatalError{};
}

// Which body line is in hand: a stored macro body, or a block body captured
// in the stack memory, read through the frame's position.
[[gnu::cold, gnu::noinline]] void tell_body_line(Run& run) {
  const expansion_frame& f = run.stack.frame;
  const uint8_t* body = f.read_pos.body ? f.read_pos.body : run.stack.text_at(f.texts[SLOT_BODY]);
  uint32_t offset = f.read_pos.body ? f.read_pos.offset : f.read_pos.offset - f.texts[SLOT_BODY];
  run.observer->body_line(body, offset, output_offset(run));
}

[[gnu::cold, gnu::noinline]] void tell_file_line(Run& run) {
  run.observer->file_line(run.in.cur_file->number, run.in.line_no, run.in.line_start, output_offset(run));
}

}  // namespace

[[gnu::hot]] void next_line(Run& run) {
  if (run.line_budget && --run.line_budget == 0) stop_at_line_bound(run);
  expansion_frame& f = run.stack.frame;
  if (f.expanding) {
    const uint8_t* at = read_pos_ptr(run, f.read_pos);
    if (*at != 0) {
      if (run.observer) [[unlikely]]
        tell_body_line(run);
      f.read_pos.offset += static_cast<uint32_t>(substitute_line(run, at) - at);
      use_buffer_line(run);
    } else {
      insert_end_line(run);
    }
    return;
  }
  while (!next_file_line(run)) {
    pop_include(run);
    write_resetln(run);
  }
  if (run.observer) [[unlikely]]
    tell_file_line(run);
}

}  // namespace mxp
