// A place in the sources: a file, by the path the host opened (the name as
// written while no file of it is open), and a line in it, 1-based. Inside
// an expansion the line is the file line that started it, as in mxp's own
// reports. An empty file means no file was open yet.
#pragma once

#include <cstdint>
#include <string>

namespace mxp {

struct Place {
  std::string file;
  uint32_t line = 0;
};

}  // namespace mxp
