// %MACRO definitions, the formal-name list and the capture of bodies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/observer.h"

namespace mxp {

struct Run;

constexpr int FORMALS_MAX = 32;  // entries of the formal-name list
constexpr int FORMALS_PER_STATEMENT = 16;

// The formal-name list of the definition or block being read, and the body
// line being encoded. Entry k of the list is parameter k (1-based) of the
// stored body: formals first, then the %LOCAL names.
struct DefineState {
  std::array<std::string, FORMALS_MAX> formal_names;
  int formal_total = 0;
  std::vector<uint8_t> body_line;
};

// name %MACRO formal, ...  ...  %ENDM
void define_macro(Run& run, const char* name);

// Reads up to max names of the rest of the statement into the formal-name
// list; returns how many were read.
uint8_t read_formals(Run& run, int max);

// Reads lines up to the closing statement that matches the one just carried
// out, writing each commented and, with keep, pushing its encoding onto the
// expansion stack. Returns the number of %LOCAL names at the outer level.
// kind and name (the macro's, a %FOR's variable) are for an observer.
uint8_t capture_body(Run& run, bool keep, BlockKind kind, std::string_view name);

void formals_clear(Run& run);
// Appends an entry; returns its number, or 0 (after error 2016) when full.
int formal_add(Run& run, const char* text);
// Lowest entry number whose text equals name, or 0.
int formal_index(const Run& run, const char* name, size_t len);

}  // namespace mxp
