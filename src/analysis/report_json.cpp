/*
 * Turns an Analysis into one JSON text in a single pass, appending to a growing string.
 * ReportWriter walks the lists of the run in a fixed order and hands keys and values to Writer,
 * which alone decides where commas go. Strings pass through append_json_string, so bytes that are
 * not UTF-8 cannot spoil the output. File paths shrink to indexes into "files" where possible, and
 * the origins of the expansion's lines are folded into arithmetic spans.
 */
#include "analysis/report_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <unordered_map>

namespace mxp {
namespace {

// The length of the well-formed UTF-8 sequence at p (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when there is none.
size_t utf8_length(const unsigned char* p, size_t left) {
  // Checks the bound before the byte, so a sequence cut off by the end of the text fails instead
  // of being read past it.
  auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < left && p[i] >= lo && p[i] <= hi;
  };
  // Read without a test, so left must be at least 1.
  unsigned char b = p[0];
  // C0 and C1 could only start overlong forms; they and stray continuation bytes fall through to
  // 0.
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // The second byte carries the extra limits: after E0 it starts at A0, since E0 9F would be
    // overlong, and after ED it ends at 9F, since ED A0 begins the surrogates.
    unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    // After F0 anything below 90 is overlong, and after F4 anything above 8F lies past U+10FFFF.
    unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

void append_escaped_byte(std::string& out, unsigned char b) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += "\\u00";
  out += HEX[b >> 4];
  out += HEX[b & 0xF];
}

// The characters that JSON writes with a backslash and a letter.
struct ShortEscape {
  char c;
  const char* text;
};
constexpr ShortEscape SHORT_ESCAPES[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}};

// Appends to out instead of returning a string, so that the report is built in one buffer.
void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    unsigned char b = p[i];
    if (b >= 0x80) {
      size_t n = utf8_length(p + i, text.size() - i);
      if (n == 0) append_escaped_byte(out, b);
      else out.append(text.substr(i, n));
      i += n ? n : 1;
      continue;
    }
    const ShortEscape* e = std::find_if(std::begin(SHORT_ESCAPES), std::end(SHORT_ESCAPES),
                                        [b](const ShortEscape& s) { return s.c == static_cast<char>(b); });
    if (e != std::end(SHORT_ESCAPES)) out += e->text;
    else if (b < 0x20) append_escaped_byte(out, b);
    else out += static_cast<char>(b);
    ++i;
  }
  out += '"';
}

// Names by enumerator, in the order of each enumeration.
constexpr const char* KIND_NAMES[] = {"macro", "rept", "for", "if", "switch"};
constexpr const char* SEVERITY_NAMES[] = {"warning", "error", "fatal"};
constexpr const char* END_NAMES[] = {"completed", "fatal", "line_bound", "output_bound"};
// An enumerator inserted before the last one without a name here would shift the later names and
// let the last index run past its array. The order itself is not checked.
static_assert(static_cast<size_t>(BlockKind::SWITCH) + 1 == std::size(KIND_NAMES));
static_assert(static_cast<size_t>(Severity::FATAL) + 1 == std::size(SEVERITY_NAMES));
static_assert(static_cast<size_t>(RunEnd::OUTPUT_BOUND) + 1 == std::size(END_NAMES));

const char* kind_name(BlockKind k) { return KIND_NAMES[static_cast<size_t>(k)]; }
const char* severity_name(Severity s) { return SEVERITY_NAMES[static_cast<size_t>(s)]; }
const char* end_name(RunEnd e) { return END_NAMES[static_cast<size_t>(e)]; }

// JSON written as it goes; a value after a key or first in its container
// takes no comma.
class Writer {
 public:
  // The container is itself a value, so it may need a comma before it; what comes first inside it
  // does not.
  void open(char c) {
    separate();
    out_ += c;
    first_ = true;
  }
  // Clearing first_ matters for an empty container too: whatever follows the closing bracket needs
  // a comma.
  void close(char c) {
    out_ += c;
    first_ = false;
  }
  // Sets first_ so that the value after the colon takes no comma. The name is written unescaped,
  // so it must hold nothing that JSON would escape.
  void key(const char* name) {
    separate();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    first_ = true;
  }
  void number(int64_t n) {
    separate();
    // Room for the longest int64_t, 20 characters with its sign, so to_chars cannot fail; it
    // writes no terminator and its end pointer gives the length.
    char digits[24];
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }
  void boolean(bool b) {
    separate();
    out_ += b ? "true" : "false";
  }
  void string(std::string_view s) {
    separate();
    append_json_string(out_, s);
  }
  void null() {
    separate();
    out_ += "null";
  }
  void reserve(size_t bytes) { out_.reserve(bytes); }
  // Moves the text out, which ends the use of this writer.
  std::string take() { return std::move(out_); }

 private:
  // Called before each value and key. In {"a":1,"b":2} the key a finds first_ set by the brace, 1
  // finds it set by the key, and b finds it cleared by 1 and writes the comma.
  void separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_;
  bool first_ = true;
};

// An index as JSON has it: none is -1.
int64_t index_or_none(uint32_t i) { return i == NO_FILE ? -1 : static_cast<int64_t>(i); }

class ReportWriter {
 public:
  // Keeps a reference, so the analysis must outlive the writer.
  explicit ReportWriter(const Analysis& a) : a_(a) {
    // A file opened several times keeps its lowest index, because try_emplace leaves an existing
    // entry alone.
    for (size_t i = 0; i < a.files.size(); ++i) first_opening_.try_emplace(a.files[i].host, i);
  }

  std::string write() {
    w_.reserve(size_guess());
    w_.open('{');
    outcome();
    w_.key("status");
    w_.number(a_.status);
    list("files", a_.files, [this](const ObservedFile& f) { observed_file(f); });
    list("missing", a_.missing, [this](const ObservedMissing& m) { missing(m); });
    list("macros", a_.macros, [this](const ObservedMacro& m) { macro(m); });
    list("expansions", a_.expansions, [this](const ObservedExpansion& e) { expansion(e); });
    list("blocks", a_.blocks, [this](const ObservedBlock& b) { block(b); });
    list("symbols", a_.symbols, [this](const ObservedSymbol& s) { symbol(s); });
    list("uses", a_.uses, [this](const ObservedUse& u) { use(u); });
    list("labels", a_.labels, [this](const ObservedLabel& l) { label(l); });
    list("label_uses", a_.label_uses, [this](const ObservedLabel& l) { label(l); });
    list("operand_uses", a_.operand_uses, [this](const ObservedLabel& l) { label(l); });
    list("skipped", a_.skipped, [this](const ObservedSkip& s) { skip(s); });
    list("diagnostics", a_.diagnostics, [this](const ReportedDiagnostic& d) { diagnostic(d); });
    lines();
    optional_place("end", a_.end);
    optional_place("stopped", a_.stopped);
    w_.close('}');
    return w_.take();
  }

 private:
  // Each call of each must write exactly one value; the commas between items come from Writer.
  template <class List, class Each>
  void list(const char* name, const List& items, Each each) {
    w_.key(name);
    w_.open('[');
    for (const auto& item : items) each(item);
    w_.close(']');
  }
  void number(const char* name, int64_t n) {
    w_.key(name);
    w_.number(n);
  }
  void flag(const char* name, bool b) {
    w_.key(name);
    w_.boolean(b);
  }
  void text(const char* name, std::string_view s) {
    w_.key(name);
    w_.string(s);
  }
  // Most places are in the file of the place before.
  void file(const std::string& host) {
    // The last lookup is kept, so a run of places in one file costs a string comparison each and
    // no hashing. The initial state, an empty host with index -1, agrees with itself.
    if (host != last_host_) {
      auto it = first_opening_.find(host);
      last_host_ = host;
      last_index_ = it == first_opening_.end() ? -1 : static_cast<int64_t>(it->second);
    }
    if (last_index_ < 0) w_.string(host);
    else w_.number(last_index_);
  }
  void place_value(const Place& p) {
    // An empty file name is the mark of no place, whatever the line says.
    if (p.file.empty()) {
      w_.null();
      return;
    }
    w_.open('{');
    w_.key("file");
    file(p.file);
    number("line", p.line);
    w_.close('}');
  }
  void place(const char* name, const Place& p) {
    w_.key(name);
    place_value(p);
  }
  // An absent place becomes a default one, whose empty file makes it null; the key is written
  // either way.
  void optional_place(const char* name, const std::optional<Place>& p) { place(name, p ? *p : Place{}); }

  void outcome() {
    w_.key("outcome");
    w_.open('{');
    text("end", end_name(a_.outcome.end));
    number("status", a_.outcome.status);
    number("code", a_.outcome.code);
    place("place", a_.outcome.place);
    w_.close('}');
  }

  void observed_file(const ObservedFile& f) {
    w_.open('{');
    text("name", f.name);
    text("host", f.host);
    place("from", f.from);
    number("depth", f.depth);
    w_.close('}');
  }

  void missing(const ObservedMissing& m) {
    w_.open('{');
    list("tried", m.tried, [this](const std::string& t) { w_.string(t); });
    place("at", m.at);
    w_.close('}');
  }

  void macro(const ObservedMacro& m) {
    w_.open('{');
    text("name", m.name);
    list("formals", m.formals, [this](const std::string& s) { w_.string(s); });
    list("locals", m.locals, [this](const std::string& s) { w_.string(s); });
    place("header", m.header);
    number("end_line", m.end_line);
    flag("in_expansion", m.in_expansion);
    place("source", m.source);
    list("body", m.body, [this](const Place& p) { place_value(p); });
    w_.close('}');
  }

  void expansion(const ObservedExpansion& e) {
    w_.open('{');
    text("kind", kind_name(e.kind));
    text("name", e.name);
    place("at", e.at);
    place("source", e.source);
    number("parent", e.parent);
    number("iteration", e.iteration);
    number("iterations", e.iterations);
    number("macro", e.macro);
    number("depth", e.depth);
    number("begin", static_cast<int64_t>(e.begin));
    number("end", static_cast<int64_t>(e.end));
    number("first_line", e.first_line);
    number("end_line", e.end_line);
    w_.close('}');
  }

  void block(const ObservedBlock& b) {
    w_.open('{');
    text("kind", kind_name(b.kind));
    text("variable", b.variable);
    place("open", b.open);
    place("close", b.close);
    number("expansion", b.expansion);
    w_.close('}');
  }

  void symbol(const ObservedSymbol& s) {
    w_.open('{');
    text("name", s.name);
    number("value", s.value);
    flag("known", s.known);
    flag("teq", s.teq);
    place("at", s.at);
    place("source", s.source);
    text("option", s.option);
    w_.close('}');
  }

  void use(const ObservedUse& u) {
    w_.open('{');
    text("name", u.name);
    place("at", u.at);
    place("source", u.source);
    number("column", u.column);
    flag("in_expansion", u.in_expansion);
    w_.close('}');
  }

  // Serves definitions, label uses and operand uses alike, as all three lists hold the same
  // record.
  void label(const ObservedLabel& l) {
    w_.open('{');
    text("name", l.name);
    place("at", l.at);
    number("column", l.column);
    number("length", l.length);
    w_.close('}');
  }

  void skip(const ObservedSkip& s) {
    w_.open('{');
    // The file stands directly in the record, not in a place, because a skip has a range of lines.
    w_.key("file");
    file(s.file);
    number("first", s.first);
    number("last", s.last);
    w_.close('}');
  }

  void diagnostic(const ReportedDiagnostic& d) {
    w_.open('{');
    number("code", d.code);
    text("severity", severity_name(d.severity));
    text("message", d.message);
    place("reported", d.reported);
    place("raised", d.raised);
    place("body", d.body);
    place("opened", d.opened);
    number("output_line", d.output_line);
    flag("hidden", d.hidden);
    flag("fatal", d.fatal);
    w_.close('}');
  }

  // A span of lines, as the header describes it.
  struct Span {
    // Zero means that no span has been started.
    uint32_t count = 0;
    LineOrigin first;
    int64_t line_step = 0, source_step = 0;
  };
  // Takes o into the span when it continues it.
  static bool extend(Span& s, const LineOrigin& o) {
    const LineOrigin& f = s.first;
    // Each property that a span states just once must be equal throughout it.
    if (s.count == 0 || o.file != f.file || o.source_file != f.source_file || o.expansion != f.expansion) return false;
    int64_t line_step = static_cast<int64_t>(o.line) - f.line;
    int64_t source_step = static_cast<int64_t>(o.source_line) - f.source_line;
    if (s.count == 1) {
      s.line_step = line_step;
      s.source_step = source_step;
    } else if (line_step != s.line_step * s.count || source_step != s.source_step * s.count) {
      return false;
    }
    ++s.count;
    return true;
  }
  // The numbers are told apart by position only, so their order is part of the format. Spans
  // follow one another in one flat array without brackets of their own.
  void span_numbers(const Span& s) {
    for (int64_t n : {static_cast<int64_t>(s.count), index_or_none(s.first.file), static_cast<int64_t>(s.first.line),
                      s.line_step, index_or_none(s.first.source_file), static_cast<int64_t>(s.first.source_line),
                      s.source_step, static_cast<int64_t>(s.first.expansion)})
      w_.number(n);
  }
  void lines() {
    w_.key("lines");
    w_.open('{');
    number("count", static_cast<int64_t>(a_.lines.size()));
    w_.key("spans");
    w_.open('[');
    Span span;
    for (const LineOrigin& o : a_.lines) {
      if (extend(span, o)) continue;
      if (span.count) span_numbers(span);
      // A span of a single line keeps both steps at 0.
      span = {1, o};
    }
    // The last span has no successor to push it out. With no lines at all count is still 0 and the
    // array stays empty.
    if (span.count) span_numbers(span);
    w_.close(']');
    w_.close('}');
  }

  // About the report's size, so that it is written without copies.
  size_t size_guess() const {
    size_t records = a_.files.size() + a_.missing.size() + a_.macros.size() + a_.expansions.size() + a_.blocks.size() +
                     a_.symbols.size() + a_.uses.size() + a_.labels.size() + a_.label_uses.size() + a_.operand_uses.size() +
                     a_.skipped.size() + a_.diagnostics.size();
    // An estimate only: 10 records and 1000 lines reserve 1280 + 8000 bytes, and the string still
    // grows if that falls short.
    return RECORD_BYTES * records + LINE_BYTES * a_.lines.size();
  }
  static constexpr size_t RECORD_BYTES = 128, LINE_BYTES = 8;

  const Analysis& a_;
  Writer w_;
  std::unordered_map<std::string, size_t> first_opening_;
  std::string last_host_;
  int64_t last_index_ = -1;
};

}  // namespace

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

// A writer serves for one report, since write() gives its text away.
std::string report_json(const Analysis& a) { return ReportWriter(a).write(); }

}  // namespace mxp
