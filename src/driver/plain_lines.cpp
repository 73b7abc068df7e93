#include "driver/plain_lines.h"

#include <cstring>

#include "diagnostics/error.h"
#include "input/lexemes.h"
#include "macros/invoke.h"
#include "output/writer.h"
#include "state/run.h"

namespace mxp {
namespace {

const uint8_t* skip_blanks(const uint8_t* p) {
  while (char_class[*p] == CC_BLANK) ++p;
  return p;
}

const uint8_t* skip_name(const uint8_t* p) {
  while (has_flag(*p, CF_IDENT)) ++p;
  return p;
}

// END, EQU and TEQ are the operator words that the dispatcher carries out.
bool statement_keyword(const uint8_t* name, size_t len) {
  uint8_t first = upper_ascii(name[0]);
  if (len != 3 || (first != 'E' && first != 'T')) return false;
  char w[3] = {static_cast<char>(upper_ascii(name[0])), static_cast<char>(upper_ascii(name[1])),
               static_cast<char>(upper_ascii(name[2]))};
  return std::memcmp(w, "END", 3) == 0 || std::memcmp(w, "EQU", 3) == 0 || std::memcmp(w, "TEQ", 3) == 0;
}

}  // namespace

const uint8_t* plain_line_operation(const Run& run, const uint8_t* p) {
  // The statement head scans with these modes; a handler that left them
  // otherwise gets the full path.
  if (!run.scan.skip_blanks || run.scan.in_body) return nullptr;
  const uint8_t* q = p;
  if (char_class[*q] == CC_IDENT) {
    q = skip_blanks(skip_name(q));  // the label
    if (*q == ':') q = skip_blanks(q + 1);
  } else {
    q = skip_blanks(q);
  }
  switch (char_class[*q]) {
    case CC_IDENT: {
      const uint8_t* end = skip_name(q);
      size_t len = static_cast<size_t>(end - q);
      if (statement_keyword(q, len) || run.names.may_name_macro(q, len)) return nullptr;
      return end;
    }
    case CC_LINE_END:
    case CC_COMMENT:
      return q;
    default:
      return nullptr;
  }
}

namespace {

// At top level: the plain lines that follow in the file's buffer go out in
// one piece, straight from the buffer.
void pass_file_lines(Run& run) {
  InputState& in = run.in;
  SourceFile* f = in.cur_file;
  uint8_t* start = f->pos;
  uint8_t* p = start;
  uint32_t lines = 0;
  while (p < f->end) {
    const uint8_t* op_end = plain_line_operation(run, p);
    if (!op_end) break;
    // Every line of the buffer ends with a line feed before the mark.
    p += op_end - p;
    p = static_cast<uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(f->end - p))) + 1;
    ++lines;
  }
  if (p == start) return;
  write_plain_lines(run, start, p);
  f->pos = p;
  in.line_no = static_cast<uint16_t>(in.line_no + lines);
}

// A body line that opens with blanks and a '%' word is a statement, whatever
// its references hold: it is left to the statement loop unsubstituted.
bool percent_word_line(const uint8_t* p) {
  if (char_class[*p] != CC_BLANK) return false;
  return *skip_blanks(p) == '%';
}

// In an expansion: each plain body line is substituted straight into the
// output block and kept there, or dropped when it is a comment line the
// expansion hides. The first line that is not plain is left for the
// statement loop, which substitutes it again. Lines go into the block as
// out_write would put them: the block is handed over first when a line
// does not fit, and a line of over half a block takes the general path.
void pass_body_lines(Run& run) {
  OutputBlock& b = run.out_block;
  if (b.size == 0) return;
  expansion_frame& f = run.stack.frame;
  bool hide_comments = run.expansion_depth > 0 && !run.opt.showcomments;
  for (;;) {
    const uint8_t* at = read_pos_ptr(run, f.read_pos);
    if (*at == 0 || percent_word_line(at)) return;
    uint8_t* line = b.bytes.get() + b.used;
    uint8_t* line_end = nullptr;
    const uint8_t* next = substitute_into(run, at, line, b.bytes.get() + b.size, line_end);
    if (!next) {
      if (b.used == 0) return;
      if (!flush_output(run)) fatal_err(run, E_WRITE_OUTPUT | ERR_TEXT, run.out_name.c_str());
      continue;
    }
    size_t n = static_cast<size_t>(line_end - line);
    if (n > b.size / 2 || !plain_line_operation(run, line)) return;
    f.read_pos.offset += static_cast<uint32_t>(next - at);
    if (!(hide_comments && *line == ';')) b.used += n;
  }
}

}  // namespace

void pass_plain_lines(Run& run) {
  // Lines passed one by one may show progress, carry a queued diagnostic or
  // count against a bound.
  if (run.errs.count || run.opt.verbose || run.line_budget) return;
  if (run.stack.frame.expanding) pass_body_lines(run);
  else if (run.expansion_depth == 0) pass_file_lines(run);
}

}  // namespace mxp
