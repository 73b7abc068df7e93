// Perfect hashing of a fixed set of keys, with the multiplier found by the
// compiler: a table of keywords is looked up with one multiplication and one
// comparison, and a new keyword needs no constant found by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mxp {

// Multiply-shift: the top `bits` bits of key times the multiplier.
template <unsigned Bits>
constexpr size_t hash_slot(uint64_t key, uint64_t multiplier) {
  static_assert(Bits > 0 && Bits < 16);
  return static_cast<size_t>((key * multiplier) >> (64 - Bits));
}

// Candidates tried before the search gives up, few enough that giving up
// stays within the compiler's budget for constant evaluation. With the
// keyword tables under half full a few hundred are enough; a set that
// needs more wants more slots.
constexpr int MULTIPLIER_TRIES = 1 << 12;

// The next odd number of a fixed pseudo-random sequence (splitmix64), so
// that every build finds the same multiplier.
constexpr uint64_t next_candidate(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return (z ^ (z >> 31)) | 1;
}

// The first candidate that gives each of the keys a slot of its own, or 0
// when none of MULTIPLIER_TRIES does (as for two equal keys). Meant for a
// constexpr initializer, with a static_assert that the result is not 0.
template <unsigned Bits, size_t N>
constexpr uint64_t find_multiplier(const std::array<uint64_t, N>& keys) {
  static_assert(N <= (size_t{1} << Bits), "more keys than slots");
  uint64_t state = 0;
  for (int tries = 0; tries < MULTIPLIER_TRIES; ++tries) {
    uint64_t m = next_candidate(state);
    std::array<uint64_t, ((size_t{1} << Bits) + 63) / 64> taken{};  // a bit per slot
    bool perfect = true;
    for (uint64_t key : keys) {
      size_t slot = hash_slot<Bits>(key, m);
      uint64_t bit = uint64_t{1} << (slot % 64);
      if (taken[slot / 64] & bit) {
        perfect = false;
        break;
      }
      taken[slot / 64] |= bit;
    }
    if (perfect) return m;
  }
  return 0;
}

}  // namespace mxp
