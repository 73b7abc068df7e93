// Source files read in raw blocks, lines handed out in place, and the stack
// of files suspended by %INCLUDE.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mxp {

struct Run;

constexpr uint32_t SOURCE_BLOCK = 256 * 1024;      // nominal read size; lines are never cut, so it shows nowhere
constexpr uint32_t SOURCE_ROUND = 512;             // small files get their size rounded up
constexpr int INCLUDE_DEPTH_MAX = 5;               // suspended files at most
constexpr uint8_t END_OF_BUFFER = 0xFF;            // written after the last whole line
constexpr uint32_t CACHE_FILE_MAX = 16384;         // files kept in memory are this small
constexpr size_t CACHE_BYTES_MAX = 512 * 1024;     // and take this much together

struct SourceFile {
  uint8_t* pos = nullptr;            // start of the next line to deliver
  uint8_t* end = nullptr;            // end-of-buffer mark; the carried partial line starts here
  uint32_t carry = 0;                // bytes after the last line feed of the buffer
  int handle = -1;                   // operating-system file descriptor
  uint8_t* area = nullptr;           // allocation; the data starts one byte in
  uint32_t area_size = 0;            // bytes allocated
  uint32_t buf_size = SOURCE_BLOCK;  // nominal buffer size; grows for longer lines
  uint8_t saved = 0;                 // byte the mark overwrote
  uint64_t left = 0;                 // bytes of the file not read yet
  const uint8_t* mem = nullptr;      // the file's bytes when it is read from memory
  std::string host;                  // the path the host opened, for line markers
  uint32_t number = 0;               // files are numbered in the order opened, from 0

  uint8_t* data() const { return area + 1; }
  // True once every line of the buffer has been delivered. The mark is found
  // by position, so a line that starts with 0xFF is still a line.
  bool exhausted_buffer() const { return pos >= end; }
};

// Opens the file and reads its first block; nullptr when it cannot be opened.
SourceFile* open_source(Run& run, const std::string& name);

// Lists a file that could not be opened among the files read, so that a
// build that depends on the run sees it appear.
void record_missing(Run& run, const std::string& name);

// Refills the buffer when bytes are left; false when the file is exhausted.
bool next_buffer(Run& run, SourceFile* file);

// Reads the next block, carrying the partial line at the end of the last one.
void read_file(Run& run, SourceFile* file);

void close_source(SourceFile* file);

// Small files read once are kept, so that an include file read many times
// costs the disk nothing after the first time.
struct FileCache {
  struct Entry {
    std::string host;  // the name the host opened
    std::vector<uint8_t> bytes;
  };
  std::unordered_map<std::string, Entry> files;  // by the name asked for
  size_t bytes = 0;
};

struct IncludeEntry {
  std::string entry_name;  // saved cur_name
  SourceFile* entry_file = nullptr;
  uint32_t entry_line = 0;  // number of the %INCLUDE line
};

struct IncludeStack {
  IncludeEntry entries[INCLUDE_DEPTH_MAX];
  int top = -1;  // -1 when empty
  bool empty() const { return top < 0; }
};

// Suspends the current file; fatal 8012 when five files are suspended.
void push_include(Run& run);

// Closes the current file and resumes the suspended one.
void pop_include(Run& run);

}  // namespace mxp
