/*
 * Picks the next line of input and cuts the current line into tokens. next_line takes the line
 * from the expansion in progress, from the current file's buffer in place, or from an inserted END
 * line, and sets line_start, line_in_buf and scan_pos to match. scan_token then moves scan_pos
 * along that line and leaves each token's details in run.scan. finish_line has to come before the
 * next file line is fetched: it moves the file position past the line just read, and without it
 * next_line would deliver the same line again.
 */
#include "input/linescan.h"

#include <cstring>

#include "diagnostics/error.h"
#include "driver/run.h"
#include "input/scansubs.h"
#include "input/scanner.h"
#include "macros/invoke.h"
#include "output/writer.h"

namespace mxp {
namespace {

// The tab keeps END out of column 1, where scan_token would return it as TOK_LABEL.
constexpr const char* INSERTED_END = "\tEND\r\n";
constexpr unsigned AT_DIGITS_MAX = 7;         // '@' octal digits, leading zeros counted
constexpr unsigned AMPERSAND_DIGITS_MAX = 6;  // '&' decimal digits, leading zeros counted
constexpr unsigned DOLLAR_DIGITS_MAX = 4;     // '$' hex digits after leading zeros

void insert_end_line(Run& run) {
  set_buffer_line(run, INSERTED_END);
  queue_err(run, W_MISSING_END);
}

// '@' and '&' numbers: a run of digits of one radix after the prefix.
uint16_t prefixed_number(Run& run, const uint8_t* q, uint8_t flag, unsigned radix,
                         unsigned max_digits, bool& empty) {
  const uint8_t* p = q;
  uint16_t value = 0;
  while (has_flag(*p, flag)) {
    value = static_cast<uint16_t>(value * radix + (*p - '0'));
    ++p;
  }
  // Leading zeros count: @0000017 has seven digits and gives 15 without a message, while an eighth
  // digit queues the error.
  if (static_cast<unsigned>(p - q) > max_digits) queue_err(run, E_NUMBER_OVERFLOW);
  run.scan.tok_len = static_cast<uint16_t>(p - q + 1);
  run.scan_pos = p;
  empty = p == q;
  return value;
}

uint16_t dollar(Run& run, const uint8_t* p, const uint8_t* q) {
  ScanState& s = run.scan;
  // Column 1 is tested first, so a '$' there is TOK_CONTROL even when hex digits follow.
  if (p == run.line_start) {
    run.scan_pos = q;
    s.tok_len = 1;
    s.tok_text[0] = '$';
    s.tok_text[1] = 0;
    s.tok_text_len = 1;
    return TOK_CONTROL;
  }
  if (!has_flag(*q, CF_HEX)) {
    run.scan_pos = q;
    s.tok_len = 1;
    return TOK_HERE;
  }
  while (*q == '0') ++q;
  const uint8_t* digits = q;
  uint16_t value = 0;
  for (; has_flag(*q, CF_HEX); ++q) value = static_cast<uint16_t>(value * 16 + hex_digit_value(*q));
  if (static_cast<unsigned>(q - digits) > DOLLAR_DIGITS_MAX) queue_err(run, E_NUMBER_OVERFLOW);
  s.tok_len = static_cast<uint16_t>(q - p);
  s.tok_value = value;
  run.scan_pos = q;
  return TOK_NUMBER;
}

}  // namespace

void set_buffer_line(Run& run, const char* line) {
  size_t n = std::strlen(line);
  if (run.line_buf.size() < n + 1) run.line_buf.resize(n + 1);
  std::memcpy(run.line_buf.data(), line, n + 1);
  run.line_buf_len = n;
  // Taken after the resize, which may move the buffer.
  run.line_start = run.line_buf.data();
  run.line_in_buf = true;
}

void next_line(Run& run) {
  // A budget of 0 means no limit; a budget of 3 delivers two lines and throws on the third call.
  if (run.line_budget && --run.line_budget == 0) throw FatalError{};
  expansion_frame& f = run.stack.frame;
  if (f.expanding) {
    const uint8_t* at = read_pos_ptr(run, f.read_pos);
    if (*at != 0) {
      // The offset advances by the body bytes substitute_line has read, so the next call starts at
      // the following body line.
      f.read_pos.offset += static_cast<uint32_t>(substitute_line(run, at) - at);
      run.line_start = run.line_buf.data();
      run.line_in_buf = true;
    } else {
      insert_end_line(run);
    }
  } else {
    for (;;) {
      // Fetched anew on each pass, because popinc makes the suspended file current.
      SourceFile* file = run.cur_file;
      if (!file->exhausted_buffer()) {
        run.line_start = file->pos;
        run.line_in_buf = false;
        ++run.line_no;
        break;
      }
      // A refilled buffer goes back to the test above; a file with no bytes left is popped or, if
      // no file is suspended, followed by the END line.
      if (next_buffer(run, file)) continue;
      if (run.includes.empty()) {
        insert_end_line(run);
        ++run.line_no;
        break;
      }
      popinc(run);
      write_resetln(run);
    }
  }
  run.scan_pos = run.line_start;
}

const uint8_t* skip_line(const uint8_t* p) {
  while (*p != '\n') ++p;
  return p + 1;
}

void finish_line(Run& run) {
  if (!run.line_in_buf) {
    // Every line of the buffer ends with a line feed before the mark.
    SourceFile* f = run.cur_file;
    // The search starts at scan_pos, so the scanner must not have passed the line feed; scan_token
    // keeps to this by returning TOK_EOS without stepping over it.
    auto* lf = static_cast<uint8_t*>(
        std::memchr(const_cast<uint8_t*>(run.scan_pos), '\n', static_cast<size_t>(f->end - run.scan_pos)));
    f->pos = lf + 1;
  }
  show_progress(run);
}

const uint8_t* line_end(const Run& run) {
  return run.line_in_buf ? run.line_buf.data() + run.line_buf_len : run.cur_file->pos;
}

void unscan(Run& run) { run.scan_pos = run.scan.tok_start; }

uint16_t scan_token(Run& run) {
  ScanState& s = run.scan;
  s.tok_text[0] = 0;
  s.tok_text_len = 0;
  s.tok_len = 0;
  const uint8_t* p = run.scan_pos;
  if (s.skip_blanks) {
    while (char_class[*p] == CC_BLANK) ++p;
    s.tok_start = run.scan_pos = p;
  } else {
    s.tok_start = p;
    while (char_class[*p] == CC_BLANK) ++p;
    if (p != s.tok_start) {
      s.tok_len = static_cast<uint16_t>(p - s.tok_start);
      run.scan_pos = p;
      return TOK_BLANKS;
    }
  }
  uint8_t c = *p;
  const uint8_t* q = p + 1;
  switch (char_class[c]) {
    case CC_IDENT: {
      run.scan_pos = copy_ident(run, p);
      if (p == run.line_start) return TOK_LABEL;
      if (s.tok_len <= 5) {
        if (const Keyword* k = find_operator(s.tok_text, s.tok_text_len, s.tok_bucket)) {
          s.tok_value = k->op_code;
          s.tok_prec = static_cast<uint8_t>(k->prec);
          return k->token;
        }
      }
      return TOK_NAME;
    }
    case CC_LINE_END:
      return TOK_EOS;
    case CC_COMMENT:
      if (run.opt.expandcomments && s.in_body) break;
      return TOK_EOS;
    case CC_DIGIT:
      s.tok_value = scan_number(run, p);
      return TOK_NUMBER;
    case CC_SQUOTE:
    case CC_DQUOTE:
      s.tok_quote = c;
      scan_string(run, c, q);
      return TOK_STRING;
    case CC_DOLLAR:
      return dollar(run, p, q);
    case CC_PERCENT:
      if (has_flag(*q, CF_IDENT)) {
        const uint8_t* after = copy_ident(run, q);
        if (const Keyword* k = find_directive(s.tok_text, s.tok_text_len, s.tok_bucket)) {
          run.scan_pos = after;
          s.tok_len = static_cast<uint16_t>(s.tok_len + 1);
          return k->token;
        }
      }
      // A word that is no directive gives a lone '%' of length 1, and the next call scans the word
      // itself.
      break;
    case CC_AT:
    case CC_AMPERSAND: {
      bool octal = char_class[c] == CC_AT;
      bool empty = false;
      uint16_t v = octal ? prefixed_number(run, q, CF_OCTAL, 8, AT_DIGITS_MAX, empty)
                         : prefixed_number(run, q, CF_DECIMAL, 10, AMPERSAND_DIGITS_MAX, empty);
      // prefixed_number has already set tok_len to 1 and scan_pos to q, just as the shared end
      // below would.
      if (empty) return c;
      s.tok_value = v;
      return TOK_NUMBER;
    }
    default:
      break;
  }
  s.tok_len = 1;
  run.scan_pos = q;
  return c;
}

}  // namespace mxp
