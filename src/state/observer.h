// What a run sees, told to a watcher as it happens: the language server
// builds its picture of a program from these events. A run without an
// observer (mxp itself) pays one test of a null pointer per event site.
//
// Places are as state/place.h says; columns are byte offsets into the line,
// 0-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/place.h"

namespace mxp {

enum class BlockKind : uint8_t { MACRO, REPT, FOR, IF, SWITCH };

struct ObservedDiagnostic {
  uint16_t code = 0;
  uint64_t offset = 0;  // where its line starts in the expansion file, when written there
  std::string message;  // "Division by zero", its text argument filled in
  Place raised;         // the statement that raised it
  Place reported;       // where mxp reports it (the line written after it, at times)
  bool hidden = false;  // behind an earlier diagnostic of its line: not reported
  bool fatal = false;   // ended the run
};

struct ObservedMacro {
  std::string name;
  std::vector<std::string> formals;
  std::vector<std::string> locals;
  Place header;       // the %MACRO line
  uint32_t end_line;  // its %ENDM line, in the same file (0: the file ended first)
  bool in_expansion;  // defined by an expansion: header.line is the line that started it
  // Filled by the analysis, not the run: the %MACRO line itself (a body
  // line when an expansion defined it), and where each line of the stored
  // body was read from, in order (no place when not known).
  Place source;
  std::vector<Place> body;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  virtual void diagnostic(const ObservedDiagnostic&) {}
  // A source file opened: the main one (depth 0) or an include file. `name`
  // is the name mxp shows, `host` the path that was opened. Files are
  // numbered from 0 in the order opened; line events name them by number.
  virtual void file_opened(std::string_view /*name*/, std::string_view /*host*/, const Place& /*from*/,
                           int /*depth*/) {}
  // A diagnostic was queued for the line in hand; it is told, reported or
  // not, when the line has been written.
  virtual void diagnostic_queued() {}
  // An %INCLUDE whose file was not found: every path tried, in order.
  virtual void include_missing(const std::vector<std::string>& /*tried*/, const Place& /*at*/) {}
  virtual void macro_defined(const ObservedMacro&) {}
  // An expansion starts or ends: a macro call (name = the macro) or a
  // %REPT / %FOR block. Offsets are bytes of the expansion file: what it
  // makes is [start offset, end offset). Expansions nest; depth 1 is one
  // started from a file line.
  virtual void expansion_started(BlockKind /*kind*/, std::string_view /*name*/, const Place& /*at*/,
                                 uint64_t /*offset*/, int /*depth*/) {}
  virtual void expansion_ended(uint64_t /*offset*/, int /*depth*/) {}
  // label EQU value / label TEQ value; known is false when the value is
  // not known to mxp (a forward reference, an operand mxp cannot read).
  virtual void symbol_defined(std::string_view /*name*/, uint16_t /*value*/, bool /*known*/, bool /*teq*/,
                              const Place& /*at*/) {}
  // A name read in one of mxp's expressions, on a file line (column) or
  // inside an expansion (column 0).
  virtual void symbol_used(std::string_view /*name*/, const Place& /*at*/, uint32_t /*column*/,
                           bool /*in_expansion*/) {}
  // Lines first..last of a file skipped by a false condition or an
  // unselected case.
  virtual void lines_skipped(std::string_view /*file*/, uint32_t /*first*/, uint32_t /*last*/) {}
  // The END statement that ended the run.
  virtual void end_statement(const Place& /*at*/) {}
  // A line became the line in hand, with the expansion file `offset`
  // bytes long: line `line` of file number `file`, whose bytes start at
  // `text` and end with a line feed; or the body line that starts
  // `body_offset` bytes into `body`, in the innermost expansion. Only a run
  // with an observer pays for these.
  virtual void file_line(uint32_t /*file*/, uint32_t /*line*/, const uint8_t* /*text*/, uint64_t /*offset*/) {}
  virtual void body_line(const uint8_t* /*body*/, uint32_t /*body_offset*/, uint64_t /*offset*/) {}
  // `count` file lines from `first` (at `text`) passed in one piece,
  // written from `offset` on.
  virtual void file_lines(uint32_t /*file*/, uint32_t /*first*/, uint32_t /*count*/, const uint8_t* /*text*/,
                          uint64_t /*offset*/) {}
  // A statement opened a block that reads lines up to its closing one: a
  // %MACRO, %REPT or %FOR body being captured (name: the macro, or the %FOR
  // variable), or the lines an %IF, %ELSE or %SWITCH skips. It ends with
  // block_closed; block_unclosed comes first when the run ends inside it.
  virtual void block_opened(BlockKind /*kind*/, std::string_view /*name*/) {}
  virtual void block_closed() {}
  virtual void block_unclosed() {}
  // The line in hand is kept as a line of the body being captured.
  virtual void body_line_kept() {}
  // The innermost repetition block starts its next pass over its body.
  virtual void iteration_started() {}
  // A symbol defined by a command-line option: the option as given.
  virtual void option_symbol(std::string_view /*name*/, uint16_t /*value*/, std::string_view /*option*/) {}
  // The run was stopped by its bound on lines read (RunLimits::max_lines),
  // reading the next line after this place. (A bound on output is a failed
  // write: fatal error 8011, told as a diagnostic.)
  virtual void line_bound_reached(const Place& /*at*/) {}
};

}  // namespace mxp
