// The floor for a line-by-line filter: reads a file in 256 KB blocks,
// finds every line end with memchr and writes each block back unchanged.
// A preprocessor that looks at every line cannot beat this, so bench/run.py
// shows it beside cat (which copies inside the kernel) and mxp.
//
//   line_floor IN OUT     prints the number of lines on standard error

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 256 * 1024;

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: line_floor IN OUT\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    std::perror("line_floor");
    return 1;
  }
  std::vector<char> block(kBlock);
  unsigned long lines = 0;
  for (;;) {
    ssize_t got = read(in, block.data(), block.size());
    if (got < 0) {
      std::perror("line_floor: read");
      return 1;
    }
    if (got == 0) break;
    const char* p = block.data();
    const char* end = p + got;
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(nl) + 1;
    }
    if (!write_all(out, block.data(), static_cast<std::size_t>(got))) {
      std::perror("line_floor: write");
      return 1;
    }
  }
  std::fprintf(stderr, "%lu lines\n", lines);
  return close(out) == 0 ? 0 : 1;
}
