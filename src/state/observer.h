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
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  virtual void diagnostic(const ObservedDiagnostic&) {}
  // A source file opened: the main one (depth 0) or an include file. `name`
  // is the name mxp shows, `host` the path that was opened.
  virtual void file_opened(std::string_view /*name*/, std::string_view /*host*/, const Place& /*from*/,
                           int /*depth*/) {}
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
  // The run was stopped by its bound on lines read (RunLimits::max_lines),
  // reading the next line after this place. (A bound on output is a failed
  // write: fatal error 8011, told as a diagnostic.)
  virtual void line_bound_reached(const Place& /*at*/) {}
};

}  // namespace mxp
