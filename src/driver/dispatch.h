// The statement head and the dispatcher.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

// Makes the next line current, takes a label off its front and returns the
// statement token.
uint16_t statement_head(Run& run);

// The same for the statement loops, except that a plain line
// (driver/plain_lines.h) is not scanned: it gives TOK_EOS and is carried out
// as a statement without an operation.
uint16_t next_statement(Run& run);

// Carries out the statement whose token statement_head has just returned.
void dispatch_statement(Run& run, uint16_t token);

}  // namespace mxp
