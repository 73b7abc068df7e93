#include <gtest/gtest.h>

#include "input/unknown_directive.h"

namespace mxp {
namespace {

// Each letter inserted, deleted or changed and each pair of neighbours
// swapped costs one, whatever the case.
TEST(EditDistance, CountsInsertionsDeletionsChangesAndSwaps) {
  struct Case {
    const char* a;
    const char* b;
    size_t distance;
  } cases[] = {
      {"ENDIF", "ENDIF", 0}, {"endif", "ENDIF", 0}, {"EDNIF", "ENDIF", 1},      {"ENDIFF", "ENDIF", 1},
      {"ENIF", "ENDIF", 1},  {"ENDIG", "ENDIF", 1}, {"NEDIF", "ENDIF", 1},      {"DNEIF", "ENDIF", 2},
      {"", "ENDM", 4},       {"ENDM", "", 4},       {"ENDMACR", "endmacro", 1}, {"ELSE", "ELSEIF", 2},
      {"ABC", "CBA", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

}  // namespace
}  // namespace mxp
