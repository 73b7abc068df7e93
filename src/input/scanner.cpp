/*
 * Cuts the current line into tokens, starting at run.in.scan_pos and leaving text, value and
 * position in run.scan. scan_token clears the text and length, deals with blanks, and picks a
 * helper by the class of the first byte; the helper moves scan_pos past the token.
 * scan_argument_end runs ahead to the end of a macro argument and falls back on scan_token for
 * whatever it does not step over itself. statement_end_at only looks, and scan_statement_end then
 * makes the state what scan_token would have left, so the two are used as a pair.
 */
#include "input/scanner.h"

#include "diagnostics/error.h"
#include "input/lexemes.h"
#include "state/run.h"

// Kept out of scan_token, whose common tokens need no stack frame.
#if defined(__GNUC__)
#define NOINLINE __attribute__((noinline))
#else
#define NOINLINE
#endif

namespace mxp {
namespace {

constexpr unsigned AT_DIGITS_MAX = 7;         // '@' octal digits, leading zeros counted
constexpr unsigned AMPERSAND_DIGITS_MAX = 6;  // '&' decimal digits, leading zeros counted
constexpr unsigned DOLLAR_DIGITS_MAX = 4;     // '$' hex digits after leading zeros

// '@' and '&' numbers: a run of digits of one radix after the prefix.
uint16_t prefixed_number(Run& run, const uint8_t* q, uint8_t flag, unsigned radix, unsigned max_digits, bool& empty) {
  const uint8_t* p = q;
  uint16_t value = 0;
  while (has_flag(*p, flag)) {
    // The value keeps its low 16 bits; for @17 it goes from 1 to 1 * 8 + 7 = 15.
    value = static_cast<uint16_t>(value * radix + (*p - '0'));
    ++p;
  }
  if (static_cast<unsigned>(p - q) > max_digits) queue_err(run, E_NUMBER_OVERFLOW);
  run.scan.tok_len = static_cast<uint16_t>(p - q + 1);
  run.in.scan_pos = p;
  empty = p == q;
  return value;
}

NOINLINE uint16_t dollar(Run& run, const uint8_t* p, const uint8_t* q) {
  ScanState& s = run.scan;
  if (p == run.in.line_start) {
    run.in.scan_pos = q;
    s.tok_len = 1;
    s.tok_text[0] = '$';
    s.tok_text[1] = 0;
    s.tok_text_len = 1;
    return TOK_CONTROL;
  }
  if (!has_flag(*q, CF_HEX)) {
    run.in.scan_pos = q;
    s.tok_len = 1;
    return TOK_HERE;
  }
  while (*q == '0') ++q;
  const uint8_t* digits = q;
  uint16_t value = 0;
  for (; has_flag(*q, CF_HEX); ++q) value = static_cast<uint16_t>(value * 16 + hex_digit_value(*q));
  // Zeros were skipped before the count: $0001F has two digits, value 31 and tok_len 6, while
  // $12345 has five, queues the error and keeps 0x2345.
  if (static_cast<unsigned>(q - digits) > DOLLAR_DIGITS_MAX) queue_err(run, E_NUMBER_OVERFLOW);
  s.tok_len = static_cast<uint16_t>(q - p);
  s.tok_value = value;
  run.in.scan_pos = q;
  return TOK_NUMBER;
}

uint16_t one_char_token(Run& run, const uint8_t* p) {
  run.scan.tok_len = 1;
  run.in.scan_pos = p + 1;
  return *p;
}

NOINLINE uint16_t name_token(Run& run, const uint8_t* p) {
  ScanState& s = run.scan;
  run.in.scan_pos = copy_ident(run, p);
  // Comes before the operator lookup, so an operator word in column 1 is a label.
  if (p == run.in.line_start) return TOK_LABEL;
  if (const Keyword* k = find_operator_word(run)) {
    s.tok_value = k->op_code;
    s.tok_prec = static_cast<uint8_t>(k->prec);
    return k->token;
  }
  return TOK_NAME;
}

NOINLINE uint16_t number_token(Run& run, const uint8_t* p) {
  run.scan.tok_value = scan_number(run, p);
  return TOK_NUMBER;
}

NOINLINE uint16_t string_token(Run& run, const uint8_t* p) {
  run.scan.tok_quote = *p;
  scan_string(run, *p, p + 1);
  return TOK_STRING;
}

NOINLINE uint16_t percent_token(Run& run, const uint8_t* p) {
  // Zero stands for "no directive", and the '%' is then returned alone with scan_pos on the word,
  // which the next call scans as a name.
  if (uint16_t t = scan_directive(run, p)) return t;
  copy_ident(run, p + 1);  // a lone '%' still leaves the word's text
  return one_char_token(run, p);
}

// '@' octal and '&' decimal numbers; either character alone is itself.
NOINLINE uint16_t prefixed_token(Run& run, const uint8_t* p) {
  bool octal = char_class[*p] == CC_AT;
  bool empty = false;
  uint16_t v = octal ? prefixed_number(run, p + 1, CF_OCTAL, 8, AT_DIGITS_MAX, empty)
                     : prefixed_number(run, p + 1, CF_DECIMAL, 10, AMPERSAND_DIGITS_MAX, empty);
  if (empty) return one_char_token(run, p);
  run.scan.tok_value = v;
  return TOK_NUMBER;
}

// A ';' starts a comment, except in a body being captured with
// EXPANDCOMMENTS, where the comment is scanned as code.
bool comment_is_code(const Run& run) { return run.opt.expandcomments && run.scan.in_body; }

}  // namespace

// Only one token can be put back. Blanks skipped before it stay skipped, even if skip_blanks is
// cleared in between.
void unscan(Run& run) { run.in.scan_pos = run.scan.tok_start; }

uint16_t scan_argument_end(Run& run) {
  ScanState& s = run.scan;
  // Left cleared on return, so a caller that wants blanks skipped again must set it.
  s.skip_blanks = false;
  uint16_t t;
  if (!run.fast_paths) {
    do t = scan_token(run);
    while (t != ',' && t != TOK_BLANKS && t != TOK_EOS);
    return t;
  }
  const uint8_t* p = run.in.scan_pos;
  for (;;) {
    uint8_t c = *p;
    uint8_t cls = char_class[c];
    if (cls == CC_IDENT) {
      // Names are stepped over whole, so digits inside one never reach the number case below.
      p = skip_name(p + 1);
      continue;
    }
    if (cls == CC_PUNCT && c != ',') {
      ++p;
      continue;
    }
    if (cls == CC_DIGIT || cls == CC_LINE_END || c == ',') {
      // As scan_token starts these tokens.
      s.tok_text[0] = 0;
      s.tok_text_len = 0;
      s.tok_start = p;
      if (cls == CC_DIGIT) {
        s.tok_value = scan_number(run, p);
        // scan_number works on scan_pos, so the local position has to be picked up again from
        // there.
        p = run.in.scan_pos;
        continue;
      }
      bool comma = c == ',';
      s.tok_len = comma ? 1 : 0;
      // The comma is consumed, but the end of the line is not, so another scan there gives TOK_EOS
      // again. For "abc,d" the scan returns ',' with tok_start on the comma and scan_pos on the d.
      run.in.scan_pos = comma ? p + 1 : p;
      return comma ? uint16_t{','} : uint16_t{TOK_EOS};
    }
    // The local position has run ahead of scan_pos and must be stored before scan_token reads it.
    // A quoted string is taken as one token here, so a comma inside it does not end the argument.
    run.in.scan_pos = p;
    t = scan_token(run);
    if (t == ',' || t == TOK_BLANKS || t == TOK_EOS) return t;
    p = run.in.scan_pos;
  }
}

const uint8_t* statement_end_at(const Run& run, const uint8_t* p) {
  // When blanks are returned, a blank run before the end would be a token of its own, so the
  // shortcut does not apply.
  if (!run.scan.skip_blanks) return nullptr;
  p = skip_blanks(p);
  uint8_t k = char_class[*p];
  return k == CC_LINE_END || (k == CC_COMMENT && !comment_is_code(run)) ? p : nullptr;
}

void scan_statement_end(Run& run, const uint8_t* end) {
  ScanState& s = run.scan;
  s.tok_text[0] = 0;
  s.tok_text_len = 0;
  s.tok_len = 0;
  // Both point at the end itself, past any blanks, so unscan after this changes nothing.
  s.tok_start = run.in.scan_pos = end;
}

uint16_t scan_token(Run& run) {
  ScanState& s = run.scan;
  s.tok_text[0] = 0;
  s.tok_text_len = 0;
  s.tok_len = 0;
  const uint8_t* p = run.in.scan_pos;
  if (s.skip_blanks) {
    while (char_class[*p] == CC_BLANK) ++p;
    // scan_pos is moved here as well because TOK_EOS returns without setting it.
    s.tok_start = run.in.scan_pos = p;
  } else {
    s.tok_start = p;
    while (char_class[*p] == CC_BLANK) ++p;
    if (p != s.tok_start) {
      s.tok_len = static_cast<uint16_t>(p - s.tok_start);
      run.in.scan_pos = p;
      return TOK_BLANKS;
    }
  }
  // Every token that needs more than a few instructions is finished by a
  // call in tail position, which keeps this dispatch free of saved registers.
  uint8_t c = *p;
  switch (char_class[c]) {
    case CC_IDENT:
      return name_token(run, p);
    case CC_LINE_END:
      return TOK_EOS;
    case CC_COMMENT:
      // The ';' then comes back as a one-character token and the words after it are scanned like
      // any others.
      if (comment_is_code(run)) break;
      return TOK_EOS;
    case CC_DIGIT:
      return number_token(run, p);
    case CC_SQUOTE:
    case CC_DQUOTE:
      return string_token(run, p);
    case CC_DOLLAR:
      return dollar(run, p, p + 1);
    case CC_PERCENT:
      // percent_token relies on this test: it copies the word after the '%' without checking that
      // there is one.
      if (has_flag(p[1], CF_IDENT)) return percent_token(run, p);
      break;
    case CC_AT:
    case CC_AMPERSAND:
      return prefixed_token(run, p);
    default:
      break;
  }
  return one_char_token(run, p);
}

}  // namespace mxp
