#include "input/unknown_directive.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "diagnostics/error.h"
#include "input/assembler_directives.h"
#include "input/keywords.h"
#include "input/lexemes.h"
#include "platform/letter_case.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr size_t WORD_MAX = IDENT_MAX;  // the scanner keeps no more of a word
constexpr size_t NEAR_IN_SKIP = 2;      // edits from a word the skip or body looks for

// The directives of the target's preprocessor; none without a target.
std::span<const std::string_view> assembler_directives(Target target) {
  switch (target) {
    case Target::NASM:
      return nasm_directives;
    case Target::YASM:
      return yasm_directives;
    case Target::NONE:
      break;
  }
  return {};
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether a skip or a stored body of this context acts on the statement.
bool looked_for(DirectiveContext context, uint16_t token) {
  switch (context) {
    case DirectiveContext::SKIPPED_IF:
      return (statement_flags(token) & STMT_IF) || token == TOK_ELSE || token == TOK_ELSEIF || token == TOK_ENDIF;
    case DirectiveContext::SKIPPED_SWITCH:
      return token == TOK_SWITCH || token == TOK_CASE || token == TOK_DEFAULT || token == TOK_ENDSW;
    case DirectiveContext::STORED_BODY:
      return statement_flags(token) & (STMT_OPENS_BODY | STMT_CLOSES_BODY);
    case DirectiveContext::CARRIED_OUT:
      break;
  }
  return true;
}

}  // namespace

size_t edit_distance(std::string_view a, std::string_view b) {
  a = a.substr(0, WORD_MAX);
  b = b.substr(0, WORD_MAX);
  auto at = [](std::string_view w, size_t i) { return upper_ascii(static_cast<uint8_t>(w[i])); };
  // Rows of the table for a's first i - 2, i - 1 and i letters.
  std::array<size_t, WORD_MAX + 1> back2{}, back{}, row{};
  for (size_t j = 0; j <= b.size(); ++j) back[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t changed = back[j - 1] + (at(a, i - 1) == at(b, j - 1) ? 0 : 1);
      row[j] = std::min({back[j] + 1, row[j - 1] + 1, changed});
      if (i > 1 && j > 1 && at(a, i - 1) == at(b, j - 2) && at(a, i - 2) == at(b, j - 1))
        row[j] = std::min(row[j], back2[j - 2] + 1);
    }
    back2 = back;
    back = row;
  }
  return back[b.size()];
}

void check_unknown_directive(Run& run, DirectiveContext context) {
  if (!run.opt.strict && run.target.kind == Target::NONE) return;
  std::string_view word(run.scan.tok_text, run.scan.tok_text_len);
  // %1 and %%name are the assembler's macro parameters and local labels.
  if (word.empty() || !is_letter(word[0])) return;
  std::span<const std::string_view> assembler = assembler_directives(run.target.kind);
  for (std::string_view known : assembler)
    if (same_letters(word, known)) return;
  size_t best = SIZE_MAX;
  std::string_view nearest;
  for (const Directive& d : directive_table) {
    if (!looked_for(context, d.token)) continue;
    size_t n = edit_distance(word, d.name);
    if (n < best) best = n, nearest = d.name;
  }
  if (context != DirectiveContext::CARRIED_OUT) {
    if (best > NEAR_IN_SKIP) return;
  } else {
    for (std::string_view known : assembler) {
      size_t n = edit_distance(word, known);
      if (n < best) best = n, nearest = known;
    }
  }
  std::string named = "%" + std::string(nearest);
  queue_err(run, W_UNKNOWN_DIRECTIVE | ERR_TEXT, named.c_str());
}

}  // namespace mxp
