// The language server's message handling under libFuzzer: the input is a
// sequence of JSON-RPC bodies separated by NUL bytes, handed to a server
// after a fixed initialize, one batch per message and then all at once;
// the whole input also goes through the framing reader as a raw stream.
// Any crash, leak, sanitizer report or hang is a finding; replies are not
// judged, beyond being JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

constexpr const char* INITIALIZE =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{"textDocument":{)"
    R"("hover":{"contentFormat":["markdown"]},"inactiveRegionsCapabilities":{"inactiveRegions":true},)"
    R"("publishDiagnostics":{"tagSupport":{"valueSet":[1]}}}}}})";
constexpr size_t MAX_MESSAGES = 64;

void check_json(const std::vector<std::string>& replies) {
  for (const std::string& r : replies)
    if (nlohmann::json::parse(r, nullptr, false).is_discarded()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  mxp::lsp::FrameReader reader;
  reader.feed(input);
  while (reader.has_frame()) reader.pop();

  std::vector<std::string> messages;
  for (size_t at = 0; at <= input.size() && messages.size() < MAX_MESSAGES;) {
    size_t end = input.find('\0', at);
    if (end == std::string_view::npos) end = input.size();
    messages.emplace_back(input.substr(at, end - at));
    at = end + 1;
  }
  for (int round = 0; round < 2; ++round) {
    mxp::lsp::Server server;
    check_json(server.handle(INITIALIZE));
    if (round == 0) {
      for (const std::string& m : messages) {
        check_json(server.handle(m));
        if (server.exited()) break;
      }
    } else {
      check_json(server.handle_batch(messages));
    }
  }
  return 0;
}
