// Repetition blocks: %REPT and the counted, list and character forms of %FOR.
#pragma once

namespace mxp {

struct Run;

void rept_statement(Run& run);
void for_statement(Run& run);
void endrept_statement(Run& run);
void endfor_statement(Run& run);
// %EXITM with a repetition frame innermost.
void exit_block(Run& run);

}  // namespace mxp
