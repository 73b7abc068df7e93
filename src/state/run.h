// The state of one preprocessor run. Every module works on a Run passed by
// reference, so one process can run the preprocessor many times (tests, the
// fuzzer, benchmarks). This header sits below every module; each module keeps
// its own part here as a named member.
//
// How a line flows
// ----------------
// run_mxp (driver/run_mxp.cpp) applies the options, opens the source, creates
// the expansion file and loops dispatch_statement(next_statement()) until
// end_seen. For each statement:
//
//  1. next_line (macros/next_line.cpp) makes a line current. While the
//     current frame of the expansion stack is expanding, the line is the next
//     body line with its parameters substituted (macros/invoke.cpp), built in
//     in.line_buf. Otherwise it is the next line of the current file, read
//     in place in the file's buffer (input/source_files.cpp); at the end of
//     an include file the include stack is popped and "$RESETLN" written. A
//     body or main file that runs out yields an inserted "\tEND" line.
//  2. statement_head (driver/dispatch.cpp) takes the label off the line and
//     returns the statement token. One walk over the line's head
//     (input/line_head.h) finds the label and the operation field; the
//     token there is scanned by scan_token (input/scanner.cpp). The
//     statement loops call it as next_statement, which stops at the walk
//     when the line is plain (plain_head, driver/plain_lines.h).
//  3. dispatch_statement carries out END, EQU, TEQ and %INCLUDE itself and
//     hands the rest to the handlers: %MACRO to macros/define.cpp, calls and
//     %ENDM to macros/invoke.cpp, %REPT and %FOR to macros/repeat.cpp, the
//     conditional and switch statements to driver/cond.cpp. Handlers scan
//     further tokens, evaluate expressions (symbols/evaluator.cpp) and use
//     the name table (symbols/name_table.cpp). Statements that span lines
//     read them through the same next_line.
//  4. finish_line (input/line_reader.cpp) consumes the line and advances the
//     progress display.
//  5. Exactly one writer of output/writer.cpp writes the line (as is,
//     commented, or as a call line) and then flushes the line's diagnostic.
//
// Diagnostics: queue_err (diagnostics/error.cpp) holds the diagnostics raised
// while a line is in hand; only the first one of a line is reported, by
// flush_errs (output/report.cpp), which the writer calls after the line is
// written: into the expansion file and on standard error. fatal_err prints
// at once and throws FatalError, which
// run_mxp catches: it closes the expansion file with what was written and
// returns status 1. An allocation that fails anywhere in the run throws
// std::bad_alloc, which run_mxp turns into fatal error 8002 (main does the
// same for what it allocates outside the run); fatal messages are printed
// without allocating.
//
// Shortcuts
// ---------
// The loop above is the definition; these take some of its steps in fewer
// instructions and must give the same bytes, console text and status:
//  - pass_plain_lines (driver/plain_lines.cpp): at top level a run of plain
//    file lines is written from the file's buffer in one piece; in an
//    expansion plain body lines are substituted straight into the output
//    block, a macro's from its replay plan (macros/body_plan.h, made on its
//    first call from the same decoder as substitution, macros/body.h);
//  - next_statement passes a plain line unscanned and reads a directive
//    after one blank off directly;
//  - eval_expr reads an expression of one name or number without the
//    parser (single_operand, symbols/evaluator.cpp);
//  - a macro argument's names, punctuation and numbers are stepped over
//    without the scanner's dispatch (scan_argument_end, input/scanner.cpp).
// fast_paths turns all of them off (RunLimits::fast_paths, and the tests'
// mxp_general program): the e2e cases, the fuzzer and the differential tests
// run both ways and compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "input/documents.h"
#include "input/input_state.h"
#include "input/scanner.h"
#include "macros/body_plan.h"
#include "macros/define.h"
#include "macros/expansion_stack.h"
#include "output/output_block.h"
#include "output/target.h"
#include "platform/console.h"
#include "platform/files.h"
#include "state/observer.h"
#include "symbols/evaluator.h"
#include "symbols/name_table.h"

namespace mxp {

struct Options {
  uint16_t quiet = 0;           // QUIET: no file-name lines, no closing line end
  uint16_t asmdirs = 1;         // ASMDIRS: write "\tlistoff" and "\tliston"
  uint16_t verbose = 0;         // VERBOSE: banner, progress dots
  std::string macfile;          // MACFILE: name of the expansion file
  uint16_t showcomments = 0;    // SHOWCOMMENTS: comments inside expansions
  std::string define;           // DEFINE: last value given
  uint16_t expandcomments = 0;  // EXPANDCOMMENTS: comments in bodies scanned as code
  std::string depfile;          // DEPFILE: make rule of the files read, written at the end
  uint16_t strict = 0;          // STRICT: reported errors make the exit status 2
  std::string target;           // TARGET: the assembler the expansion file is for (NASM, YASM)
};

// What statement_head leaves for the handlers.
struct StatementHead {
  bool label_seen = false;
  char label_text[IDENT_MAX] = {};  // at most 31 characters, zero-terminated
};

struct Run {
  explicit Run(Console& console_) : console(console_) {}
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Closes a source file and forgets it.
  void release_file(SourceFile* f);

  // Settings.
  Console& console;
  Options opt;
  std::vector<std::string> include_dirs;  // INCLUDE, split at ';', each ending with a separator
  bool end_seen = false;                  // END was carried out: the run stops
  uint64_t line_budget = 0;               // lines left before the run is stopped; 0 = no bound
  bool stopped_at_line_bound = false;     // the bound on lines ended the run
  uint16_t fatal_code = 0;                // the fatal error that ended the run
  Place end_place;                        // the END that ended it
  bool fast_paths = true;                 // off: no shortcut is taken (see the top of this file)

  ErrQueue errs;         // diagnostics of the line in hand
  OutputFile out;        // the expansion file
  OutputBlock out_block; // what the writers gathered for it
  std::string out_name;  // its path, as printed

  InputState in;   // current file, include stack, current line
  ScanState scan;  // the last token
  StatementHead head;

  NameTable names;  // symbols and macros
  Evaluator eval;

  DefineState def;  // formal names and the body line being encoded
  ExpansionStack stack;
  uint16_t expansion_depth = 0;  // expansions open, for the suppression rules
  uint16_t label_counter = 0;    // number of the next local label

  // The members the statement loop uses most come first; these two are
  // used by fewer lines and are kept after them.
  TargetState target;  // the assembler the expansion file is for, and its line map
  BodyPlans plans;     // replay plans of the macro bodies

  // Set by a host program (the language server), null for mxp itself.
  RunObserver* observer = nullptr;         // told what the run sees
  const DocumentSet* documents = nullptr;  // files held in memory, before the disk
};

// The file whose lines are read now, by the path the host opened (the name
// as written while none is open), and the line in hand: for an observer.
inline Place current_place(const Run& run) {
  return {run.in.cur_file ? run.in.cur_file->host : run.in.cur_name, run.in.line_no};
}

}  // namespace mxp
