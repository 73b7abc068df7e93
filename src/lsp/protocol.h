// The Language Server Protocol's numbers, each once and each in an enum of
// its own (a symbol's kind and a completion item's kind are different
// numbers for the same word), and the one table of the requests the server
// answers: a request is its row there, with the capability that tells the
// client of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace mxp::lsp {

struct Context;

// JSON-RPC's and the protocol's error codes.
enum class ErrorCode : int {
  PARSE_ERROR = -32700,
  INVALID_REQUEST = -32600,
  METHOD_NOT_FOUND = -32601,
  INVALID_PARAMS = -32602,
  INTERNAL_ERROR = -32603,
  SERVER_NOT_INITIALIZED = -32002,
  REQUEST_CANCELLED = -32800,
};

// window/logMessage
enum class MessageType : uint8_t { ERROR = 1, WARNING = 2, INFO = 3, LOG = 4 };

enum class SyncKind : uint8_t { NONE = 0, FULL = 1, INCREMENTAL = 2 };

enum class Severity : uint8_t { ERROR = 1, WARNING = 2, INFORMATION = 3, HINT = 4 };

enum class DiagnosticTag : uint8_t { UNNECESSARY = 1, DEPRECATED = 2 };

// textDocument/documentSymbol and workspace/symbol
enum class SymbolKind : uint8_t { FUNCTION = 12, VARIABLE = 13, CONSTANT = 14, KEY = 20, TYPE_PARAMETER = 26 };

// textDocument/completion
enum class CompletionKind : uint8_t {
  FUNCTION = 3,
  VARIABLE = 6,
  KEYWORD = 14,
  FILE = 17,
  REFERENCE = 18,
  CONSTANT = 21
};

// textDocument/documentHighlight
enum class HighlightKind : uint8_t { TEXT = 1, READ = 2, WRITE = 3 };

// workspace/didChangeWatchedFiles
enum class FileChangeType : uint8_t { CREATED = 1, CHANGED = 2, DELETED = 3 };

// The number a protocol value is sent as.
template <class E>
constexpr int number(E value) {
  return static_cast<int>(value);
}

// A request the server answers once initialized.
struct RequestRow {
  std::string_view method;
  // Reads the params, asks the feature, and returns the result to send,
  // as JSON text (a long answer is written as text, not built as objects).
  std::string (*handler)(Context& cx, const nlohmann::json& params);
  std::string_view capability;  // the member of the server's capabilities that advertises it
  std::string_view options;     // its value, as JSON text
};

std::span<const RequestRow> request_table();
// The row of a method; nullptr for a method the table does not hold.
const RequestRow* find_request(std::string_view method);

}  // namespace mxp::lsp
