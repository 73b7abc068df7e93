/*
 * Hands the observer an expansion's start and end; the start adds one to the depth because callers
 * raise it only afterwards.
 */
#include "macros/observe_expansion.h"

#include "output/writer.h"

namespace mxp {

void tell_expansion_start(Run& run, BlockKind kind, const char* name) {
  run.observer->expansion_started(kind, name ? name : "", current_place(run), output_offset(run),
                                  run.expansion_depth + 1);
}

void tell_expansion_end(Run& run) { run.observer->expansion_ended(output_offset(run), run.expansion_depth); }

}  // namespace mxp
