// The console on Windows, in text mode as Windows programs write it: each
// line feed goes out as CR LF, unbuffered, so every dot shows at once.
#include "platform/console.h"

#include <windows.h>

namespace mxp {
namespace {

constexpr size_t CHUNK = 512;

void write_text(DWORD which, std::string_view text) {
  HANDLE h = ::GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  char chunk[CHUNK + 1];  // room for the CR of a line feed at the end
  size_t used = 0;
  auto send = [&] {
    DWORD n = 0;
    // Console output errors are ignored.
    if (used > 0) ::WriteFile(h, chunk, static_cast<DWORD>(used), &n, nullptr);
    used = 0;
  };
  for (char c : text) {
    if (used >= CHUNK) send();
    if (c == '\n') chunk[used++] = '\r';
    chunk[used++] = c;
  }
  send();
}

}  // namespace

// A closed standard stream has no handle on Windows, and the files the
// program opens never take its place: nothing to reserve.
void reserve_standard_streams() {}

void StdConsole::out(std::string_view text) { write_text(STD_OUTPUT_HANDLE, text); }
void StdConsole::err(std::string_view text) { write_text(STD_ERROR_HANDLE, text); }

}  // namespace mxp
