// The console streams: standard output (banner, file names, progress) and
// standard error (diagnostics). Tests and the fuzzer capture them in memory.
#pragma once

#include <string>
#include <string_view>

namespace mxp {

class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view text) = 0;  // unbuffered
  virtual void err(std::string_view text) = 0;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens takes that number and receives console text.
void reserve_standard_streams();

// Writes straight to file descriptors 1 and 2, so every dot shows at once.
class StdConsole final : public Console {
 public:
  void out(std::string_view text) override;
  void err(std::string_view text) override;
};

// Keeps what was printed, for tests.
class StringConsole final : public Console {
 public:
  void out(std::string_view text) override { stdout_text.append(text); }
  void err(std::string_view text) override { stderr_text.append(text); }
  std::string stdout_text;
  std::string stderr_text;
};

}  // namespace mxp
