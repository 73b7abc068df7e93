#include "input/source_files.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "diagnostics/error.h"
#include "input/documents.h"
#include "output/writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr uint32_t AREA_SLACK = 6;  // line feed before the data, CR LF and mark after

uint32_t round_up(uint64_t n, uint32_t to) { return static_cast<uint32_t>((n + to - 1) / to * to); }

void ensure_area(Run& run, SourceFile* f, uint32_t request) {
  if (f->area && f->area_size >= request + AREA_SLACK) return;
  auto* area = static_cast<uint8_t*>(std::realloc(f->area, request + AREA_SLACK));
  if (!area) fatal_err(run, E_INTERNAL | ERR_TEXT, "read_file");
  f->area = area;
  f->area_size = request + AREA_SLACK;
}

}  // namespace

namespace {

// The cached bytes of a small file, read now if it is not kept yet; nullptr
// when the file is too big for the cache or the cache is full.
const FileCache::Entry* cached_file(Run& run, const std::string& name, int fd, uint64_t length, std::string& host) {
  FileCache& cache = run.in.file_cache;
  if (length > CACHE_FILE_MAX || cache.bytes + length > CACHE_BYTES_MAX) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));  // at most CACHE_FILE_MAX
  int err = 0;
  long got = read_raw(fd, bytes.data(), bytes.size(), err);
  if (got < 0) fatal_err(run, E_READ_FAILED | ERR_TEXT, std::to_string(err).c_str());
  bytes.resize(static_cast<size_t>(got));
  cache.bytes += bytes.size();
  return &(cache.files[name] = {std::move(host), std::move(bytes)});
}

// The run owns the record from here on; until it is listed, a failed
// allocation frees it.
// Closes a descriptor unless it was handed on: an allocation that fails
// between opening a file and recording it must not leave the file open.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  ~FdGuard() { close_file(fd_); }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

SourceFile* new_source(Run& run, uint64_t length) {
  auto f = std::make_unique<SourceFile>();
  f->left = length;
  run.in.open_files.push_back(f.get());
  return f.release();
}

void record_read(Run& run, const std::string& host) {
  if (run.in.record_files && run.in.files_seen.insert(host).second) run.in.files_read.push_back(host);
}

// A file whose bytes are in memory already: a cached file or a document.
SourceFile* open_in_memory(Run& run, const uint8_t* bytes, size_t size, std::string host) {
  record_read(run, host);
  SourceFile* f = new_source(run, size);
  f->mem = bytes;
  f->host = std::move(host);
  read_file(run, f);
  return f;
}

}  // namespace

void record_missing(Run& run, const std::string& name) { record_read(run, host_path(name)); }

SourceFile* open_source(Run& run, const std::string& name) {
  if (run.documents) {
    std::string host;
    if (const std::string* text = run.documents->find(name, host))
      return open_in_memory(run, reinterpret_cast<const uint8_t*>(text->data()), text->size(), std::move(host));
  }
  const FileCache::Entry* kept = nullptr;
  if (auto it = run.in.file_cache.files.find(name); it != run.in.file_cache.files.end()) {
    kept = &it->second;
  } else {
    uint64_t length = 0;
    std::string host;
    FileIdentity identity;
    int fd = open_read_only(name, length, &host, &identity);
    if (fd < 0) return nullptr;
    FdGuard guard(fd);
    // The expansion file itself, which a source may include: first the disk
    // is given what the file's 16384-byte buffer would have put
    // there. It is read up to that length (left counts it down) although
    // it grows as its lines are written, and never kept, as it changes.
    bool expansion = identity.same_as(run.out.identity());
    if (expansion) length += put_whole_buffers(run);
    kept = expansion ? nullptr : cached_file(run, name, fd, length, host);
    if (!kept) {
      record_read(run, host);
      SourceFile* f = new_source(run, length);
      f->handle = guard.release();
      f->host = std::move(host);
      read_file(run, f);
      return f;
    }
  }
  return open_in_memory(run, kept->bytes.data(), kept->bytes.size(), kept->host);
}

void read_file(Run& run, SourceFile* f) {
  if (f->left == 0 && f->carry == 0) {
    // Only possible for an empty file: a buffer holding just the mark.
    ensure_area(run, f, 0);
    f->area[0] = '\n';
    f->end = f->pos = f->data();
    *f->end = END_OF_BUFFER;
    return;
  }
  // A buffer without a single line feed holds part of one long line: grow
  // the buffer so that the line is delivered whole.
  while (f->carry >= f->buf_size) f->buf_size *= 2;

  uint32_t carry_from = f->end ? static_cast<uint32_t>(f->end - f->data()) : 0;
  uint32_t request;
  uint64_t to_read;
  if (f->left > f->buf_size - f->carry) {
    request = f->buf_size;
    to_read = f->buf_size - f->carry;
    // Counted down, never asked again: the file is read up to the length it
    // had when opened, also one that grows meanwhile (its own expansion
    // file, which a source that includes it would otherwise write for ever).
    f->left -= to_read;
  } else {
    request = round_up(f->left + f->carry, SOURCE_ROUND);
    to_read = f->left;
    f->left = 0;
  }
  ensure_area(run, f, request);
  uint8_t* data = f->data();
  data[-1] = '\n';
  if (f->carry > 0) {
    std::memmove(data, data + carry_from, f->carry);
    data[0] = f->saved;
  }
  long got;
  if (f->mem) {
    // A document held in memory may take several blocks: mem moves on.
    std::memcpy(data + f->carry, f->mem, static_cast<size_t>(to_read));
    f->mem += to_read;
    got = static_cast<long>(to_read);
  } else {
    int err = 0;
    got = read_raw(f->handle, data + f->carry, static_cast<size_t>(to_read), err);
    if (got < 0) fatal_err(run, E_READ_FAILED | ERR_TEXT, std::to_string(err).c_str());
  }
  if (static_cast<uint64_t>(got) < to_read) f->left = 0;  // the file shrank

  uint8_t* last = data + f->carry + got - 1;
  uint8_t* mark;
  if (f->left == 0) {
    while (*last == 0x1A) --last;  // the line feed before the data stops this
    if (*last != '\n') {
      last[1] = '\r';
      last[2] = '\n';
      last += 2;
    }
    mark = last + 1;
    f->carry = 0;
  } else {
    uint8_t* lf = last;
    while (lf >= data && *lf != '\n') --lf;
    f->carry = static_cast<uint32_t>(last - lf);
    mark = lf + 1;
    f->saved = *mark;
  }
  *mark = END_OF_BUFFER;
  f->end = mark;
  f->pos = data;
}

bool next_buffer(Run& run, SourceFile* f) {
  if (f->left == 0) return false;
  read_file(run, f);
  return true;
}

void close_source(SourceFile* f) {
  if (!f) return;
  close_file(f->handle);
  std::free(f->area);
  delete f;
}

void push_include(Run& run) {
  IncludeStack& s = run.in.includes;
  if (s.top + 1 >= INCLUDE_DEPTH_MAX) fatal_err(run, E_INCLUDE_DEPTH);
  ++s.top;
  s.entries[s.top] = {run.in.cur_name, run.in.cur_file, run.in.line_no};
}

void pop_include(Run& run) {
  IncludeStack& s = run.in.includes;
  if (s.empty()) {
    queue_err(run, E_INTERNAL | ERR_TEXT, "popinc()");  // the name this message has always printed
    return;
  }
  IncludeEntry& e = s.entries[s.top];
  run.in.cur_name = std::move(e.entry_name);
  run.in.line_no = e.entry_line;
  run.release_file(run.in.cur_file);
  run.in.cur_file = e.entry_file;
  e.entry_file = nullptr;
  --s.top;
}

}  // namespace mxp
