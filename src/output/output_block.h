// The block in which the expansion file's bytes gather before they are
// handed to the file: one write per block instead of one per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mxp {

constexpr size_t OUTPUT_BLOCK = 256 * 1024;

struct OutputBlock {
  std::vector<uint8_t> bytes;  // the block; empty while the file takes bytes as they come
  size_t used = 0;             // bytes gathered and not yet handed over
  size_t size = OUTPUT_BLOCK;  // the block start_output makes
};

}  // namespace mxp
