#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "driver/run_mxp.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  mxp::reserve_standard_streams();
  mxp::StdConsole console;
  // The run catches its own failures; building its arguments can fail too.
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    mxp::RunLimits limits;
#ifdef MXP_GENERAL_PATHS_ONLY
    limits.fast_paths = false;  // the tests' build that takes no shortcut
#endif
    return mxp::run_mxp(args, std::getenv("INCLUDE"), console, limits).status;
  } catch (const std::bad_alloc&) {
    mxp::print_fatal(console, {}, 0, mxp::E_OUT_OF_MEMORY);
    return 1;
  }
}
