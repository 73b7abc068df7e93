// Reports of the diagnostics queued for a line: into the expansion file
// (while it is open), in the form the TARGET asks for, and on the standard
// error stream.
#pragma once

namespace mxp {

struct Run;

// Reports the queued diagnostics, then empties the queue. The writers call
// it after each line; the run once more at its end.
void flush_errs(Run& run);

}  // namespace mxp
