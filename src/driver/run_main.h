// One run of the preprocessor, as the program's main performs it.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace mxp {

// args[0] is the source name, the rest option words; include_env is the
// value of INCLUDE or nullptr. Returns the exit status.
int run_mxp(const std::vector<std::string>& args, const char* include_env, Console& console);

}  // namespace mxp
