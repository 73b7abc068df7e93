// The statement head and the dispatcher.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

// Makes the next line current, takes a label off its front and returns the
// statement token. A plain line (driver/plain_lines.h) gives TOK_EOS: it is
// carried out as a statement without an operation, unscanned.
uint16_t statement_head(Run& run);

// Carries out the statement whose token statement_head has just returned.
void dispatch_statement(Run& run, uint16_t token);

}  // namespace mxp
