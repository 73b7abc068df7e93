// What the features answer, as plain structures: places are a file, a
// line from 0 and byte columns, and only lsp/convert.h turns them into the
// protocol's JSON (positions in the client's encoding, URIs). A document
// the server does not know, or a position outside it, gets an empty answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lsp/protocol.h"
#include "lsp/statement.h"
#include "lsp/text_document.h"
#include "lsp/workspace.h"

namespace mxp::lsp {

struct ClientCaps {
  Encoding enc = Encoding::UTF16;  // of the positions it sends and takes
  bool markdown = false;           // hover text in markdown
  bool inactive_regions = false;   // takes textDocument/inactiveRegions
  bool unnecessary_tag = false;    // fades diagnostics tagged Unnecessary
  bool watch_files = false;        // registers file watchers when asked
  bool related_information = false;  // takes relatedInformation in diagnostics
};

struct Context {
  Workspace& ws;
  const ClientCaps& caps;
};

// The place a request names: its document, and the line and column of
// its position (with_position).
struct Cursor {
  std::string path;
  const TextDocument* doc = nullptr;
  const RunModel* run = nullptr;  // may be null
  uint32_t line = 0;              // 0-based
  size_t column = 0;              // bytes
  std::string_view text;          // the line
};

// A column that stands for its line's end.
constexpr size_t LINE_END = std::string::npos;

struct BytePos {
  uint32_t line = 0;  // 0-based
  size_t column = 0;  // bytes; past the line's end (LINE_END) its end
};

struct ByteRange {
  BytePos start, end;
};

// Bytes [from, to) of one line, 0-based.
constexpr ByteRange on_line(uint32_t line, size_t from, size_t to) { return {{line, from}, {line, to}}; }
// Lines first..last, 0-based, whole.
constexpr ByteRange whole_lines(uint32_t first, uint32_t last) { return {{first, 0}, {last, LINE_END}}; }

struct Location {
  std::string path;
  ByteRange range;
};

struct Hover {
  std::string text;
  bool markdown = false;  // else plain text
  std::optional<ByteRange> range;
};

struct Highlight {
  ByteRange range;
  HighlightKind kind;
};

struct CompletionItem {
  std::string label;
  CompletionKind kind;
  std::string detail;
  std::string insert;  // replaces `edit`; the text the client filters by
  ByteRange edit;
};

// Completion answers at most this many items, and says when it cut.
constexpr size_t COMPLETION_MAX = 200;

struct CompletionList {
  std::vector<CompletionItem> items;
  bool incomplete = false;
};

struct SignatureHelp {
  std::string label;
  std::vector<std::pair<size_t, size_t>> parameters;  // bytes [begin, end) of the label
  size_t active = 0;           // past the parameters when the call gives more arguments than formals
  std::string documentation;   // said when it does
};

struct DocumentSymbol {
  std::string name, detail;
  SymbolKind kind;
  ByteRange range, selection;
  std::vector<DocumentSymbol> children;
};

struct WorkspaceSymbol {
  std::string name;
  SymbolKind kind;
  Location location;
};

struct FoldingRange {
  uint32_t first, last;  // 0-based lines
};

// Another place a diagnostic concerns.
struct Related {
  Location at;
  std::string message;
};

struct Diagnostic {
  ByteRange range;
  Severity severity;
  std::string code;  // empty: none
  std::string message;
  bool unnecessary = false;  // tagged Unnecessary: code the run did not process
  std::vector<Related> related;
};

// The diagnostics to publish for a file, from the run that answers for it.
std::vector<Diagnostic> file_diagnostics(Context& cx, const std::string& path);
// The lines of a file the run did not process.
std::vector<ByteRange> inactive_ranges(Context& cx, const std::string& path);

std::optional<Location> definition(Context& cx, const Cursor& c);
// Without a name under the cursor, none.
std::vector<Location> references(Context& cx, const Cursor& c, bool with_declaration);
std::vector<Highlight> document_highlight(Context& cx, const Cursor& c);
std::optional<Hover> hover(Context& cx, const Cursor& c);
CompletionList completion(Context& cx, const Cursor& c);
std::optional<SignatureHelp> signature_help(Context& cx, const Cursor& c);
std::vector<DocumentSymbol> document_symbols(Context& cx, const Cursor& c);
std::vector<WorkspaceSymbol> workspace_symbols(Context& cx, std::string_view query);
std::vector<FoldingRange> folding_ranges(Context& cx, const Cursor& c);

}  // namespace mxp::lsp
