// A '%' word in the operation field that is no directive: most often a
// directive misspelt. Without STRICT and a TARGET such a word passes
// through silently (for the assembler); with either, it draws warning 1009
// naming the nearest directive, by the fewest letters inserted, deleted,
// changed or swapped: "%EDNIF" -> "did you mean %ENDIF?". Under a TARGET
// the assembler's own directives (output/assembler_directives.h) are no
// unknown words, and may be the ones named, in their lower case.
//
// A word is checked where its line is carried out. Lines that a false
// condition skips, and lines of a body being stored, are not carried out:
// there only a word at most two edits from a statement that ends or
// continues that skip or body is named, because the skip or the body then
// runs on past it (%EDNIF in a false branch, %EDNM in a macro).
#pragma once

#include <cstddef>
#include <string_view>

namespace mxp {

struct Run;

enum class DirectiveContext : unsigned char {
  CARRIED_OUT,     // a line dispatched: any unknown word
  SKIPPED_IF,      // skipped in an %IF block: near %IF..., %ELSE, %ELSEIF, %ENDIF
  SKIPPED_SWITCH,  // skipped in a %SWITCH block: near %SWITCH, %CASE, %DEFAULT, %ENDSW
  STORED_BODY,     // stored in a macro or repetition body: near its openers and closers
};

// Checks the '%' word just scanned as the statement token (the scanner's
// tok_text, without the '%'), queueing the warning.
void check_unknown_directive(Run& run, DirectiveContext context);

// The edit distance between two words, without regard to case: letters
// inserted, deleted or changed, and neighbours swapped, one each.
size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace mxp
