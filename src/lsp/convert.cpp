/*
 * Turns request JSON into checked positions and cursors, and feature results into answer JSON. On
 * the way in, uinteger_of feeds position_of, which feeds range_of and cursor_of: unusable numbers
 * come back as nullopt, while a missing key or a wrong type throws. On the way out, byte ranges
 * pass through the range_of that takes a ByteRange, so clamping and column conversion happen in
 * one place. Document symbols and folding ranges skip json objects and are appended as text by
 * JsonText, which has to spell the same shapes by hand.
 */
#include "lsp/convert.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lsp/uri.h"

namespace mxp::lsp {
namespace {

constexpr uint32_t UINTEGER_MAX = std::numeric_limits<uint32_t>::max();

json position_json(const Position& p) { return {{"line", p.line}, {"character", p.character}}; }

// Saturates instead of wrapping: a plain cast would turn 2^32 + 5 into column 5.
uint32_t narrow(size_t n) { return static_cast<uint32_t>(std::min<size_t>(n, UINTEGER_MAX)); }

}  // namespace

std::optional<uint32_t> uinteger_of(const json& j) {
  if (j.is_number_unsigned()) {
    uint64_t v = j.get<uint64_t>();
    if (v > UINTEGER_MAX) return std::nullopt;
    return static_cast<uint32_t>(v);
  }
  // Must follow the unsigned test, since is_number_integer is true for unsigned values too.
  if (j.is_number_integer()) return std::nullopt;  // negative
  if (j.is_number_float()) {
    double v = j.get<double>();
    // The range is tested before the cast, because converting an out-of-range double is undefined.
    // 3.0 passes and 3.5 does not; the negated form also turns away NaN.
    if (!(v >= 0 && v <= UINTEGER_MAX) || std::floor(v) != v) return std::nullopt;
    return static_cast<uint32_t>(v);
  }
  return j.get<uint32_t>();  // throws: no number
}

std::optional<Position> position_of(const json& j) {
  // Both members are read before either is judged, so a malformed character throws even when the
  // line is merely out of range.
  auto line = uinteger_of(j.at("line"));
  auto character = uinteger_of(j.at("character"));
  if (!line || !character) return std::nullopt;
  return Position{*line, *character};
}

std::optional<Range> range_of(const json& j) {
  auto start = position_of(j.at("start"));
  auto end = position_of(j.at("end"));
  if (!start || !end) return std::nullopt;
  return Range{*start, *end};
}

std::optional<Cursor> cursor_of(Context& cx, const json& params, bool with_position) {
  const json& td = params.at("textDocument");
  auto path = uri_to_path(td.at("uri").get<std::string>());
  std::optional<Position> p;
  // Read before the path is tested, so bad params throw whatever the URI is.
  if (with_position) p = position_of(params.at("position"));
  if (!path) return std::nullopt;
  Cursor c;
  c.path = *path;
  OpenDocument* open = cx.ws.document(c.path);
  // The cursor points at the workspace's open document and owns no copy of it.
  c.doc = open ? &open->doc : nullptr;
  if (!c.doc) return std::nullopt;
  // May be null; the cursor is still returned, and features that need a run test for it.
  c.run = cx.ws.run_for(c.path);
  if (!with_position) return c;
  if (!p || p->line >= c.doc->line_count()) return std::nullopt;
  c.line = p->line;
  c.text = c.doc->line(p->line);
  c.column = bytes_of(c.text, p->character, cx.caps.enc);
  return c;
}

Range range_of(const TextDocument* doc, const ByteRange& r, Encoding enc) {
  const BytePos &s = r.start, &e = r.end;
  if (!doc || s.line >= doc->line_count() || e.line >= doc->line_count()) {
    // Lines the text does not hold: columns as bytes.
    size_t from = s.column == LINE_END ? 0 : s.column;
    // LINE_END has no length to resolve to here. From column 4 to LINE_END on one line gives the
    // empty range 4 to 4; when the end is on a later line, it falls at that line's column 0.
    size_t to = e.column != LINE_END ? e.column : s.line == e.line ? from : 0;
    return {{s.line, narrow(from)}, {e.line, narrow(to)}};
  }
  // Columns past the text are cut to the line's length, so position never gets one outside the
  // line.
  size_t to = std::min(e.column, doc->line(e.line).size());
  size_t from = std::min(s.column, doc->line(s.line).size());
  // Keeps the start from passing the end: 6 to 3 on one line becomes 3 to 3.
  if (s.line == e.line) from = std::min(from, to);
  return {doc->position(s.line, from, enc), doc->position(e.line, to, enc)};
}

json range_json(const TextDocument* doc, const ByteRange& r, Encoding enc) {
  Range p = range_of(doc, r, enc);
  return {{"start", position_json(p.start)}, {"end", position_json(p.end)}};
}

json range_json(Context& cx, const std::string& path, const ByteRange& r) {
  return range_json(cx.ws.text_of(path), r, cx.caps.enc);
}

// The range is measured against the text of the location's own file, which may differ from the
// document the request was about.
json location_json(Context& cx, const Location& l) {
  return {{"uri", cx.ws.uri_of(l.path)}, {"range", range_json(cx, l.path, l.range)}};
}

json diagnostic_json(Context& cx, const TextDocument* doc, const Diagnostic& d) {
  json out = {{"range", range_json(doc, d.range, cx.caps.enc)},
              {"severity", number(d.severity)},
              {"source", "mxp"},
              {"message", d.message}};
  // Optional members are left out when empty; hints, for example, carry no code.
  if (!d.code.empty()) out["code"] = d.code;
  if (d.unnecessary) out["tags"] = {number(DiagnosticTag::UNNECESSARY)};
  if (!d.related.empty()) {
    json related = json::array();
    for (const Related& r : d.related)
      related.push_back({{"location", location_json(cx, r.at)}, {"message", r.message}});
    out["relatedInformation"] = std::move(related);
  }
  return out;
}

json hover_json(Context& cx, const Cursor& c, const Hover& h) {
  json out = {{"contents", {{"kind", h.markdown ? "markdown" : "plaintext"}, {"value", h.text}}}};
  if (h.range) out["range"] = range_json(c.doc, *h.range, cx.caps.enc);
  return out;
}

// The filter text is the inserted word, not the label, because the edit covers only the typed
// word. After "%en" the label is "%ENDIF" but the word to match and insert is "endif".
json completion_json(Context& cx, const Cursor& c, const CompletionItem& item) {
  return {{"label", item.label},
          {"kind", number(item.kind)},
          {"detail", item.detail},
          {"filterText", item.insert},
          {"textEdit", {{"range", range_json(c.doc, item.edit, cx.caps.enc)}, {"newText", item.insert}}}};
}

// Parameters are given as begin and end offsets into the label, counted in the client's encoding.
// For "MOVE A, B" they are 5 to 6 and 8 to 9.
json signature_help_json(Context& cx, const SignatureHelp& s) {
  json parameters = json::array();
  for (auto [begin, end] : s.parameters)
    parameters.push_back({{"label", {units_of(s.label, begin, cx.caps.enc), units_of(s.label, end, cx.caps.enc)}}});
  json signature = {{"label", s.label}, {"parameters", std::move(parameters)}};
  if (!s.documentation.empty()) signature["documentation"] = s.documentation;
  return {{"signatures", {std::move(signature)}}, {"activeSignature", 0}, {"activeParameter", s.active}};
}

json workspace_symbol_json(Context& cx, const WorkspaceSymbol& s) {
  return {{"name", s.name}, {"kind", number(s.kind)}, {"location", location_json(cx, s.location)}};
}

json highlight_json(Context& cx, const Cursor& c, const Highlight& h) {
  return {{"range", range_json(c.doc, h.range, cx.caps.enc)}, {"kind", number(h.kind)}};
}

// The library's default handler throws on invalid UTF-8, so one stray byte in a source line would
// cost the whole answer.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

namespace {

// JSON text written straight into a string: for answers of thousands of
// items, where building objects first costs more than the answer.
class JsonText {
 public:
  // A reference to the caller's string, which must outlive the writer; callers also append to it
  // directly between calls.
  std::string& out;

  void string(std::string_view s) {
    // Plain ASCII without quotes, backslashes or controls is itself.
    bool plain = std::all_of(s.begin(), s.end(), [](char ch) {
      // char may be signed, and a byte such as 0xE9 would then compare as negative.
      auto c = static_cast<unsigned char>(ch);
      return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
    });
    if (plain) {
      out += '"';
      out += s;
      out += '"';
    } else {
      // dump adds the quotes itself, along with the escapes.
      out += dump(json(std::string(s)));
    }
  }
  void number(uint64_t n) { out += std::to_string(n); }
  void position(const Position& p) {
    out += R"({"line":)";
    number(p.line);
    out += R"(,"character":)";
    number(p.character);
    out += '}';
  }
  void range(const TextDocument* doc, const ByteRange& r, Encoding enc) {
    Range p = range_of(doc, r, enc);
    out += R"({"start":)";
    position(p.start);
    out += R"(,"end":)";
    position(p.end);
    out += '}';
  }
};

// Recurses once per nesting level, writing each child whole inside its parent's array.
void write_symbol(JsonText& w, Context& cx, const Cursor& c, const DocumentSymbol& s) {
  w.out += R"({"name":)";
  w.string(s.name);
  w.out += R"(,"detail":)";
  w.string(s.detail);
  w.out += R"(,"kind":)";
  w.number(static_cast<uint64_t>(number(s.kind)));
  w.out += R"(,"range":)";
  w.range(c.doc, s.range, cx.caps.enc);
  w.out += R"(,"selectionRange":)";
  w.range(c.doc, s.selection, cx.caps.enc);
  if (!s.children.empty()) {
    w.out += R"(,"children":[)";
    for (size_t i = 0; i < s.children.size(); ++i) {
      if (i) w.out += ',';
      write_symbol(w, cx, c, s.children[i]);
    }
    w.out += ']';
  }
  w.out += '}';
}

}  // namespace

std::string document_symbols_text(Context& cx, const Cursor& c, const std::vector<DocumentSymbol>& symbols) {
  std::string out = "[";
  JsonText w{out};
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (i) out += ',';
    write_symbol(w, cx, c, symbols[i]);
  }
  out += ']';
  return out;
}

// Lines are written as given, with no document to check them against.
std::string folding_ranges_text(const std::vector<FoldingRange>& ranges) {
  std::string out = "[";
  JsonText w{out};
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (i) out += ',';
    out += R"({"startLine":)";
    w.number(ranges[i].first);
    out += R"(,"endLine":)";
    w.number(ranges[i].last);
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace mxp::lsp
