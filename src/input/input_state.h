// What the input side keeps between calls: the current file with its include
// stack, and the current line with the scanner's position in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "input/source_files.h"

namespace mxp {

struct InputState {
  // Current file.
  std::string cur_name;  // as diagnostics print it
  SourceFile* cur_file = nullptr;
  uint32_t line_no = 0;   // counts past 65535: a long file's diagnostics name their own line
  IncludeStack includes;  // files suspended by %INCLUDE
  uint32_t files_opened = 0;
  FileCache file_cache;
  std::vector<SourceFile*> open_files;  // released at the end of the run
  bool record_files = false;            // set when a dependency file is wanted
  std::vector<std::string> files_read;  // host paths of the files opened, each once, in order
  std::unordered_set<std::string> files_seen;

  // Current line. A file line is read in place in the file's buffer; a
  // substituted or inserted line lies in line_buf.
  const uint8_t* line_start = nullptr;
  const uint8_t* scan_pos = nullptr;  // the scanner's next byte
  bool line_in_buf = false;           // the line lies in line_buf
  std::vector<uint8_t> line_buf;
  size_t line_buf_len = 0;  // bytes of the line in line_buf

  // Progress display: a dot every ten finished lines.
  uint16_t progress_lines = 0;
  uint16_t progress_dots = 0;
};

}  // namespace mxp
