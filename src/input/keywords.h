// The words the scanner knows: the operator table (word operators and the
// assembler's keywords, looked up for names) and the directive table (the
// '%' statements). A row is all a new word needs: its lookup (lexemes.cpp)
// and the statement sets below are derived from the rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "input/operators.h"
#include "input/scanner.h"

namespace mxp {

// No keyword is longer than this; a name is compared with the words as one
// block of this many bytes.
constexpr size_t KEYWORD_BYTES = 8;

// Only names of at most this many characters are looked up as operator words.
constexpr uint16_t OPERATOR_WORD_MAX = 5;

// A word of the operator table. The words that are no operators have
// operator code and precedence 0.
struct Keyword {
  const char* name;
  uint16_t token;
  uint16_t op_code = 0;  // OpCode
  uint16_t prec = 0;     // Cls of the operator, its precedence
};

// Any order: the lookup is built from the rows.
inline constexpr auto operator_table = std::to_array<Keyword>({
    {"AND", TOK_OPERATOR, OP_AND, C_AND},
    {"OR", TOK_OPERATOR, OP_OR, C_OR},
    {"XOR", TOK_OPERATOR, OP_XOR, C_AND},
    {"NOT", TOK_OPERATOR, OP_NOT, C_NOT},
    {"MOD", TOK_OPERATOR, OP_MOD, C_MUL},
    {"SHL", TOK_OPERATOR, OP_SHL, C_MUL},
    {"SHR", TOK_OPERATOR, OP_SHR, C_MUL},
    {"HIGH", TOK_OPERATOR, OP_HIGH, C_BYTE},
    {"LOW", TOK_OPERATOR, OP_LOW, C_BYTE},
    {"EQ", TOK_OPERATOR, OP_EQ, C_REL},
    {"NE", TOK_OPERATOR, OP_NE, C_REL},
    {"LT", TOK_OPERATOR, OP_LT, C_REL},
    {"LE", TOK_OPERATOR, OP_LE, C_REL},
    {"GT", TOK_OPERATOR, OP_GT, C_REL},
    {"GE", TOK_OPERATOR, OP_GE, C_REL},
    {"NUL", TOK_NUL},
    {"END", TOK_END},
    {"EQU", TOK_EQU},
    {"TEQ", TOK_TEQ},
    {"TO", TOK_TO},
    {"BY", TOK_BY},
    {"IN", TOK_IN},
    {"CHARS", TOK_CHARS},
});

// What the statement handlers ask about a directive.
enum StatementFlag : uint8_t {
  STMT_NO_LABEL = 0x01,     // a label before it draws warning 1002
  STMT_IF = 0x02,           // opens a conditional block
  STMT_OPENS_BODY = 0x04,   // opens a body that body capture stores whole
  STMT_CLOSES_BODY = 0x08,  // closes such a body
};

struct Directive {
  const char* name;   // the word after '%', upper case
  uint16_t token;     // two words may share one (%LOCAL, %GENSYM)
  uint8_t flags = 0;  // StatementFlag; the same in every row of a token
};

// Any order: the lookup is built from the rows.
inline constexpr auto directive_table = std::to_array<Directive>({
    {"MACRO", TOK_MACRO, STMT_OPENS_BODY},
    {"ENDM", TOK_ENDM, STMT_NO_LABEL | STMT_CLOSES_BODY},
    {"EXITM", TOK_EXITM, STMT_NO_LABEL},
    {"LOCAL", TOK_LOCAL},
    {"GENSYM", TOK_LOCAL},
    {"REPT", TOK_REPT, STMT_NO_LABEL | STMT_OPENS_BODY},
    {"ENDREPT", TOK_ENDREPT, STMT_NO_LABEL | STMT_CLOSES_BODY},
    {"FOR", TOK_FOR, STMT_NO_LABEL | STMT_OPENS_BODY},
    {"ENDFOR", TOK_ENDFOR, STMT_NO_LABEL | STMT_CLOSES_BODY},
    {"INCLUDE", TOK_INCLUDE, STMT_NO_LABEL},
    {"IF", TOK_IF, STMT_NO_LABEL | STMT_IF},
    {"IFEQ", TOK_IFEQ, STMT_NO_LABEL | STMT_IF},
    {"IFNE", TOK_IFNE, STMT_NO_LABEL | STMT_IF},
    {"IFB", TOK_IFB, STMT_NO_LABEL | STMT_IF},
    {"IFNB", TOK_IFNB, STMT_NO_LABEL | STMT_IF},
    {"IFDEF", TOK_IFDEF, STMT_NO_LABEL | STMT_IF},
    {"IFNDEF", TOK_IFNDEF, STMT_NO_LABEL | STMT_IF},
    {"ELSE", TOK_ELSE, STMT_NO_LABEL},
    {"ELSEIF", TOK_ELSEIF, STMT_NO_LABEL},
    {"ENDIF", TOK_ENDIF, STMT_NO_LABEL},
    {"SWITCH", TOK_SWITCH, STMT_NO_LABEL},
    {"CASE", TOK_CASE, STMT_NO_LABEL},
    {"DEFAULT", TOK_DEFAULT, STMT_NO_LABEL},
    {"ENDSW", TOK_ENDSW, STMT_NO_LABEL},
    {"SET", TOK_SET},
});

namespace keyword_checks {

constexpr size_t length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

constexpr bool same(const char* a, const char* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Upper case, because the scanner upper-cases what it looks up; identifier
// characters, because it looks up only those.
constexpr bool is_keyword_text(const char* s) {
  for (; *s; ++s)
    if (!((*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9') || *s == '.' || *s == '?' || *s == '_')) return false;
  return true;
}

template <class Row, size_t N>
constexpr bool words_fit(const std::array<Row, N>& rows, size_t max) {
  for (const Row& r : rows)
    if (length(r.name) == 0 || length(r.name) > max || !is_keyword_text(r.name)) return false;
  return true;
}

template <class Row, size_t N>
constexpr bool words_unique(const std::array<Row, N>& rows) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (same(rows[i].name, rows[j].name)) return false;
  return true;
}

// A directive's token is a statement code of its own: no kind of token
// (TOK_EOS to TOK_CONTROL, TOK_HERE) and no token of an operator word.
constexpr bool directive_tokens_are_their_own() {
  for (const Directive& d : directive_table) {
    if (d.token < TOK_MACRO || d.token >= TOKEN_LIMIT || d.token == TOK_HERE) return false;
    for (const Keyword& k : operator_table)
      if (k.token == d.token) return false;
  }
  return true;
}

constexpr bool flags_follow_tokens() {
  for (const Directive& a : directive_table)
    for (const Directive& b : directive_table)
      if (a.token == b.token && a.flags != b.flags) return false;
  return true;
}

static_assert(words_fit(operator_table, OPERATOR_WORD_MAX), "an operator word: A-Z, digits . ? _, at most 5");
static_assert(words_fit(directive_table, KEYWORD_BYTES - 1), "a directive word and a zero fill one block");
static_assert(words_unique(operator_table) && words_unique(directive_table), "a word stands twice in its table");
static_assert(directive_tokens_are_their_own(), "a directive's token is a statement code no other word has");
static_assert(flags_follow_tokens(), "words of one token need the same statement flags");

}  // namespace keyword_checks

constexpr std::array<uint8_t, TOKEN_LIMIT> make_token_statement_flags() {
  std::array<uint8_t, TOKEN_LIMIT> flags{};
  for (const Directive& d : directive_table) flags[d.token] = d.flags;
  return flags;
}

inline constexpr std::array<uint8_t, TOKEN_LIMIT> token_statement_flags = make_token_statement_flags();

// The StatementFlag bits of a token; 0 for every token that is no directive.
constexpr uint8_t statement_flags(uint16_t token) { return token < TOKEN_LIMIT ? token_statement_flags[token] : 0; }

}  // namespace mxp
