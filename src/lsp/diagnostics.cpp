// Diagnostics of a file: mxp's own, at the line that raised them, with the
// body line an expansion raised them on and the line that opened a block
// left unclosed (which gets one of its own); the run's bound; a hint at
// the END that ends the run early; and, for clients that fade unnecessary
// code but take no inactive regions, the lines the run did not process
// (unless the settings turn those hints off).
#include <cstdio>
#include <optional>

#include "diagnostics/error.h"
#include "lsp/features.h"

namespace mxp::lsp {
namespace {

std::string code_text(uint16_t code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "P%04u", static_cast<unsigned>(code));
  return buf;
}

size_t first_nonblank(std::string_view line) {
  size_t i = line.find_first_not_of(" \t");
  return i == std::string_view::npos ? 0 : i;
}

// The 0-based line of mxp's line number; the first for 0 (no line).
uint32_t text_line(uint32_t line) { return line > 0 ? line - 1 : 0; }

// Lines after END that hold anything.
uint32_t lines_with_text(const TextDocument& doc, uint32_t first) {
  uint32_t n = 0;
  for (size_t i = first; i < doc.line_count(); ++i)
    if (doc.line(i).find_first_not_of(" \t\x1a") != std::string_view::npos) ++n;
  return n;
}

std::optional<Diagnostic> end_hint(const TextDocument* doc, const Place& end) {
  if (!doc || end.line == 0 || end.line > doc->line_count()) return std::nullopt;
  uint32_t after = lines_with_text(*doc, end.line);
  if (after == 0) return std::nullopt;
  std::string_view text = doc->line(end.line - 1);
  LineFields f = line_fields(text);
  std::string message = "The run ends at this END: the " + std::to_string(after) + " line" + (after == 1 ? "" : "s") +
                        " after it " + (after == 1 ? "is" : "are") + " not read";
  if (f.label) {
    message += " ('" + std::string(f.label_word.text) +
               "' in column 1 is a label to mxp, which makes END this line's operation)";
  }
  size_t from = f.operation ? f.op.begin : first_nonblank(text);
  size_t to = f.operation ? f.op.end : LINE_END;
  return Diagnostic{on_line(end.line - 1, from, to), Severity::HINT, "", message, false, {}};
}

// The place a line (1-based; 0: none) of a file stands for, from its
// first non-blank to its end.
ByteRange statement_range(Context& cx, const std::string& file, uint32_t line) {
  const TextDocument* doc = cx.ws.text_of(file);
  uint32_t n = text_line(line);
  size_t from = doc && n < doc->line_count() ? first_nonblank(doc->line(n)) : 0;
  return on_line(n, from, LINE_END);
}

std::string where(const Place& p) {
  size_t slash = p.file.find_last_of("/\\");
  return (slash == std::string::npos ? p.file : p.file.substr(slash + 1)) + ":" + std::to_string(p.line);
}

// The places a diagnostic concerns besides its own line.
std::vector<Related> related_places(Context& cx, const ReportedDiagnostic& d) {
  std::vector<Related> out;
  if (!d.body.file.empty())
    out.push_back({{d.body.file, statement_range(cx, d.body.file, d.body.line)}, "raised by this line of the body"});
  if (!d.opened.file.empty())
    out.push_back({{d.opened.file, statement_range(cx, d.opened.file, d.opened.line)}, "the block opened here"});
  return out;
}

void add_related(Context& cx, Diagnostic& diag, std::vector<Related> related) {
  if (cx.caps.related_information) {
    diag.related = std::move(related);
    return;
  }
  // A client without related information reads the places in the message.
  for (const Related& r : related)
    diag.message += " (" + r.message + ": " + where({r.at.path, r.at.range.start.line + 1}) + ")";
}

}  // namespace

std::vector<Diagnostic> file_diagnostics(Context& cx, const std::string& path) {
  std::vector<Diagnostic> out;
  const RunModel* run = cx.ws.run_for(path);
  if (!run) return out;
  const Analysis& a = run->analysis();
  const RunOutcome& end = run->outcome();
  bool bound = end.end == RunEnd::LINE_BOUND || end.end == RunEnd::OUTPUT_BOUND;
  const TextDocument* doc = cx.ws.text_of(path);
  for (const ReportedDiagnostic& d : a.diagnostics) {
    // The bound on output fails a write: the bound's own message says so.
    if (d.hidden || (bound && d.fatal)) continue;
    // A fatal error before any line (the command line, the source not
    // found) belongs to the main source's first line.
    const std::string& file = d.raised.file.empty() ? run->main() : d.raised.file;
    std::string message = d.message;
    if (d.fatal || d.severity == mxp::Severity::FATAL) message += " (fatal: the run stops here)";
    Severity severity = d.severity == mxp::Severity::WARNING ? Severity::WARNING : Severity::ERROR;
    if (file == path) {
      Diagnostic diag{statement_range(cx, file, d.raised.line), severity, code_text(d.code), message, false, {}};
      add_related(cx, diag, related_places(cx, d));
      out.push_back(std::move(diag));
    }
    // The line that opened a block the run ended inside tells it too.
    if (d.opened.file == path && d.opened.line != d.raised.line) {
      Diagnostic diag{statement_range(cx, path, d.opened.line), severity, code_text(d.code),
                      "This block is not closed: " + message, false, {}};
      add_related(cx, diag, {{{file, statement_range(cx, file, d.raised.line)}, "reported here"}});
      out.push_back(std::move(diag));
    }
  }
  if (bound) {
    const std::string& file = end.place.file.empty() ? run->main() : end.place.file;
    if (file == path) {
      out.push_back({on_line(text_line(end.place.line), 0, LINE_END), Severity::ERROR, "",
                     "The run stopped at the server's bound of " + std::to_string(RUN_MAX_LINES) + " lines read or " +
                         std::to_string(RUN_MAX_OUTPUT >> 20) +
                         " MB written: a loop without end? (fatal: the run stops here)",
                     false,
                     {}});
    }
  }
  if (a.end && a.end->file == path) {
    if (auto hint = end_hint(doc, *a.end)) out.push_back(std::move(*hint));
  }
  bool hints = cx.ws.settings().skipped_hints.value_or(true);
  if (hints && !cx.caps.inactive_regions && cx.caps.unnecessary_tag && doc) {
    for (const auto& span : run->inactive(path, static_cast<uint32_t>(doc->text_lines()))) {
      out.push_back({whole_lines(span.first - 1, span.last - 1), Severity::HINT, "",
                     span.after_end ? "Not read: after the END that ends the run"
                                    : "Skipped: a false condition or an unselected case",
                     true,
                     {}});
    }
  }
  return out;
}

std::vector<ByteRange> inactive_ranges(Context& cx, const std::string& path) {
  std::vector<ByteRange> out;
  const RunModel* run = cx.ws.run_for(path);
  const TextDocument* doc = cx.ws.text_of(path);
  if (!run || !doc) return out;
  for (const auto& span : run->inactive(path, static_cast<uint32_t>(doc->text_lines())))
    out.push_back(whole_lines(span.first - 1, span.last - 1));
  return out;
}

}  // namespace mxp::lsp
