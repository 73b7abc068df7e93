// Tells a run's observer where an expansion starts and ends in the
// expansion file: just before its opening listing control, just after its
// closing one. Without an observer each costs one test, inlined.
#pragma once

#include "state/run.h"

namespace mxp {

// name: the macro's, or nullptr for a block.
void tell_expansion_start(Run& run, BlockKind kind, const char* name);
void tell_expansion_end(Run& run);

[[gnu::always_inline]] inline void observe_expansion_start(Run& run, BlockKind kind, const char* name) {
  if (run.observer) [[unlikely]]
    tell_expansion_start(run, kind, name);
}

[[gnu::always_inline]] inline void observe_expansion_end(Run& run) {
  if (run.observer) [[unlikely]]
    tell_expansion_end(run);
}

}  // namespace mxp
