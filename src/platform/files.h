// Raw file access for the source reader and the expansion file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mxp {

// Which file an open descriptor is: its device (volume) and its number
// there, the same for every descriptor of one file under any name. Known
// only for a regular file on a disk, and only when the host told it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t number = 0;
  bool known = false;

  bool same_as(const FileIdentity& other) const {
    return known && other.known && device == other.device && number == other.number;
  }
};

// Opens an existing file read-only (name found as find_host_file finds it).
// Returns the descriptor and sets length (and identity, when asked for), or
// -1 when the file cannot be opened; a directory cannot be opened, as on
// MS-DOS.
int open_read_only(std::string_view dos_path, uint64_t& length, std::string* host = nullptr,
                   FileIdentity* identity = nullptr);

// Reads up to count bytes, retrying short reads until count bytes or the end
// of the file. Returns the bytes read, or -1 with err set to the errno value.
long read_raw(int fd, uint8_t* buffer, size_t count, int& err);

void close_file(int fd);

// Creates (or truncates) the file and writes data into it. When anything
// fails the file is removed, so that no partial file is left behind.
bool write_whole_file(const std::string& host, std::string_view data);

// The file the expansion is written to, through one fixed buffer, fully
// buffered as a stdio stream is: until flush or close the file
// receives whole buffers only, each as soon as it is full, so that it holds
// BUFFER_SIZE * floor(bytes written / BUFFER_SIZE) bytes of them. A source
// that includes its own expansion file reads back just that.
class OutputFile {
 public:
  static constexpr size_t BUFFER_SIZE = 16384;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates (or truncates) the file; with devices, "CON" is standard output
  // and "NUL" discards everything, and no other device can be created;
  // without, every name is a file (as the host takes it). Returns false
  // when it cannot be created.
  bool create(const std::string& dos_path, bool devices = true);
  // Standard output instead of a file.
  void create_console() { fd_ = 1; }
  bool is_console() const { return fd_ == 1 && !owns_fd_; }
  // Keeps the file in memory instead: nothing is created, every byte that
  // would go to the file is appended to sink.
  void create_in_memory(std::string* sink) { sink_ = sink; }
  // Appends to copy every byte the file is given, as well.
  void copy_to(std::string* copy) { copy_ = copy; }
  bool is_open() const { return fd_ >= 0 || discard_ || sink_; }

  // Returns false when a write to the file failed.
  bool write(const void* data, size_t size) {
    // A write that fills the buffer takes the slow path, which empties it.
    if (size < BUFFER_SIZE - used_) {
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
  // A write failed because it would have passed the bound.
  bool over_limit() const { return limit_ != 0 && drained_ > limit_; }
  // Bytes handed to the file itself so far (whole buffers until a flush).
  uint64_t drained() const { return drained_; }
  // Bytes written so far, handed over or not.
  uint64_t written() const { return drained_ + used_; }
  // The file created, when it is a regular file whose identity the host
  // told; unknown for the console and NUL.
  const FileIdentity& identity() const { return identity_; }
  // Flushes and closes; false when anything written was lost.
  bool close();

 private:
  bool write_slow(const char* data, size_t size);
  bool drain(const char* data, size_t size);

  int fd_ = -1;
  bool owns_fd_ = false;
  bool discard_ = false;
  std::string* sink_ = nullptr;
  std::string* copy_ = nullptr;
  size_t used_ = 0;
  uint64_t limit_ = 0;
  uint64_t drained_ = 0;
  FileIdentity identity_;
  char buffer_[BUFFER_SIZE];
};

// True when both names designate the same existing file (same device and
// inode), so that creating one would destroy the other.
bool same_file(std::string_view dos_a, std::string_view dos_b);

}  // namespace mxp
