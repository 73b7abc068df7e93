// Labels, as the assembler will see them: a name in column 1 of a line the
// run wrote for it, and the names in the operand fields of such lines that
// name one. mxp itself never reads operands; this reads them with the
// scanner's character tables, so that labels follow the language's rules
// for names, strings and comments.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace mxp {

struct LabelMention {
  std::string name;  // upper-cased, as the run keys names
  uint32_t file = 0;  // index into the run's files
  uint32_t line = 0;
  uint32_t column = 0, length = 0;  // bytes
};

class LabelScan {
 public:
  // A file line (ending with a line feed) that the run processed as a
  // statement or wrote as it stands.
  void line(const uint8_t* text, uint32_t file, uint32_t line);
  // The definitions, the uses of names defined, and the names among
  // `symbols` (upper-cased) that operands name, in the order seen.
  void finish(std::vector<LabelMention>& definitions, std::vector<LabelMention>& uses,
              const std::unordered_set<std::string>& symbols, std::vector<LabelMention>& symbol_uses);

 private:
  std::vector<LabelMention> defs_, names_;
};

}  // namespace mxp
