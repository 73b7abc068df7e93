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
  bool write_files = false;                // with expansion: the files are written as ever, and copied there
};

// How a run ended.
enum class RunEnd : uint8_t {
  COMPLETED,     // END, or the source ran out: status 0 (2 with STRICT and errors)
  FATAL,         // a fatal error: status 1
  LINE_BOUND,    // stopped by RunLimits::max_lines: status 1
  OUTPUT_BOUND,  // stopped by RunLimits::max_output: status 1, told as fatal error 8011
};

struct RunOutcome {
  int status = 0;  // the exit status
  RunEnd end = RunEnd::COMPLETED;
  uint16_t code = 0;  // FATAL and OUTPUT_BOUND: the fatal error's code
  // Where it ended: the END statement (or the line after which the END
  // was supplied), the line in hand at a fatal error or a bound; no place
  // when only the usage or the version was asked for.
  Place place;
};

// args: the command line after the program's name (flags, the source name,
// option words); include_env is the value of INCLUDE or nullptr.
RunOutcome run_mxp(const std::vector<std::string>& args, const char* include_env, Console& console,
            const RunLimits& limits = {}, const RunHooks& hooks = {});

}  // namespace mxp
