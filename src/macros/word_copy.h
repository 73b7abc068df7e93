// Copying a word at a time where eight bytes of room are left: a word is
// read and written whole, and the first byte that ends the copy is found in
// it with the usual zero-byte test (exact for the lowest flagged byte, the
// only one used; hence little-endian only). The source must stay readable
// for a word past its last byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mxp {

constexpr bool WORD_COPY = std::endian::native == std::endian::little;
constexpr size_t WORD = sizeof(uint64_t);

inline uint64_t load_word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, WORD);
  return w;
}

inline void store_word(uint8_t* p, uint64_t w) { std::memcpy(p, &w, WORD); }

inline uint64_t zero_bytes(uint64_t w) {
  constexpr uint64_t ONES = 0x0101010101010101u;
  constexpr uint64_t HIGHS = 0x8080808080808080u;
  return (w - ONES) & ~w & HIGHS;
}

// Copies the zero-terminated text (without its zero) to out, up to
// room_end: returns the end of the copy, or nullptr when it does not fit.
inline uint8_t* copy_text(uint8_t* out, const uint8_t* room_end, const uint8_t* text) {
  if constexpr (WORD_COPY) {
    while (room_end - out >= static_cast<ptrdiff_t>(WORD)) {
      uint64_t w = load_word(text);
      store_word(out, w);
      if (uint64_t m = zero_bytes(w)) return out + static_cast<size_t>(std::countr_zero(m)) / 8;
      text += WORD;
      out += WORD;
    }
  }
  for (; *text != 0; ++text) {
    if (out == room_end) return nullptr;
    *out++ = *text;
  }
  return out;
}

// Copies n bytes to out, up to room_end; the source has a word's slack.
inline uint8_t* copy_run(uint8_t* out, const uint8_t* room_end, const uint8_t* from, size_t n) {
  ptrdiff_t room = room_end - out;
  if (WORD_COPY && room >= static_cast<ptrdiff_t>(n + WORD)) {
    for (size_t i = 0; i < n; i += WORD) store_word(out + i, load_word(from + i));
    return out + n;
  }
  if (room < static_cast<ptrdiff_t>(n)) return nullptr;
  std::memcpy(out, from, n);
  return out + n;
}

}  // namespace mxp
