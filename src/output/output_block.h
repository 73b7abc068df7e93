// The block in which the expansion file's bytes gather before they are
// handed to the file: one write per block instead of one per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mxp {

constexpr size_t OUTPUT_BLOCK = 256 * 1024;

struct OutputBlock {
  // Left uninitialised: a short run touches only the pages it fills.
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;               // bytes of the block; 0 while the file takes bytes as they come
  size_t used = 0;               // bytes gathered and not yet handed over
  size_t wanted = OUTPUT_BLOCK;  // the size start_output gives it
};

}  // namespace mxp
