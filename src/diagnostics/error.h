// Error table and per-line reporting of diagnostics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/place.h"

namespace mxp {

struct Run;
class Console;

// An error index is the 1-based position of an entry in error_table; a raise
// value adds ERR_TEXT when a text argument goes with it.
//
// The indexes follow the table's order, not the printed codes: fatal errors
// (8000 up) first, then errors (2000 up), then warnings (1000 up). 8011 was
// not in the original table and 8013 to 8016, 1008 and 1009 are new, so they
// are appended at the end where every older index stays as it was.
constexpr uint16_t ERR_TEXT = 0x4000;
constexpr uint16_t ERR_INDEX_MASK = 0x3FFF;

enum ErrIndex : uint16_t {
  E_INTERNAL = 1,        // 8000
  E_READ_FAILED,         // 8001
  E_OUT_OF_MEMORY,       // 8002
  E_STACK_NOT_MARKED,    // 8003
  E_MACRO_NO_MEMORY,     // 8004
  E_STACK_NO_MEMORY,     // 8005
  E_FRAME_POP,           // 8006
  E_MACRO_TOO_LONG,      // 8007
  E_NO_INPUT,            // 8008
  E_OPEN_INPUT,          // 8009
  E_CREATE_OUTPUT,       // 8010
  E_INCLUDE_DEPTH,       // 8012
  E_OPEN_INCLUDE,        // 2000
  E_NUMBER_OVERFLOW,     // 2001
  E_ILLEGAL_DIGIT,       // 2002
  E_NUMBER_SYNTAX,       // 2003
  E_NO_CLOSING_QUOTE,    // 2004
  E_STRING_TOO_LONG,     // 2005
  E_BAD_ENDFOR,          // 2006
  E_BAD_ENDM,            // 2007
  E_BAD_ENDREPT,         // 2008
  E_BAD_EXITM,           // 2009
  E_BAD_FORMAL,          // 2010
  E_RUNAWAY_ARGUMENT,    // 2011
  E_UNEXPECTED_END,      // 2012
  E_LABEL_REQUIRED,      // 2013
  E_SWITCH_UNCLOSED,     // 2014
  E_ENDIF_MISSING,       // 2015
  E_TOO_MANY_FORMALS,    // 2016
  E_DIVISION_BY_ZERO,    // 2017
  E_FORWARD_REFERENCE,   // 2018
  E_MISSING_ARGUMENT,    // 2019
  E_MISSING_OPERATOR,    // 2020
  E_MISSING_PAREN,       // 2021
  E_OPTION_NO_PREFIX,    // 2022
  E_OPTION_NEEDS_VALUE,  // 2023
  E_OPTION_IN_BODY,      // 2024
  E_OPTION_ENV_ONLY,     // 2025
  E_EVAL_MALFUNCTION,    // 2026
  W_INCLUDE_NOT_SET,     // 1000
  W_STRING_CHARACTER,    // 1001
  W_LABEL_NOT_ALLOWED,   // 1002
  W_MISSING_END,         // 1003
  W_JUNK,                // 1004
  W_UNDEFINED_SYMBOL,    // 1005
  W_SYNTAX,              // 1006
  W_VALUE_RANGE,         // 1007
  E_WRITE_OUTPUT,        // 8011, appended so that every older index stays
  E_WRITE_DEPFILE,       // 8013
  E_UNKNOWN_TARGET,      // 8014
  E_UNKNOWN_OPTION,      // 8015
  E_OPTION_VALUE,        // 8016
  W_TARGET_SYMBOL,       // 1008
  W_UNKNOWN_DIRECTIVE,   // 1009
  ERR_COUNT = W_UNKNOWN_DIRECTIVE
};

struct ErrorEntry {
  uint16_t code;        // number printed after the letter P
  const char* message;  // printf-style: "%s" is the text, "%%" a percent sign
};

extern const std::array<ErrorEntry, ERR_COUNT> error_table;

constexpr int ERR_QUEUE_SLOTS = 5;
constexpr int ERR_TEXT_MAX = 31;  // longer text arguments are cut
constexpr int ERR_PER_LINE = 1;   // only the first diagnostic of a line counts

struct ErrQueue {
  struct Slot {
    uint16_t index;               // error index
    char text[ERR_TEXT_MAX + 1];  // text argument, zero-terminated
    // With a TARGET or an observer: the place in hand when it was raised,
    // which may lie before the line it is reported with.
    Place raised;
  };
  uint8_t count = 0;
  Slot slots[ERR_QUEUE_SLOTS] = {};
  uint32_t errors_raised = 0;  // codes 2000 to 7999, reported or hidden behind a line's first: STRICT
};

constexpr uint16_t ERROR_CODE_MIN = 2000;  // lower codes are warnings
constexpr uint16_t FATAL_CODE_MIN = 8000;

// The class of a code: the one place that says which codes are warnings,
// errors and fatal errors.
enum class Severity : uint8_t { WARNING, ERROR, FATAL };
constexpr Severity severity_of(uint16_t code) {
  return code >= FATAL_CODE_MIN ? Severity::FATAL : code >= ERROR_CODE_MIN ? Severity::ERROR : Severity::WARNING;
}
// Errors count for STRICT; fatal errors end the run instead.
constexpr bool counts_as_error(uint16_t code) { return severity_of(code) == Severity::ERROR; }

// The word a report prints after the line number, padded to one width.
constexpr const char* severity(uint16_t code) {
  return severity_of(code) == Severity::WARNING ? "Warning" : "Error  ";
}

// Thrown by fatal_err; the top of the run catches it and ends with status 1.
struct FatalError {};

// Holds a diagnostic for the line in hand; reported by flush_errs.
void queue_err(Run& run, uint16_t raise, const char* text = nullptr);

// Tells the run's observer of a diagnostic raised at `raised` (an empty
// file: where the run is now) and reported, if at all, where the run is now:
// in the expansion file at `offset`, when written there.
void observe_diagnostic(Run& run, uint16_t index, const char* text, const Place& raised, bool hidden, bool fatal,
                        uint64_t offset = 0);

// Prints a fatal error on the standard error stream and unwinds the run.
[[noreturn]] void fatal_err(Run& run, uint16_t raise, const char* text = nullptr);

// Prints the message of a fatal error, with the file part when file_name is
// not empty. It allocates nothing, so that it can report running out of
// memory; main uses it for failures outside a run.
void print_fatal(Console& console, std::string_view file_name, uint32_t line_no, uint16_t raise,
                 const char* text = nullptr);

// Appends a message format filled with its text argument to out.
template <class Sink>
void format_message(Sink& out, const char* format, const char* text) {
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      for (const char* t = text ? text : ""; *t; ++t) out.push_back(*t);
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out.push_back('%');
      ++p;
    } else {
      out.push_back(*p);
    }
  }
}

}  // namespace mxp
