// Lines that pass through unchanged, told apart without the token scanner.
// Most lines of a source are plain assembly; they are recognised by one walk
// over their label and operation instead of being scanned and looked up.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

// For a plain line at p, the position just after its operation; nullptr
// when the line needs the statement head. A plain line has a name or nothing
// for a label, an optional ':', and for an operation a name that is no
// statement keyword and cannot be a macro, or nothing at all. Lines with
// anything else there (numbers, strings, '%', '$') take the full path, since
// scanning those may draw a diagnostic.
const uint8_t* plain_line_operation(const Run& run, const uint8_t* p);

// Writes the plain lines that come next as the statement loop would pass
// them one by one: at top level the run that follows in the current file's
// buffer, in one piece; in an expansion the body lines, each substituted
// straight into the output block.
void pass_plain_lines(Run& run);

}  // namespace mxp
