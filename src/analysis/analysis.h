// One run of the preprocessor over files held in memory, and the account of
// everything it saw: what the language server and the playground read,
// instead of scanning the source or the console text again. Nothing is
// written to disk.
//
// Places (state/place.h) name a file by its absolute, normal path (the
// document's key when the file came from a document) and a 1-based line.
// An empty file is no place: the command line, or nothing known.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/error.h"
#include "driver/run_mxp.h"
#include "state/observer.h"

namespace mxp {

struct AnalysisInput {
  // The command line after the program's name, as for mxp: flags, the
  // source's name, option words. The run works in the process's current
  // directory, as mxp does: relative names in %INCLUDE are taken from there.
  std::vector<std::string> args;
  std::optional<std::string> include_env;  // INCLUDE, when set
  // Open documents by absolute host path: they stand for the files on disk
  // (or for files not on disk yet). A name the run opens matches a
  // document exactly first, then without regard to case.
  std::map<std::string, std::string> documents;
  RunLimits limits;
  // Set: the run writes its files as mxp does (the playground's file
  // system), and prints on this console instead of keeping the text.
  bool write_files = false;
  Console* console = nullptr;
};

constexpr uint32_t NO_FILE = UINT32_MAX;

struct ObservedFile {
  std::string name;  // as mxp shows it
  std::string host;  // absolute and normal
  Place from;        // the %INCLUDE that opened it (no place for the main source)
  int depth = 0;
};

struct ObservedMissing {
  std::vector<std::string> tried;  // every path tried, as the run named them
  Place at;                        // the %INCLUDE
};

struct ObservedExpansion {
  BlockKind kind;
  std::string name;  // the macro's name; empty for %REPT and %FOR
  Place at;          // the file line in hand when it started, as mxp reports it: the call, or a block's closing line
  Place source;      // the statement itself: the call line, or a block's opening line; in a body, that body's line
  int parent = -1;   // the expansion it ran in; -1: started from a file line
  uint32_t iteration = 0;   // the parent's pass (0-based) it ran in, when the parent is a block
  uint32_t iterations = 0;  // a block's passes over its body; 1 for a call
  int macro = -1;           // a call: the definition called (index into macros)
  int depth = 0;            // 1: started from a file line
  uint64_t begin = 0, end = 0;          // its bytes in the expansion: [begin, end)
  uint32_t first_line = 0, end_line = 0;  // its lines of the expansion, 1-based: [first_line, end_line)
};

struct ObservedSymbol {
  std::string name;
  uint16_t value = 0;
  bool known = true;
  bool teq = false;
  Place at;            // the file line in hand (no place when given by an option)
  Place source;        // the statement itself: `at`, or the body line when an expansion defined it
  std::string option;  // given by an option: the option as written ("DEFINE=DEBUG", "-D LEVEL=3")
};

struct ObservedUse {
  std::string name;
  Place at;
  Place source;         // the line the name stands on: `at`, or a body line
  uint32_t column = 0;  // byte column on a file line (0 inside an expansion)
  bool in_expansion = false;
};

// A label in column 1 of a line the run wrote as it stands, and the names
// in the operand fields of the lines it processed that name one.
struct ObservedLabel {
  std::string name;
  Place at;
  uint32_t column = 0;  // byte columns: 0 for a definition
  uint32_t length = 0;
};

// A %REPT or %FOR block: where its body runs, and its variable.
struct ObservedBlock {
  BlockKind kind;
  std::string variable;  // a %FOR's; empty for %REPT
  Place open, close;     // its opening and closing lines (close: none when the run ended inside it)
  int expansion = -1;    // its expansion, when it ran
};

struct ObservedSkip {
  std::string file;
  uint32_t first = 0, last = 0;
};

// A diagnostic, with every place it concerns.
struct ReportedDiagnostic {
  uint16_t code = 0;
  Severity severity = Severity::WARNING;
  std::string message;     // its text argument filled in
  Place reported;          // where mxp reports it: the file line written before it
  Place raised;            // the statement that raised it (for an expansion, the file line that started it)
  Place body;              // raised while a body ran: the body line (no place otherwise)
  Place opened;            // a block the run ended inside: the line that opened it
  uint32_t output_line = 0;  // its line in the expansion file, 1-based; 0 when not written there
  bool hidden = false;     // behind an earlier diagnostic of its line: not reported
  bool fatal = false;
};

// Where one line of the expansion file came from: the file line in hand
// (for an expansion, the file line that started it) and the line itself
// (a body line of the definition, when in an expansion).
struct LineOrigin {
  uint32_t file = NO_FILE;  // index into files
  uint32_t line = 0;
  uint32_t source_file = NO_FILE;
  uint32_t source_line = 0;
  int expansion = -1;  // the innermost expansion it belongs to
};

struct Analysis {
  RunOutcome outcome;  // how the run ended, and where
  int status = 0;      // outcome.status
  std::string console_out, console_err;
  std::string expansion;  // the expansion file's bytes
  std::vector<ReportedDiagnostic> diagnostics;
  std::vector<ObservedFile> files;  // in the order opened: LineOrigin::file indexes it
  std::vector<ObservedMissing> missing;
  std::vector<ObservedMacro> macros;
  std::vector<ObservedExpansion> expansions;  // in the order they started
  std::vector<ObservedBlock> blocks;          // %REPT and %FOR blocks, in the order opened
  std::vector<ObservedSymbol> symbols;        // every definition, in order: the value in force is the last before a line
  std::vector<ObservedUse> uses;
  std::vector<ObservedLabel> labels, label_uses;
  // Symbols named in the operand fields of the lines the run wrote (an
  // instruction's operand, which mxp itself never reads).
  std::vector<ObservedLabel> operand_uses;
  std::vector<ObservedSkip> skipped;
  std::vector<LineOrigin> lines;  // one per line of the expansion file
  std::optional<Place> end;       // the END that ended the run
  std::optional<Place> stopped;   // where the bound on lines read stopped it
};

Analysis analyze(const AnalysisInput& input);

}  // namespace mxp
