// Macro calls: arguments, local labels, substitution of body lines.
#pragma once

#include <cstdint>

#include "macros/expansion_stack.h"

namespace mxp {

struct Run;
struct macro_entry;

// name arg, arg, ...
void macro_call(Run& run, const macro_entry* macro);

// Reads up to count arguments into texts entries first onward; returns how
// many the statement had.
int bind_arguments(Run& run, int count, int first);

// Reads one argument, pushes its text with a terminator and returns its
// offset; sets done at the end of the statement.
uint16_t read_argument(Run& run, bool& done);

// Builds the substituted body line at p into line_buf; returns the position
// after the body line's line feed.
const uint8_t* substitute_line(Run& run, const uint8_t* p);

// Builds the substituted body line at p in [out, room_end): returns the
// position after the body line's line feed and sets line_end just after the
// built line's own, or returns nullptr when the line does not fit.
const uint8_t* substitute_into(const Run& run, const uint8_t* p, uint8_t* out, const uint8_t* room_end,
                               uint8_t*& line_end);

// %ENDM, and %EXITM in a macro frame.
void end_macro(Run& run);

const uint8_t* read_pos_ptr(Run& run, const ReadPos& pos);

// The text of a local label: "??" and the counter with at least four digits.
void format_label(Run& run, char* out);

}  // namespace mxp
