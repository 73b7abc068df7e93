// Diagnostics of a file: mxp's own, at the line that raised them; a hint at
// the END that ends the run early; and, for clients that fade unnecessary
// code but take no inactive regions, the lines the run did not process.
#include <cstdio>
#include <optional>

#include "lsp/features.h"

namespace mxp::lsp {
namespace {

enum Severity { ERROR = 1, WARNING = 2, HINT = 4 };
enum Tag { UNNECESSARY = 1 };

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

// Lines after END that hold anything.
uint32_t lines_with_text(const TextDocument& doc, uint32_t first) {
  uint32_t n = 0;
  for (size_t i = first; i < doc.line_count(); ++i)
    if (doc.line(i).find_first_not_of(" \t\x1a") != std::string_view::npos) ++n;
  return n;
}

json end_hint(Context& cx, const std::string& path, const Place& end) {
  const TextDocument* doc = cx.ws.text_of(path);
  if (!doc || end.line == 0 || end.line > doc->line_count() || doc->text_lines() >= LINE_NUMBERS) return nullptr;
  uint32_t after = lines_with_text(*doc, end.line);
  if (after == 0) return nullptr;
  std::string_view text = doc->line(end.line - 1);
  LineFields f = line_fields(text);
  std::string message = "The run ends at this END: the " + std::to_string(after) + " line" + (after == 1 ? "" : "s") +
                        " after it " + (after == 1 ? "is" : "are") + " not read";
  if (f.label) {
    message += " ('" + std::string(f.label_word.text) +
               "' in column 1 is a label to mxp, which makes END this line's operation)";
  }
  size_t from = f.operation ? f.op.begin : first_nonblank(text);
  size_t to = f.operation ? f.op.end : std::string::npos;
  return {{"range", line_range_json(cx, path, end.line, from, to)},
          {"severity", HINT},
          {"source", "mxp"},
          {"message", message}};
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

json file_diagnostics(Context& cx, const std::string& path) {
  json out = json::array();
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
    uint32_t line = d.raised.line ? d.raised.line : 1;
    size_t from = 0;
    if (doc && line <= doc->line_count()) from = first_nonblank(doc->line(line - 1));
    std::string message = d.message;
    if (d.fatal || d.code >= FIRST_FATAL_CODE) message += " (fatal: the run stops here)";
    out.push_back({{"range", line_range_json(cx, path, line, from, std::string::npos)},
                   {"severity", d.code >= FIRST_ERROR_CODE ? ERROR : WARNING},
                   {"code", code_text(d.code)},
                   {"source", "mxp"},
                   {"message", message}});
  }
  if (auto at = stopped_at(*run); at && at->file == path) {
    out.push_back({{"range", line_range_json(cx, path, at->line, 0, std::string::npos)},
                   {"severity", ERROR},
                   {"source", "mxp"},
                   {"message", "The run stopped at the server's bound of " + std::to_string(RUN_MAX_LINES) +
                                   " lines read or " + std::to_string(RUN_MAX_OUTPUT >> 20) +
                                   " MB written: a loop without end? (fatal: the run stops here)"}});
  }
  if (a.end && a.end->file == path) {
    json hint = end_hint(cx, path, *a.end);
    if (!hint.is_null()) out.push_back(hint);
  }
  if (!cx.caps.inactive_regions && cx.caps.unnecessary_tag && doc) {
    for (const auto& span : run->inactive(path, static_cast<uint32_t>(doc->text_lines()))) {
      json range = range_json({doc->position(span.first - 1, 0, cx.enc),
                               doc->position(span.last - 1, doc->line(span.last - 1).size(), cx.enc)});
      out.push_back({{"range", range},
                     {"severity", HINT},
                     {"source", "mxp"},
                     {"tags", {UNNECESSARY}},
                     {"message", span.after_end ? "Not read: after the END that ends the run"
                                                : "Skipped: a false condition or an unselected case"}});
    }
  }
  return out;
}

json inactive_ranges(Context& cx, const std::string& path) {
  json out = json::array();
  const RunModel* run = cx.ws.run_for(path);
  const TextDocument* doc = cx.ws.text_of(path);
  if (!run || !doc) return out;
  for (const auto& span : run->inactive(path, static_cast<uint32_t>(doc->text_lines()))) {
    out.push_back(range_json({doc->position(span.first - 1, 0, cx.enc),
                              doc->position(span.last - 1, doc->line(span.last - 1).size(), cx.enc)}));
  }
  return out;
}

}  // namespace mxp::lsp
