// One run of the preprocessor, as the program's main performs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/documents.h"
#include "platform/console.h"
#include "state/observer.h"

namespace mxp {

// What a harness may set on one run. A bound of 0 means none; a run that
// passes a bound ends like a fatal error.
struct RunLimits {
  uint64_t max_output = 0;  // bytes written to the expansion file
  uint64_t max_lines = 0;   // lines read, from files and expansions
  bool fast_paths = true;   // off: every line takes the general path (state/run.h)
};

// What a host program (the language server) adds to a run.
struct RunHooks {
  RunObserver* observer = nullptr;         // told what the run sees
  const DocumentSet* documents = nullptr;  // files held in memory, looked for before the disk
  std::string* expansion = nullptr;        // receives the expansion file: no file is written
};

// args: the command line after the program's name (flags, the source name,
// option words); include_env is the value of INCLUDE or nullptr. Returns
// the exit status.
int run_mxp(const std::vector<std::string>& args, const char* include_env, Console& console,
            const RunLimits& limits = {}, const RunHooks& hooks = {});

}  // namespace mxp
