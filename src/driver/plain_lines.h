// Lines that pass through unchanged, told apart without the token scanner.
// Most lines of a source are plain assembly; they are recognised from the
// head walk (input/line_head.h) instead of being scanned and looked up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/line_head.h"
#include "symbols/name_table.h"

namespace mxp {

struct Run;

// END, EQU and TEQ are the operator words that the dispatcher carries out.
// Three letters, so one 24-bit word with the case folded.
constexpr bool statement_keyword(const uint8_t* name, size_t len) {
  if (len != 3) return false;
  constexpr uint32_t FOLD = 0xDFDFDF;  // letters only: other bytes never match
  uint32_t w = (uint32_t{name[0]} << 16 | uint32_t{name[1]} << 8 | name[2]) & FOLD;
  return w == ('E' << 16 | 'N' << 8 | 'D') || w == ('E' << 16 | 'Q' << 8 | 'U') || w == ('T' << 16 | 'E' << 8 | 'Q');
}

// The rule, the one place that decides it: a line is plain when its
// operation field is empty (or a comment), or a name that is no statement
// keyword and cannot name a macro. The statement head would pass such a
// line through, whatever its label. Anything else there (numbers, strings,
// '%', '$') takes the statement head, since scanning it may draw a
// diagnostic. op and op_len are the operation's name for SHAPE_OPERATION.
inline bool plain_head(const NameTable& names, LineShape shape, const uint8_t* op, size_t op_len) {
  if (shape == SHAPE_NO_OPERATION) return true;
  return shape == SHAPE_OPERATION && !statement_keyword(op, op_len) && !names.may_name_macro(op, op_len);
}

// Whether the scanner is in the modes that the statement head scans with
// and the head walk assumes (blanks skipped, no body being captured).
bool plain_modes(const Run& run);

// For a plain line at p, the position just after its operation; nullptr
// when the line needs the statement head (or the modes are not plain_modes).
const uint8_t* plain_line_operation(const Run& run, const uint8_t* p);

// Writes the plain lines that come next as the statement loop would pass
// them one by one: at top level the run that follows in the current file's
// buffer, in one piece; in an expansion the body lines, each substituted
// straight into the output block.
void pass_plain_lines(Run& run);

}  // namespace mxp
