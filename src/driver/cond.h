// Conditional and switch blocks: selection by skipping lines.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

void if_statement(Run& run, uint16_t token);
void else_statement(Run& run);
void endif_statement(Run& run);
void switch_statement(Run& run);
void case_statement(Run& run);
void endsw_statement(Run& run);

}  // namespace mxp
