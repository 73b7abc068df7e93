// Where the next line comes from: the expansion in progress or the file.
#pragma once

namespace mxp {

struct Run;

// Makes the next line current: a substituted body line while the current
// frame is expanding, otherwise the next line of the current file. The end
// of an include file pops it and writes "$RESETLN" on the way.
void next_line(Run& run);

}  // namespace mxp
