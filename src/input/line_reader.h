// The line reader's file side and the line it hands out: lines of the
// current file read in place, lines built in line_buf, and the end of a line.
// Which of the two the next line comes from is decided by next_line
// (macros/next_line.h), which knows the expansions.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

// Makes the next line of the current file current. At the end of the main
// file that is an inserted END line (warning 1003). Returns false at the end
// of an include file, which the caller pops.
bool next_file_line(Run& run);

// The line left in line_buf becomes current; scanning starts at its first byte.
void use_buffer_line(Run& run);

// Puts line into line_buf and makes it current (the inserted END line).
void set_buffer_line(Run& run, const char* line);

// The inserted END line with its warning, for a body or file that runs out.
void insert_end_line(Run& run);

// Position just after the first line feed at or after p.
const uint8_t* skip_line(const uint8_t* p);

// Declares the current line consumed and advances the progress display.
void finish_line(Run& run);

// End of the current line's text (just after its line feed); valid once
// finish_line has been called.
const uint8_t* line_end(const Run& run);

}  // namespace mxp
