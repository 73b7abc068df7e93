// The expression evaluator's operator codes and element classes. The
// scanner's operator words carry them (tok_value, tok_prec), so they are
// named here, below both. The numbers are the ones they have always had.
#pragma once

#include <cstdint>

namespace mxp {

enum OpCode : uint16_t {
  OP_ADD = 0,
  OP_SUB = 1,
  OP_MUL = 2,
  OP_DIV = 3,
  OP_MOD = 4,
  OP_HIGH = 5,
  OP_LOW = 6,
  OP_AND = 7,
  OP_OR = 8,
  OP_XOR = 9,
  OP_NOT = 10,
  OP_EQ = 12,
  OP_NE = 13,
  OP_LT = 14,
  OP_LE = 15,
  OP_GT = 16,
  OP_GE = 17,
  OP_SHL = 18,
  OP_SHR = 19
};

// Element classes; an operator's class is its precedence.
enum Cls : uint8_t {
  C_END = 0,
  C_OPERAND,
  C_VALUE,
  C_OPEN,
  C_CLOSE,
  C_OR,
  C_REL,
  C_AND,
  C_ADD,
  C_MUL,
  C_NOT,
  C_BYTE,
  C_SIGN,
  CLASS_COUNT
};

}  // namespace mxp
