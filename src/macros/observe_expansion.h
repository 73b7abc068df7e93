// Tells a run's observer where an expansion starts and ends in the
// expansion file: just before its opening listing control, just after its
// closing one.
#pragma once

#include <string_view>

#include "output/writer.h"
#include "state/run.h"

namespace mxp {

inline void observe_expansion_start(Run& run, BlockKind kind, std::string_view name) {
  if (run.observer)
    run.observer->expansion_started(kind, name, current_place(run), output_offset(run), run.expansion_depth + 1);
}

inline void observe_expansion_end(Run& run) {
  if (run.observer) run.observer->expansion_ended(output_offset(run), run.expansion_depth);
}

}  // namespace mxp
