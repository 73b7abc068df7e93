// The state of one preprocessor run. Every module works on a Run passed by
// reference, so one process can run the preprocessor many times.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "diagnostics/error.h"
#include "input/scanner.h"
#include "input/xfiles.h"
#include "macros/stack.h"
#include "platform/console.h"
#include "platform/files.h"
#include "symbols/lookup.h"
#include "symbols/parser.h"

namespace mxp {

struct Options {
  uint16_t quiet = 0;             // QUIET: no file-name lines, no closing line end
  uint16_t asmdirs = 1;           // ASMDIRS: write "\tlistoff" and "\tliston"
  uint16_t verbose = 0;           // VERBOSE: banner, progress dots
  std::string macfile;            // MACFILE: name of the expansion file
  uint16_t showcomments = 0;      // SHOWCOMMENTS: comments inside expansions
  std::string define;             // DEFINE: last value given
  uint16_t expandcomments = 0;    // EXPANDCOMMENTS: comments in bodies scanned as code
  std::string depfile;            // DEPFILE: make rule of the files read, written at the end
};

constexpr int FORMALS_MAX = 32;          // entries of the formal-name list
constexpr int FORMALS_PER_STATEMENT = 16;

struct Run {
  explicit Run(Console& console) : console(console) {}
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Console& console;
  Options opt;
  std::vector<std::string> include_dirs;  // INCLUDE, split at ';', each ending with a separator
  bool end_seen = false;
  uint64_t line_budget = 0;  // lines left before the run is stopped; 0 = no bound

  ErrQueue errs;
  OutputFile out;
  std::string out_name;      // expansion path

  // Current file.
  std::string cur_name;
  SourceFile* cur_file = nullptr;
  uint16_t line_no = 0;
  IncludeStack includes;
  FileCache file_cache;
  std::vector<SourceFile*> open_files;  // released at the end of the run
  bool record_files = false;            // set when a dependency file is wanted
  std::vector<std::string> files_read;  // host paths of the files opened, each once, in order
  std::unordered_set<std::string> files_seen;
  void release_file(SourceFile* f);

  // Current line.
  const uint8_t* line_start = nullptr;
  const uint8_t* scan_pos = nullptr;
  bool line_in_buf = false;          // the line lies in line_buf
  std::vector<uint8_t> line_buf;     // substituted or inserted lines
  size_t line_buf_len = 0;           // bytes of the line in line_buf

  ScanState scan;

  // Progress display.
  uint16_t progress_lines = 0;
  uint16_t progress_dots = 0;

  // Statement head.
  bool label_seen = false;
  char label_text[IDENT_MAX] = {};   // at most 31 characters

  NameTable names;
  Evaluator eval;

  ExpansionStack stack;
  uint16_t expansion_depth = 0;
  uint16_t label_counter = 0;

  // Formal-name list of the body being captured.
  std::array<std::string, FORMALS_MAX> formal_names;
  int formal_total = 0;
  std::vector<uint8_t> body_line;    // the body line being encoded
};

}  // namespace mxp
