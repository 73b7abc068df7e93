// The stored body format shared by definitions, calls and blocks.
//
// A body is a sequence of lines, each ending with a line feed, followed by
// one zero byte. Inside a line, REF followed by k (1 to 32) refers to
// parameter k; LITERAL_AMP is an '&' that never joins. Source bytes that
// would collide with these (0x00, 0x01, 0x02) are stored as REF followed by
// ESCAPE_BASE plus the byte, and replay as themselves.
#pragma once

#include <cstdint>

namespace mxp {

constexpr uint8_t REF = 0x01;
constexpr uint8_t LITERAL_AMP = 0x02;
constexpr uint8_t ESCAPE_BASE = 0x40;  // above every parameter number

constexpr bool needs_escape(uint8_t b) { return b <= LITERAL_AMP; }

}  // namespace mxp
