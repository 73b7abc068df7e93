// One run of the preprocessor, as the program's main performs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace mxp {

// What a harness may set on one run. A bound of 0 means none; a run that
// passes a bound ends like a fatal error.
struct RunLimits {
  uint64_t max_output = 0;  // bytes written to the expansion file
  uint64_t max_lines = 0;   // lines read, from files and expansions
  bool fast_paths = true;   // off: every line takes the general path (state/run.h)
};

// args[0] is the source name, the rest option words; include_env is the
// value of INCLUDE or nullptr. Returns the exit status.
int run_mxp(const std::vector<std::string>& args, const char* include_env, Console& console,
            const RunLimits& limits = {});

}  // namespace mxp
