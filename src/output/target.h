// The expansion file written for an assembler named by TARGET (nasm, yasm).
// Only the lines mxp makes change; the source's own lines pass as ever:
//
//  - "%line N+S path" markers stand where "$SETLN" and "$RESETLN" would, so
//    that the assembler reports every line at the file and line it came
//    from. Such a marker numbers the next line N+S and every later one S
//    more: "%line 11+1 f" resumes f at line 12, "%line 12+0 f" maps every
//    following line to line 12. Paths are the ones the host opened.
//  - An expansion (macro call or repetition block) started from a file
//    line is mapped whole, nested expansions included, to the line that
//    started it; after it the file's own numbering resumes.
//  - Listing controls are nasm's "[list -]" and "[list +]"; yasm has none,
//    so an empty line stands in their place, as with NOASMDIRS.
//  - A diagnostic becomes "%error" (codes 2000 up) or a warning directive
//    between two markers, so that the assembler prints mxp's message at
//    mxp's file and line and an error fails the assembly.
//  - END is written commented: neither assembler has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "state/place.h"

namespace mxp {

struct Run;

enum class Target : uint8_t { NONE, NASM, YASM };

// The values of TARGET, in the order of Target after NONE.
inline constexpr std::array<std::string_view, 2> target_names = {"NASM", "YASM"};
static_assert(target_names.size() == static_cast<size_t>(Target::YASM));

// The target named by a TARGET value, without regard to case; an empty
// value is NONE. False for a name that is no target.
bool target_from_name(std::string_view value, Target& target);

// How an EQU or TEQ defined a symbol for the assembler (target_symbols.h).
struct WrittenSymbol {
  bool assigned = false;  // by %assign (TEQ), else by equ
  bool known = false;     // value is the one written
  uint16_t value = 0;
};

struct TargetState {
  Target kind = Target::NONE;
  uint16_t open_frames = 0;  // expansions whose listing frame is open
  uint32_t origin_line = 0;  // the line that started the outermost one
  std::string origin_path;   // and its file, as the host opened it
  // The symbols that EQU and TEQ defined for the assembler, by mxp's name.
  std::unordered_map<std::string, WrittenSymbol> symbols;
  std::string line;  // a definition being written: reused, no allocation once grown
};

// The marker for line 1 of the main file, at the top of the expansion file.
void write_target_start(Run& run);

// A marker that numbers the next line of the current file, where an include
// file starts or ends; nothing inside an expansion, whose map holds.
void write_file_marker(Run& run);

// The listing control that opens or closes an expansion, with the markers
// that map the outermost one to the line that started it.
void write_target_listoff(Run& run);
void write_target_liston(Run& run);

// The lines that make the assembler print a diagnostic ("P2017: Division by
// zero") at the file and line where it was raised (an empty path: the
// current ones), then resume the current file's numbering: appended to out.
void append_target_diagnostic(const Run& run, uint16_t code, std::string_view message, const Place& raised,
                              std::string& out);

// The message as a nasm string: in double quotes, or, when it holds a
// double quote or a control character, in backquotes with escapes.
std::string nasm_string(std::string_view text);

// The message as yasm prints it back: its preprocessor reads the text again
// as source, where a quote opens a string, ';' starts a comment and a control
// character breaks the line. Double quotes become single ones (the text stands
// in double quotes as an error), the first quote is written twice when there
// is an odd number of them, ';' outside quotes becomes ',' and control
// characters become blanks.
std::string yasm_text(std::string_view text);

}  // namespace mxp
