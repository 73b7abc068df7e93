#include "output/target.h"

#include <array>
#include <cstdio>

#include "diagnostics/error.h"
#include "output/writer.h"
#include "platform/letter_case.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr size_t MARKER_HEAD_MAX = 24;  // "%line 65535+1 "

// Bytes that may end or break a line for the assembler; a tab is a blank.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// The file whose lines are read now, by the path the host opened.
std::string_view current_path(const Run& run) {
  if (run.in.cur_file) return run.in.cur_file->host;
  return run.in.cur_name;
}

// The assemblers read the rest of a marker line as the path, up to a ';',
// which starts a comment; nasm takes a path that opens with a quote for a
// string. Such a path is written as a string: in a quote it does not hold,
// else as nasm_string writes it. (yasm keeps the quotes as part of the name,
// which still shows the whole path.)
bool needs_quotes(std::string_view path) {
  return path.find(';') != std::string_view::npos ||
         (!path.empty() && (path[0] == '"' || path[0] == '\'' || path[0] == '`'));
}

template <class Sink>
void put_path(Sink& put, std::string_view path) {
  if (!needs_quotes(path)) {
    put(path);
    return;
  }
  for (std::string_view quote : {"\"", "'"}) {
    if (path.find(quote[0]) == std::string_view::npos) {
      put(quote);
      put(path);
      put(quote);
      return;
    }
  }
  put(nasm_string(path));
}

template <class Sink>
void put_marker(Sink&& put, uint32_t line, int step, std::string_view path) {
  char head[MARKER_HEAD_MAX];
  int n = std::snprintf(head, sizeof head, "%%line %u+%d ", static_cast<unsigned>(line), step);
  put(std::string_view(head, static_cast<size_t>(n)));
  put_path(put, path);
  put(std::string_view("\r\n"));
}

void write_marker(Run& run, uint32_t line, int step, std::string_view path) {
  put_marker([&run](std::string_view s) { out_write(run, s); }, line, step, path);
}

void append_marker(std::string& out, uint32_t line, int step, std::string_view path) {
  put_marker([&out](std::string_view s) { out += s; }, line, step, path);
}

// The marker that gives the next line the number it has in mxp's own
// reports: the file's next line, or the line an open expansion is mapped to.
void append_resume(const Run& run, std::string& out) {
  const TargetState& t = run.target;
  if (t.open_frames > 0) append_marker(out, t.origin_line, 0, t.origin_path);
  else append_marker(out, run.in.line_no, 1, current_path(run));
}

}  // namespace

bool target_from_name(std::string_view value, Target& target) {
  if (value.empty()) {
    target = Target::NONE;
    return true;
  }
  for (size_t i = 0; i < target_names.size(); ++i) {
    if (same_letters(value, target_names[i])) {
      target = static_cast<Target>(i + 1);
      return true;
    }
  }
  return false;
}

void write_target_start(Run& run) {
  if (run.target.kind != Target::NONE) write_marker(run, 0, 1, current_path(run));
}

void write_file_marker(Run& run) {
  if (run.target.kind != Target::NONE && run.target.open_frames == 0)
    write_marker(run, run.in.line_no, 1, current_path(run));
}

void write_target_listoff(Run& run) {
  TargetState& t = run.target;
  if (t.open_frames++ == 0) {
    t.origin_line = run.in.line_no;
    t.origin_path = current_path(run);  // reuses its room: no allocation once grown
    write_marker(run, t.origin_line, 0, t.origin_path);
  }
  out_write(run, t.kind == Target::NASM && run.opt.asmdirs ? "[list -]\r\n" : "\r\n");
}

void write_target_liston(Run& run) {
  TargetState& t = run.target;
  out_write(run, t.kind == Target::NASM && run.opt.asmdirs ? "[list +]\r\n" : "\r\n");
  if (t.open_frames > 0 && --t.open_frames == 0) write_marker(run, run.in.line_no, 1, current_path(run));
}

void append_target_diagnostic(const Run& run, uint16_t code, std::string_view message, const Place& raised,
                              std::string& out) {
  bool error = severity_of(code) != Severity::WARNING;
  if (raised.file.empty()) append_marker(out, run.in.line_no, 0, current_path(run));
  else append_marker(out, raised.line, 0, raised.file);
  if (run.target.kind == Target::NASM) {
    out += error ? "%error " : "%warning ";
    out += nasm_string(message);
  } else if (error) {
    out += "%error \"";
    out += yasm_text(message);
    out += '"';
  } else {
    // yasm has no %warning; %error with a text that is not a string warns.
    out += "%error ";
    out += yasm_text(message);
  }
  out += "\r\n";
  // After a diagnostic that a marker numbered back, yasm gives every later
  // line that number, unless a line stands between the diagnostic and the
  // marker that numbers the next one.
  if (run.target.kind == Target::YASM) out += "\r\n";
  append_resume(run, out);
}

std::string nasm_string(std::string_view text) {
  bool plain = true;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    plain = plain && c != '"' && !is_control(c);
  }
  if (plain) return "\"" + std::string(text) + "\"";
  std::string out = "`";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '`' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (is_control(c)) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "`";
}

std::string yasm_text(std::string_view text) {
  size_t quotes = 0;
  for (char c : text) quotes += c == '\'' || c == '"';
  bool double_first = quotes % 2 != 0;
  std::string out;
  bool quoted = false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\'' || c == '"') {
      out += '\'';
      if (double_first) {
        out += '\'';
        double_first = false;
      } else {
        quoted = !quoted;
      }
    } else if (c == ';' && !quoted) {
      out += ',';
    } else {
      out += is_control(c) ? ' ' : static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace mxp
