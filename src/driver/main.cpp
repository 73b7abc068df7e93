#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run_mxp.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  mxp::StdConsole console;
  return mxp::run_mxp(args, std::getenv("INCLUDE"), console);
}
