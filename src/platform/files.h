// Raw file access for the source reader and the expansion file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mxp {

// Opens an existing file read-only (name found as find_host_file finds it).
// Returns the descriptor and sets length, or -1 when the file cannot be
// opened; a directory cannot be opened, as on MS-DOS.
int open_read_only(std::string_view dos_path, uint64_t& length, std::string* host = nullptr);

// Reads up to count bytes, retrying short reads until count bytes or the end
// of the file. Returns the bytes read, or -1 with err set to the errno value.
long read_raw(int fd, uint8_t* buffer, size_t count, int& err);

void close_file(int fd);

// Creates (or truncates) the file and writes data into it. When anything
// fails the file is removed, so that no partial file is left behind.
bool write_whole_file(const std::string& host, std::string_view data);

// The file the expansion is written to, through one fixed buffer.
class OutputFile {
 public:
  static constexpr size_t BUFFER_SIZE = 16384;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates (or truncates) the file; "CON" is standard output and "NUL"
  // discards everything. Returns false when it cannot be created.
  bool create(const std::string& dos_path);
  bool is_open() const { return fd_ >= 0 || discard_; }

  // Returns false when a write to the file failed.
  bool write(const void* data, size_t size) {
    if (size <= BUFFER_SIZE - used_) {
      std::char_traits<char>::copy(buffer_ + used_, static_cast<const char*>(data), size);
      used_ += size;
      return true;
    }
    return write_slow(static_cast<const char*>(data), size);
  }
  bool write(std::string_view text) { return write(text.data(), text.size()); }
  bool put(char c) { return write(&c, 1); }

  bool flush();
  // Writes past this many bytes fail (0: no bound).
  void set_limit(uint64_t bytes) { limit_ = bytes; }
  bool limited() const { return limit_ != 0; }
  // Flushes and closes; false when anything written was lost.
  bool close();

 private:
  bool write_slow(const char* data, size_t size);
  bool drain(const char* data, size_t size);

  int fd_ = -1;
  bool owns_fd_ = false;
  bool discard_ = false;
  size_t used_ = 0;
  uint64_t limit_ = 0;
  uint64_t drained_ = 0;
  char buffer_[BUFFER_SIZE];
};

// True when both names designate the same existing file (same device and
// inode), so that creating one would destroy the other.
bool same_file(std::string_view dos_a, std::string_view dos_b);

}  // namespace mxp
