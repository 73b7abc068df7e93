// One run of the preprocessor over files held in memory, with everything it
// saw: what the language server answers from. Nothing is written to disk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
};

struct ObservedFile {
  std::string name;  // as mxp shows it
  std::string host;  // the path opened
  Place from;        // the %INCLUDE that opened it (empty file for the main source)
  int depth = 0;
};

struct ObservedMissing {
  std::vector<std::string> tried;
  Place at;
};

struct ObservedExpansion {
  BlockKind kind;
  std::string name;  // the macro's name; empty for %REPT and %FOR
  Place at;          // the line that started it (the call, a block's closing line)
  int depth = 0;     // 1: started from a file line
  uint64_t begin = 0, end = 0;  // its bytes in the expansion: [begin, end)
};

struct ObservedSymbol {
  std::string name;
  uint16_t value = 0;
  bool known = true;
  bool teq = false;
  Place at;
};

struct ObservedUse {
  std::string name;
  Place at;
  uint32_t column = 0;
  bool in_expansion = false;
};

struct ObservedSkip {
  std::string file;
  uint32_t first = 0, last = 0;
};

struct Analysis {
  int status = 0;
  std::string console_out, console_err;
  std::string expansion;  // the expansion file's bytes
  std::vector<ObservedDiagnostic> diagnostics;
  std::vector<ObservedFile> files;
  std::vector<ObservedMissing> missing;
  std::vector<ObservedMacro> macros;
  std::vector<ObservedExpansion> expansions;  // in the order they started
  std::vector<ObservedSymbol> symbols;        // every definition, in order: the value in force is the last before a line
  std::vector<ObservedUse> uses;
  std::vector<ObservedSkip> skipped;
  std::optional<Place> end;      // the END that ended the run
  std::optional<Place> stopped;  // where the bound on lines read stopped it
};

Analysis analyze(const AnalysisInput& input);

}  // namespace mxp
