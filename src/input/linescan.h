// The line reader (lines from files or from expansions) and the token scanner.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

// Makes the next line current: a substituted body line while the current
// frame is expanding, otherwise the next line of the current file.
void next_line(Run& run);

// Position just after the first line feed at or after p.
const uint8_t* skip_line(const uint8_t* p);

// Declares the current line consumed and advances the progress display.
void finish_line(Run& run);

// End of the current line's text (just after its line feed); valid once
// finish_line has been called.
const uint8_t* line_end(const Run& run);

// Puts line into line_buf and makes it current (the inserted END line).
void set_buffer_line(Run& run, const char* line);

uint16_t scan_token(Run& run);
void unscan(Run& run);

}  // namespace mxp
