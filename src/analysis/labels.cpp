/*
 * Label definitions and operand names are gathered here for a report, one source line at a time.
 * line() records a name in column 1 as a definition and each name among a statement's operands as
 * a candidate. finish() must follow the last line, since a candidate can be sorted into uses only
 * once all definitions are known.
 */
#include "analysis/labels.h"

#include <algorithm>
#include <unordered_set>

#include "input/line_head.h"
#include "input/scanner.h"
#include "platform/letter_case.h"

namespace mxp {
namespace {

// Names are significant to this many characters, as the run keys them.
constexpr size_t NAME_SIGNIFICANT = IDENT_MAX - 1;

std::string key_of(const uint8_t* from, const uint8_t* to) {
  size_t n = std::min(static_cast<size_t>(to - from), NAME_SIGNIFICANT);
  return upper(std::string_view(reinterpret_cast<const char*>(from), n));
}

bool is_word(const uint8_t* from, const uint8_t* to, std::string_view word) {
  return same_letters(std::string_view(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from)), word);
}

}  // namespace

void LabelScan::line(const uint8_t* text, uint32_t file, uint32_t line) {
  LineHead h = walk_line_head(text, SourceText{});
  if (h.shape == SHAPE_OTHER && *h.op == '%') return;  // a directive: its operands are mxp's own
  bool symbol = h.shape == SHAPE_OPERATION && (is_word(h.op, h.op_end, "EQU") || is_word(h.op, h.op_end, "TEQ"));
  // EQU and TEQ give a name a value, so that name is no label; their operands are still read
  // below.
  if (h.label && !symbol) {
    const uint8_t* end = skip_name(text);
    defs_.push_back({key_of(text, end), file, line, 0, static_cast<uint32_t>(end - text)});
  }
  if (h.shape != SHAPE_OPERATION) return;
  for (const uint8_t* p = h.op_end;;) {
    switch (char_class[*p]) {
      case CC_LINE_END:
      case CC_COMMENT:
        return;
      case CC_IDENT: {
        const uint8_t* end = skip_name(p);
        names_.push_back({key_of(p, end), file, line, static_cast<uint32_t>(p - text), static_cast<uint32_t>(end - p)});
        p = end;
        break;
      }
      // Taken whole, or the letters of 0FFh would pass for a name.
      case CC_DIGIT:
        p = skip_name(p);  // a number, radix letters and all
        break;
      case CC_SQUOTE:
      case CC_DQUOTE: {
        uint8_t quote = *p++;
        while (*p != quote && char_class[*p] != CC_LINE_END) ++p;
        // A doubled quote, as in 'it''s', reads as two adjacent strings, so nothing inside is
        // taken for a name.
        if (*p == quote) ++p;
        break;
      }
      default:
        ++p;
        break;
    }
  }
}

void LabelScan::finish(std::vector<LabelMention>& definitions, std::vector<LabelMention>& uses,
                       const std::unordered_set<std::string>& symbols, std::vector<LabelMention>& symbol_uses) {
  std::unordered_set<std::string> defined;
  for (const LabelMention& d : defs_) defined.insert(d.name);
  for (LabelMention& n : names_) {
    // A name both defined and in symbols counts as a label use; one in neither is dropped.
    if (defined.count(n.name)) uses.push_back(std::move(n));
    else if (symbols.count(n.name)) symbol_uses.push_back(std::move(n));
  }
  definitions = std::move(defs_);
  names_.clear();
}

}  // namespace mxp
