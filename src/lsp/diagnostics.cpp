// Diagnostics of a file: mxp's own, at the line that raised them; a hint at
// the END that ends the run early; and, for clients that fade unnecessary
// code but take no inactive regions, the lines the run did not process
// (unless the settings turn those hints off).
#include <cstdio>
#include <optional>

#include "lsp/features.h"

namespace mxp::lsp {
namespace {

// Codes from 2000 are errors, from 8000 the fatal error that ended the run.
constexpr uint16_t FIRST_ERROR_CODE = 2000;
constexpr uint16_t FIRST_FATAL_CODE = 8000;
constexpr uint16_t CODE_WRITE_EXPANSION = 8011;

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
  if (!doc || end.line == 0 || end.line > doc->line_count() || doc->text_lines() >= LINE_NUMBERS) return std::nullopt;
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
  return Diagnostic{on_line(end.line - 1, from, to), Severity::HINT, "", message};
}

// The expansion is kept in memory, so a failed write of it (8011) can only
// be the server's bound on output.
bool is_output_bound(const ReportedDiagnostic& d) { return d.fatal && d.code == CODE_WRITE_EXPANSION; }

// A run stopped by the server's bounds ends with status 1 and no fatal
// error of its own: the place is where the bound on lines stopped it, else
// (the bound on output) the last expansion started from a file line, where
// a loop without end most likely is.
std::optional<Place> stopped_at(const RunModel& run) {
  const Analysis& a = run.analysis();
  if (a.stopped) return a.stopped;
  if (a.status != 1) return std::nullopt;
  for (const ReportedDiagnostic& d : a.diagnostics) {
    if (is_output_bound(d)) return d.raised;
    if (d.fatal) return std::nullopt;
  }
  for (auto e = a.expansions.rbegin(); e != a.expansions.rend(); ++e)
    if (e->depth == 1) return e->at;
  return Place{run.main(), 1};
}

}  // namespace

std::vector<Diagnostic> file_diagnostics(Context& cx, const std::string& path) {
  std::vector<Diagnostic> out;
  const RunModel* run = cx.ws.run_for(path);
  if (!run) return out;
  const Analysis& a = run->analysis();
  const TextDocument* doc = cx.ws.text_of(path);
  for (const ReportedDiagnostic& d : a.diagnostics) {
    if (d.hidden || is_output_bound(d)) continue;
    // A fatal error before any line (the command line, the source not
    // found) belongs to the main source's first line.
    const std::string& file = d.raised.file.empty() ? run->main() : d.raised.file;
    if (file != path) continue;
    uint32_t line = text_line(d.raised.line);
    size_t from = doc && line < doc->line_count() ? first_nonblank(doc->line(line)) : 0;
    std::string message = d.message;
    if (d.fatal || d.code >= FIRST_FATAL_CODE) message += " (fatal: the run stops here)";
    out.push_back({on_line(line, from, LINE_END), d.code >= FIRST_ERROR_CODE ? Severity::ERROR : Severity::WARNING,
                   code_text(d.code), message});
  }
  if (auto at = stopped_at(*run); at && at->file == path) {
    out.push_back({on_line(text_line(at->line), 0, LINE_END), Severity::ERROR, "",
                   "The run stopped at the server's bound of " + std::to_string(RUN_MAX_LINES) + " lines read or " +
                       std::to_string(RUN_MAX_OUTPUT >> 20) +
                       " MB written: a loop without end? (fatal: the run stops here)"});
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
                     true});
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
