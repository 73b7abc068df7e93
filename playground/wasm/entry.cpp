// The preprocessor as a WebAssembly module: one exported call runs mxp as
// its main would, on files the caller has laid out in the module's
// in-memory file system. The console goes to descriptors 1 and 2, which the
// JavaScript side collects byte by byte, so that an expansion written to CON
// keeps its place among the console lines, as in the program.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "driver/run_mxp.h"
#include "platform/console.h"

namespace {

// The arguments arrive as one block of NUL-terminated words.
std::vector<std::string> split_words(const char* block, uint32_t size) {
  std::vector<std::string> words;
  uint32_t start = 0;
  for (uint32_t i = 0; i < size; ++i) {
    if (block[i] != '\0') continue;
    words.emplace_back(block + start, i - start);
    start = i + 1;
  }
  return words;
}

}  // namespace

// Returns the exit status. include is the value of INCLUDE, or null when it
// is not set; a bound of 0 means none. Bounds are doubles, which JavaScript
// passes exactly up to 2^53.
extern "C" EMSCRIPTEN_KEEPALIVE int mxp_play_run(const char* args_block, uint32_t args_size, const char* include,
                                                 double max_output, double max_lines) {
  mxp::StdConsole console;
  try {
    mxp::RunLimits limits;
    limits.max_output = static_cast<uint64_t>(max_output);
    limits.max_lines = static_cast<uint64_t>(max_lines);
    return mxp::run_mxp(split_words(args_block, args_size), include, console, limits).status;
  } catch (const std::bad_alloc&) {
    mxp::print_fatal(console, {}, 0, mxp::E_OUT_OF_MEMORY);
    return 1;
  }
}
