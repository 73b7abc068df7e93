// The stored body format shared by definitions, calls and blocks, and its
// one decoder.
//
// A body is a sequence of lines, each ending with a line feed, followed by
// one zero byte. Inside a line, REF followed by k (1 to 32) refers to
// parameter k; LITERAL_AMP is an '&' that never joins. Source bytes that
// would collide with these (0x00, 0x01, 0x02) are stored as REF followed by
// ESCAPE_BASE plus the byte, and replay as themselves. An '&' that touches a
// reference joins it to its neighbour and is dropped on replay.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "input/line_head.h"  // MXP_ALWAYS_INLINE

namespace mxp {

constexpr uint8_t REF = 0x01;
constexpr uint8_t LITERAL_AMP = 0x02;
constexpr uint8_t ESCAPE_BASE = 0x40;  // above every parameter number

constexpr bool needs_escape(uint8_t b) { return b <= LITERAL_AMP; }

// Bytes of a stored line that the decoder must look at; the rest stand for
// themselves.
constexpr std::array<bool, 256> make_special_body_bytes() {
  std::array<bool, 256> t{};
  t[REF] = t[LITERAL_AMP] = t['&'] = t['\n'] = true;
  return t;
}
inline constexpr std::array<bool, 256> special_body_byte = make_special_body_bytes();

// Bytes of a stored line whose replay depends on the references around
// them.
constexpr std::array<bool, 256> make_varying_body_bytes() {
  std::array<bool, 256> t{};
  t[REF] = t[LITERAL_AMP] = t['&'] = true;
  return t;
}
inline constexpr std::array<bool, 256> varying_body_byte = make_varying_body_bytes();

// Whether the stored bytes at p are a parameter reference (not an escape).
inline bool is_reference(const uint8_t* p) { return p[0] == REF && p[1] < ESCAPE_BASE; }

// Stored text, for walk_line_head (input/line_head.h): references, escapes
// and '&' depend on the arguments; a reference to a local label (parameter
// first_local to last_local), whose text is "??" and digits, keeps a label
// a name.
struct StoredText {
  int first_local = 1;
  int last_local = 0;  // none
  int label_ref(const uint8_t* p) const { return p[0] == REF && p[1] >= first_local && p[1] <= last_local ? 2 : 0; }
  static bool varies(uint8_t c) { return varying_body_byte[c]; }
};

// Decodes the stored line at p into what its replay is made of, in order:
// out.plain(p) takes the bytes from p up to the next special_body_byte,
// which stand for themselves, and returns where it stopped; out.byte(c)
// takes one decoded byte (an escape, a literal or lone '&', the closing line
// feed); out.ref(k) parameter k. Returns the position after the line's line
// feed, or nullptr as soon as a call returns false or nullptr.
template <class Sink>
MXP_ALWAYS_INLINE const uint8_t* decode_body_line(const uint8_t* p, Sink& out) {
  bool after_ref = false;
  for (;;) {
    if (!special_body_byte[*p]) {
      if (!(p = out.plain(p))) return nullptr;
      after_ref = false;
    }
    uint8_t b = *p;
    if (b == REF) {
      uint8_t k = p[1];
      p += 2;
      bool escape = k >= ESCAPE_BASE;
      if (!(escape ? out.byte(static_cast<uint8_t>(k - ESCAPE_BASE)) : out.ref(k))) return nullptr;
      after_ref = !escape;
      continue;
    }
    ++p;
    if (b == '\n') return out.byte(b) ? p : nullptr;
    // An '&' touching a reference joins; any other stays.
    if ((b == LITERAL_AMP || !(after_ref || is_reference(p))) && !out.byte('&')) return nullptr;
    after_ref = false;
  }
}

}  // namespace mxp
