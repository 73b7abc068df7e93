// mxp-lsp: the language server over standard input and output. A reader
// thread takes frames off the input while the server works, so that the
// messages that arrived meanwhile are handled together: a cancellation
// among them cancels its request, and a burst of changes is run once.
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

constexpr size_t READ_BLOCK = 1 << 16;

// Every edit runs mxp again, which allocates and frees the same large
// blocks (the expansion, the report's vectors). Kept in the heap instead of
// mapped and unmapped each time, they cost no page faults: on a
// 100,000-line source that halves the time of a run.
constexpr int HEAP_KEEPS = 1 << 30;

void keep_freed_memory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, HEAP_KEEPS);
  mallopt(M_TRIM_THRESHOLD, HEAP_KEEPS);
#endif
}

constexpr const char* USAGE =
    "Usage: mxp-lsp [--stdio]\n"
    "The language server of mxp: speaks the Language Server Protocol on standard\n"
    "input and output. Editors start it; see mxp-lsp(1).\n";

class Inbox {
 public:
  // The frames of one read go in together, so that a request and its
  // cancellation sent at once are handled in one batch.
  void push(std::deque<mxp::lsp::Frame>& read) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (mxp::lsp::Frame& f : read) frames_.push_back(std::move(f));
    read.clear();
    ready_.notify_one();
  }
  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ready_.notify_one();
  }
  // Every frame waiting, after waiting for one; empty when the input ended.
  std::deque<mxp::lsp::Frame> take() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !frames_.empty(); });
    std::deque<mxp::lsp::Frame> out;
    out.swap(frames_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<mxp::lsp::Frame> frames_;
  bool closed_ = false;
};

void read_input(Inbox& inbox) {
  mxp::lsp::FrameReader reader;
  std::string block(READ_BLOCK, '\0');
  for (;;) {
    // What the pipe holds now, not a full block: fread would wait for one.
#ifdef _WIN32
    int n = _read(0, block.data(), static_cast<unsigned>(block.size()));
#else
    ssize_t n = ::read(0, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
#endif
    if (n <= 0) break;
    reader.feed(std::string_view(block).substr(0, static_cast<size_t>(n)));
    std::deque<mxp::lsp::Frame> read;
    while (reader.has_frame()) read.push_back(reader.pop());
    if (!read.empty()) inbox.push(read);
  }
  inbox.close();
}

void write_output(const std::vector<std::string>& bodies) {
  for (const std::string& body : bodies) {
    std::string f = mxp::lsp::frame(body);
    std::fwrite(f.data(), 1, f.size(), stdout);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  keep_freed_memory();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--stdio") continue;
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("mxp-lsp %s\nLicense: MIT\n", MXP_VERSION);
      return 0;
    }
    std::fprintf(stderr, "mxp-lsp: unknown argument '%s'\n%s", arg.c_str(), USAGE);
    return 2;
  }
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  mxp::lsp::ServerHost host;
  host.change_directory = [](const std::string& dir) {
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
  };
  if (const char* inc = std::getenv("INCLUDE")) host.include_env = inc;
  mxp::lsp::Server server(std::move(host));

  Inbox inbox;
  std::thread reader(read_input, std::ref(inbox));
  int status = 1;  // the input ended without exit
  for (;;) {
    std::deque<mxp::lsp::Frame> frames = inbox.take();
    if (frames.empty()) break;
    std::vector<std::string> bodies;
    for (mxp::lsp::Frame& f : frames) {
      if (!f.error.empty()) {
        if (!bodies.empty()) write_output(server.handle_batch(bodies)), bodies.clear();
        write_output(server.bad_frame(f.error));
      } else {
        bodies.push_back(std::move(f.body));
      }
    }
    if (!bodies.empty()) write_output(server.handle_batch(bodies));
    if (server.exited()) {
      status = server.exit_code();
      break;
    }
  }
  // The reader may still wait on input that never comes: leave without it.
  // exit() leaves main's objects, which it uses, in place.
  std::fflush(stdout);
  reader.detach();
  std::exit(status);
}
