// The token scanner: token codes, the scanner's state, and scan_token.
#pragma once

#include <cstdint>

namespace mxp {

struct Run;

// Codes 0 to 255 are one-character tokens; the kinds and keywords follow.
// The words of the keyword tables (keywords.h) name their codes here. 270,
// 271 and 298 are not used: every code keeps the number it has always had.
enum Token : uint16_t {
  TOK_EOS = 256,
  TOK_NUMBER = 257,
  TOK_NAME = 258,
  TOK_STRING = 259,
  TOK_OPERATOR = 260,
  TOK_BLANKS = 261,
  TOK_LABEL = 262,
  TOK_CONTROL = 263,
  TOK_MACRO = 264,
  TOK_ENDM = 265,
  TOK_IF = 266,
  TOK_ELSE = 267,
  TOK_ELSEIF = 268,
  TOK_ENDIF = 269,
  TOK_REPT = 272,
  TOK_END = 273,
  TOK_INCLUDE = 274,
  TOK_EQU = 275,
  TOK_TEQ = 276,
  TOK_LOCAL = 277,
  TOK_EXITM = 278,
  TOK_SWITCH = 279,
  TOK_CASE = 280,
  TOK_ENDSW = 281,
  TOK_DEFAULT = 282,
  TOK_TO = 283,
  TOK_BY = 284,
  TOK_IN = 285,
  TOK_CHARS = 286,
  TOK_FOR = 287,
  TOK_NUL = 288,
  TOK_HERE = 289,
  TOK_IFEQ = 290,
  TOK_ENDFOR = 291,
  TOK_ENDREPT = 292,
  TOK_IFNE = 293,
  TOK_IFB = 294,
  TOK_IFNB = 295,
  TOK_IFDEF = 296,
  TOK_IFNDEF = 297,
  TOK_SET = 299,
  TOKEN_LIMIT  // one past the highest code
};

constexpr uint16_t IDENT_MAX = 32;    // significant characters of a name
constexpr uint16_t STRING_MAX = 256;  // characters kept of a string

struct ScanState {
  char tok_text[STRING_MAX + 1] = {};  // text of the last token, zero-terminated
  uint16_t tok_text_len = 0;           // bytes in tok_text
  const uint8_t* tok_start = nullptr;  // first byte of the last token
  uint16_t tok_len = 0;                // length of the last token
  uint16_t tok_key = 0;                // name_key of an identifier's tok_text
  uint16_t tok_value = 0;              // number value or operator code
  uint8_t tok_prec = 0;                // operator precedence
  uint8_t tok_quote = 0;               // quote of the last string
  bool skip_blanks = true;             // clear: blank runs come back as TOK_BLANKS
  bool in_body = false;                // set while a body is captured
};

// Scans the next token of the current line from scan_pos: its code is the
// return value, its text and value are left in run.scan. A label is an
// identifier in column 1; a '%' word is a directive only when it is one.
uint16_t scan_token(Run& run);

// Puts the last token back: the next scan_token returns it again.
void unscan(Run& run);

// Scans in the blank-returning mode up to the token that ends a macro
// argument (',', a blank run or the end of the statement) and returns it,
// with the scanner left as scan_token leaves it for that token. Names and
// punctuation are stepped over and numbers read without the rest of the
// scanner, unless fast_paths is off; the rest is scanned as tokens, since
// it may draw a diagnostic.
uint16_t scan_argument_end(Run& run);

// Where scan_token, started at p, gives TOK_EOS: the position of that end
// of the statement, or nullptr when the next token is something else.
const uint8_t* statement_end_at(const Run& run, const uint8_t* p);

// Scans the end of the statement that statement_end_at found at end, as
// scan_token scans it.
void scan_statement_end(Run& run, const uint8_t* end);

}  // namespace mxp
