// Programs made from a seed, each run twice: with the shortcuts (plain lines
// passed in bulk, macro bodies replayed from their plans, the expression and
// argument shortcuts) and without them. The two runs must write the same
// expansion file, console text, dependency file and status, also when a
// line bound stops them; an output bound must leave the start of the whole
// expansion both ways.
//
// The programs hold macros with formals and local labels, '&' joins, '^'
// escapes, bracketed and '%' arguments, nested calls, blocks of every form,
// %EXITM, conditionals and switches on EQU and TEQ symbols, include files of
// both forms, comments, labels, plain lines, lines with errors, the options
// that change what is written, and lines placed on and around the block ends
// of the source reader and of the expansion file.
//
// MXP_GEN_SEEDS=N runs N programs per test in place of the default count;
// MXP_GEN_SEED=S runs seed S alone; MXP_GEN_KEEP=DIR writes every program
// run into DIR/SEED (its files and a file "args") to be repeated by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_mxp.h"
#include "harness.h"
#include "input/source_files.h"
#include "output/output_block.h"
#include "platform/console.h"
#include "platform/files.h"

namespace mxp {
namespace {

namespace fs = std::filesystem;

constexpr const char* SOURCE = "MAIN.ASM";
constexpr const char* EXPANSION = "MAIN.mxp";
constexpr const char* DEPS = "MAIN.d";
constexpr const char* SEARCHED = "incdir";  // the INCLUDE directory
constexpr size_t OUTPUT_FILE_BLOCK = OutputFile::BUFFER_SIZE;
constexpr uint64_t RUNAWAY_LINES = 1000000;

#if defined(__SANITIZE_ADDRESS__)
constexpr int SLOWDOWN = 4;  // fewer programs under the sanitizers
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int SLOWDOWN = 4;
#else
constexpr int SLOWDOWN = 1;
#endif
#else
constexpr int SLOWDOWN = 1;
#endif

enum class Size { small, medium, large };

struct Program {
  std::vector<std::pair<std::string, std::string>> files;  // the source first
  std::vector<std::string> args;                           // the source name and option words
  std::optional<std::string> include_env;
};

// --- the generator ------------------------------------------------------------

// In the patterns below '@' stands for a formal, local or loop variable in
// reach (another one each time) and '#' for a fresh number.

const char* const PLAIN_OPS[] = {"mov", "db", "dw", "nop", "jmp", "push", "pop", "add", "call", "int", "ret", "lea",
                                 "cmp", "shl", "if", "ENDIF", "org", "assume", "dd", "s0", "ENDMX", "proc",
                                 // names that some macros get, after the lines that use them
                                 "Emit", "INIT", "loop"};
// An operation made of a formal, or joined to one: it may come out as a
// macro's name, a keyword or a statement.
const char* const JOINED_OPS[] = {"&@", "&@", "M&@", "EQ&@", "TE&@", "E&@", "mov&@", "N&@"};
const char* const LABELS[] = {"L#:", "L#", "lbl#:", ".loc", "_x#", "END", "?q#:", "", "", ""};
const char* const LABELS_IN_BODY[] = {"@", "@:", "&@", "@&X:", "X&@", "", "", "L#:"};
const char* const REGISTERS[] = {"ax", "bx", "CX", "dx", "si", "di", "bp", "es", "al", "ah"};
const char* const ADDRESSES[] = {"[bx+si]", "word ptr [bp+4]", "$", "$+2", "offset msg", "es:[di]", "-1", "(2)"};
const char* const NUMBERS[] = {"0",     "1",     "2",     "3",     "7",      "10",      "255",
                               "65535", "65536", "70000", "99999", "0FFH",   "0ffh",    "0abch",
                               "17Q",   "17o",   "1010B", "255D",  "$FF",    "@777",    "&255",
                               "19Q",   "102B",  "12AB",  "0X10",  "000001", "1234567", "123456H"};
const char* const STRINGS[] = {"'abc'", "\"x,y\"", "'a b'",    "'it''s'", "'A'",  "'AB'",         "''",
                               "'\\n'", "'\\x41'", "\"it's\"", "'<>'",    "'\t'", "'semi;colon'", "'\xe9t\xe9'"};
const char* const REFERENCES[] = {"@",   "@",  "@",   "@&X", "X&@",  "'&@'", "'@&'",
                                  "'@'", "^@", "^&@", "<@>", "@&&@", "@&@"};
const char* const SYMBOLS[] = {"S0", "S1", "S2", "S3", "FLAG", "BIG", "C0", "FWD", "LATER", "V1", "s1"};
const char* const FORMALS[] = {"A", "B", "ARG", "P2", "VAL", "X_", "Q", "REG"};
const char* const LOCALS[] = {"LL", "NEXT", "LOOP", "DONE"};
const char* const LOOP_VARS[] = {"I", "J", "CH", "IT"};
const char* const SPECIAL_MACROS[] = {"EMIT", "INIT", "LOOP", "A_VERY_LONG_MACRO_NAME_THAT_IS_CUT_AT_32"};
const char* const UNKNOWN_PERCENT[] = {"%SET", "%ENDIFF", "%OUT", "%xx", "%", "%1"};

// Expressions of one operand, which the evaluator's shortcut takes, and
// their near misses.
const char* const SINGLE_EXPRESSIONS[] = {"S0",   "S1",  "1",   "0",     "00",   "2 ",   "s2",      "C0",
                                          "FLAG", "BIG", "FWD", "LATER", "10H",  "NUL",  "$",       "70000",
                                          "12AB", "NOT", "AND", "'A'",   "(S2)", "S3\t", "S1 ; why"};
const char* const EXPRESSIONS[] = {
    "S0 EQ 1", "S1 GT 1", "NOT FLAG",   "FLAG AND S1",   "(S0",           "S0 == 1",
    "1 NOT 0", "5/0",     "S0+",        "S2 LT S3",      "-1 LT 0",       "LATER+1",
    "S1 2",    "19Q",     "FLAG OR C0", "C0 MOD 3 EQ 0", "'AB' EQ 4142H", "HIGH BIG EQ 12H"};
const char* const EXPRESSIONS_IN_BODY[] = {"@", "@ EQ 1", "NUL @", "'&@' NE 0"};
const char* const COUNTS[] = {"0", "1", "2", "3", "02", "1+1", "S0", "S1", "S2", "(2", "2 3", "LATER", "NUL", ""};
const char* const RANGES[] = {"1 TO 3",     "3 TO 1 BY -1", "-2 TO 2 BY 2", "1 TO 0",  "S0 TO S2",     "S1 TO S1",
                              "'A' TO 'C'", "1 TO 2 BY 0",  "0 TO 4 BY 3",  "(1 TO 2", "1 TO 2 BY S1", "1 2"};
const char* const CHARS_TEXTS[] = {"abc", "<a b>", "'xy'", "", "%S1+1", "<, >", "q"};

// Macro arguments: those that start with a name or a digit, which the
// argument shortcut reads, ...
const char* const PLAIN_ARGUMENTS[] = {"ax",  "bx",    "foo",   "S0",  "S1",     "U",      "Q",       "M0",  "m1",
                                       "NOP", "END_X", "?q",    "_",   "a.b",    "a$b",    "a%b",     "a<b", "a^b",
                                       "a&b", "a'b",   "a\tb",  "x;c", "x'y z'", "1",      "0",       "10",  "0FFH",
                                       "19Q", "12AB",  "70000", "1a",  "12;c",   "1'a b'", "0FFH'x'", "3<a>"};
// ... bracketed ones, ...
const char* const BRACKETED_ARGUMENTS[] = {"<a, b>",  "<a b, c>", "<>",   "<a <b> c>", "<a ^> b>", "<^;x>",
                                           "<'a>b'>", "<a,,b>",   "<^<>", "<\t>",      "<a;b>",    "<%3>"};
// ... the other forms, ...
const char* const OTHER_ARGUMENTS[] = {"'a b'", "\"x,y\"", "'it''s'", "'",      "^,x",    "^%3",       "^^x",
                                       "a^,b",  "",        "$",       "\xe9",   "%S1",    "%S0+1",     "%3*4",
                                       "%-1",   "%LATER",  "%(1",     "%'\\t'", "%ENDIF", "%FLAG EQ 1"};
const char* const ARGUMENTS_IN_BODY[] = {"@", "@", "<@, x>", "^@", "@&1"};
// ... and those that may end a run early: a false %IF or a block left
// open by the line they become, or an END made by a join.
const char* const ENDING_ARGUMENTS[] = {"<%IF 0>", "<%REPT 2>", "ND"};
// Arguments for a formal that stands alone as a body line's operation:
// statements that open or close a block, ...
const char* const STATEMENT_ARGUMENTS[] = {
    "<%REPT 2>", "<%REPT 0>", "<%FOR I = 1 TO 2>", "<%FOR X IN a, b>", "<%FOR C CHARS ab>", "<%IF 0>",   "<%IF 1>",
    "<%ELSE>",   "<%ENDIF>",  "<%SWITCH 1>",       "<%EXITM>",         "<%ENDM>",           "<%ENDREPT>"};
// ... and other lines.
const char* const LINE_ARGUMENTS[] = {"<; a comment>", "<^;>", "<L: nop>", "nop", "M0", "EQU", "<%INCLUDE 'INC0.INC'>"};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class Generator {
 public:
  Generator(uint32_t seed, Size size) : rng_(seed), size_(size) {}

  Program make();

 private:
  struct Scope {
    std::vector<std::string> refs;  // formals, locals and loop variables in reach
    int depth = 0;                  // blocks and conditionals open
    bool body = false;              // in a macro or block body
    bool top = true;                // in a file: macros may be defined
  };
  struct Macro {
    std::string name;
    int formals;
    int operation;  // the formal that stands alone as a body line's operation, or -1
  };

  int below(size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(rng_); }
  bool percent(int p) { return below(100) < p; }
  template <size_t N>
  std::string any(const char* const (&list)[N]) {
    return list[below(N)];
  }
  std::string any(const std::vector<std::string>& list) { return list[static_cast<size_t>(below(list.size()))]; }
  std::string fill(const std::string& pattern, const Scope& s);
  template <size_t N>
  std::string any(const char* const (&list)[N], const Scope& s) {
    return fill(any(list), s);
  }
  std::string separator() { return percent(70) ? ", " : percent(50) ? "," : " "; }

  std::string eol() { return percent(6) ? "\n" : "\r\n"; }
  void put(std::string& out, const std::string& line) { out += line + eol(); }

  std::string label(const Scope& s);
  std::string operand(const Scope& s);
  std::string operands(const Scope& s);
  std::string comment(const Scope& s);
  std::string expression(const Scope& s);
  std::string argument(const Scope& s);
  std::string arguments(const Scope& s, int count, int statement_at);

  void item(const Scope& s, std::string& out);
  void items(const Scope& s, int count, std::string& out);
  void plain_line(const Scope& s, std::string& out);
  void call(const Scope& s, std::string& out);
  void symbol_line(const Scope& s, std::string& out);
  void error_line(const Scope& s, std::string& out);
  void include(std::string& out);
  void block(const Scope& s, std::string& out);
  void conditional(const Scope& s, std::string& out);
  void switch_block(const Scope& s, std::string& out);
  void macro_definition(std::string& out);
  void wide_call(std::string& out);
  void long_line(std::string& out);
  void plain_run(std::string& out, size_t bytes);
  void aimed_prologue(std::string& out);
  std::string include_file(size_t index);

  std::mt19937 rng_;
  Size size_;
  std::vector<Macro> macros_;
  std::string prefix_ = "K";           // of macro names; the source's are M0, M1, ...
  std::vector<std::string> quoted_;    // include files beside the source
  std::vector<std::string> searched_;  // include files in the INCLUDE directory
  int numbers_ = 0;
  bool wide_ = false;    // the macro for long arguments is defined
  bool endings_ = true;  // arguments that may end the run early are used
  bool showcomments_ = false;
  bool asmdirs_ = true;
};

std::string Generator::fill(const std::string& pattern, const Scope& s) {
  std::string text;
  for (char c : pattern) {
    if (c == '@' && !s.refs.empty()) {
      std::string r = any(s.refs);
      // References are found without regard to case.
      text += percent(10) ? lower(r) : r;
    } else if (c == '#') {
      text += std::to_string(numbers_++);
    } else {
      text += c;
    }
  }
  return text;
}

std::string Generator::label(const Scope& s) {
  return !s.refs.empty() && percent(40) ? any(LABELS_IN_BODY, s) : any(LABELS, s);
}

std::string Generator::operand(const Scope& s) {
  if (!s.refs.empty() && percent(40)) return any(REFERENCES, s);
  switch (below(9)) {
    case 0:
      return any(NUMBERS);
    case 1:
      return any(STRINGS);
    case 2:
      return any(SYMBOLS);
    case 3:
      return any(ADDRESSES);
    default:
      return any(REGISTERS);
  }
}

std::string Generator::operands(const Scope& s) {
  std::string text = operand(s);
  for (int n = below(4); n > 0; --n) text += separator() + operand(s);
  return text;
}

std::string Generator::comment(const Scope& s) {
  std::string text = percent(50) ? "note" : "why, <not> 'this'";
  if (!s.refs.empty() && percent(50)) text += fill(" @ &@", s);  // replaced with EXPANDCOMMENTS
  return text;
}

std::string Generator::expression(const Scope& s) {
  if (!s.refs.empty() && percent(20)) return any(EXPRESSIONS_IN_BODY, s);
  return percent(55) ? any(SINGLE_EXPRESSIONS) : any(EXPRESSIONS);
}

std::string Generator::argument(const Scope& s) {
  if (!s.refs.empty() && percent(30)) return any(ARGUMENTS_IN_BODY, s);
  if (endings_ && percent(3)) return any(ENDING_ARGUMENTS);
  if (percent(1)) return std::string("x\0z", 3);  // the text ends at the zero byte
  int roll = below(100);
  return roll < 50 ? any(PLAIN_ARGUMENTS) : roll < 70 ? any(BRACKETED_ARGUMENTS) : any(OTHER_ARGUMENTS);
}

// statement_at: the argument there is a statement.
std::string Generator::arguments(const Scope& s, int count, int statement_at) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += separator();
    if (i != statement_at) text += argument(s);
    else text += percent(70) ? any(STATEMENT_ARGUMENTS) : any(LINE_ARGUMENTS);
  }
  if (percent(10)) text += "\t; " + comment(s);
  return text;
}

void Generator::items(const Scope& s, int count, std::string& out) {
  for (int i = 0; i < count; ++i) item(s, out);
}

void Generator::item(const Scope& s, std::string& out) {
  bool nest = s.depth < 2;
  int roll = below(100);
  if (roll < 32) return plain_line(s, out);
  if (roll < 52) return call(s, out);
  if (roll < 59 && nest) return block(s, out);
  if (roll < 66 && nest) return conditional(s, out);
  if (roll < 69 && nest) return switch_block(s, out);
  if (roll < 75) return symbol_line(s, out);
  if (roll < 79) return error_line(s, out);
  // An include in a body is read when the expansion ends; in a block
  // repeated often they pile up past the nesting limit.
  if (roll < 82 && (!s.body || percent(15))) return include(out);
  if (roll < 84 && s.top) return macro_definition(out);
  if (roll < 86 && s.body && !s.refs.empty()) {
    put(out, fill("\t%IFNB\t<@>", s));
    put(out, "\t%EXITM");
    put(out, "\t%ENDIF");
    return;
  }
  if (roll < 88 && wide_ && s.top) return wide_call(out);
  if (roll < 92) return put(out, "; " + comment(s));
  return plain_line(s, out);
}

void Generator::plain_line(const Scope& s, std::string& out) {
  std::string lab = label(s);
  std::string op = !s.refs.empty() && percent(15) ? any(JOINED_OPS, s) : any(PLAIN_OPS);
  switch (below(16)) {
    case 0:
      return put(out, lab);
    case 1:
      return put(out, "; " + comment(s));
    case 2:
      return put(out, lab + "\t; " + comment(s));
    case 3:
      return put(out, "$" + op + " " + operands(s));
    case 4:
      return put(out, lab + "\t" + op + "\t" + operands(s) + "\t; " + comment(s));
    case 5:
      return put(out, percent(50) ? "   " : "");
    case 6:
      return put(out, lab + " " + op + " " + operands(s));
    case 7:
      return put(out, "\t" + any(UNKNOWN_PERCENT) + " " + operands(s));
    case 8: {
      // Bytes the scanner treats apart: control characters, high bytes, a
      // lone CR, a Ctrl-Z, a zero byte.
      static const std::string ODD("\x01\x7f\x80\xff\r\x1a\f\0", 8);
      return put(out, lab + "\tdb\t" + ODD[static_cast<size_t>(below(ODD.size()))] + operands(s));
    }
    case 9:
      return put(out, lab + "\t" + op + "\t" + (percent(50) ? "'open" : "\"open, ") + operands(s));
    default:
      return put(out, lab + "\t" + op + (percent(85) ? "\t" + operands(s) : ""));
  }
}

void Generator::call(const Scope& s, std::string& out) {
  if (macros_.empty()) return plain_line(s, out);
  const Macro& m = macros_[static_cast<size_t>(below(macros_.size()))];
  std::string name = m.name;
  if (percent(15)) name = lower(name);
  int count = std::max(0, m.formals + below(3) - 1);
  std::string args = arguments(s, count, endings_ && percent(40) ? m.operation : -1);
  if (percent(4)) args += (count ? ", " : "") + std::string(percent(50) ? "<open" : "a^");
  std::string blank = percent(85) ? "\t" : " ";
  put(out, (percent(25) ? label(s) : "") + blank + name + (args.empty() ? "" : blank + args));
}

void Generator::symbol_line(const Scope& s, std::string& out) {
  std::string op = percent(50) ? "EQU" : "TEQ";
  switch (below(9)) {
    case 0:
      return put(out, "C0\tTEQ\tC0+1");
    case 1:
      return put(out, "FLAG\tTEQ\tNOT FLAG AND 1");
    case 2:
      return put(out, "V9:\t" + op + "\t" + any(NUMBERS));
    case 3:
      return put(out, "\t" + op + "\t3");  // no label
    case 4:
      return put(out, "V8\t" + op + (percent(50) ? "" : "\t'unclosed"));
    case 5:
      if (!s.refs.empty()) return put(out, fill("@&_V\t", s) + op + "\t1");
      [[fallthrough]];
    case 6:
      return put(out, "V" + std::to_string(below(6)) + "\t" + op + "\t" + expression(s));
    default:
      return put(out, "V" + std::to_string(below(6)) + "\t" + op + "\t" + any(NUMBERS));
  }
}

void Generator::error_line(const Scope& s, std::string& out) {
  switch (below(12)) {
    case 0:
      return put(out, "\t%ENDIF");
    case 1:
      return put(out, "\t%EXITM");
    case 2:
      return put(out, "\t%INCLUDE");
    case 3:
      // A closing statement out of place; in a body it ends the body early.
      if (s.body && percent(70)) return symbol_line(s, out);
      return put(out, any({"\t%ENDM", "\t%ENDREPT", "\t%ENDFOR"}));
    case 4:
      put(out, "\t%IFDEF 5");
      put(out, "\tnop");
      return put(out, "\t%ENDIF");
    case 5:
      put(out, fill("L#\t%IF\t", s) + expression(s));  // a label where none is allowed
      put(out, "\tnop");
      return put(out, "\t%ENDIF");
    case 6:
      put(out, "\t%IF\t" + expression(s) + " junk");
      return put(out, "\t%ENDIF");
    default:
      return symbol_line(s, out);
  }
}

void Generator::include(std::string& out) {
  if (percent(20)) return put(out, percent(50) ? "\t%INCLUDE\t'NOPE.INC'" : "\t%INCLUDE\t<NOPE.INC>");
  if (!searched_.empty() && (quoted_.empty() || percent(50))) {
    std::string name = any(searched_);
    return put(out, "\t%INCLUDE\t" + (percent(70) ? "<" + name + ">" : "<'" + name + "'>"));
  }
  if (quoted_.empty()) return;
  std::string name = any(quoted_);
  // Found without regard to case.
  if (percent(20)) name = lower(name);
  put(out, "\t%INCLUDE\t" + (percent(50) ? "\"" + name + "\"" : "'" + name + "'"));
}

void Generator::block(const Scope& s, std::string& out) {
  Scope inner = s;
  inner.depth = s.depth + 1;
  inner.body = true;
  std::string var = any(LOOP_VARS);
  std::string closing = "\t%ENDFOR";
  switch (below(5)) {
    case 0:
    case 1:
      put(out, "\t%REPT\t" + any(COUNTS));
      closing = percent(90) ? "\t%ENDREPT" : "\t%ENDFOR";
      break;
    case 2:
      put(out, "\t%FOR\t" + var + " = " + any(RANGES));
      if (percent(20)) closing = "\t%ENDREPT";
      inner.refs.push_back(var);
      break;
    case 3: {
      std::string list;
      for (int n = below(5); n > 0; --n) list += (list.empty() ? "" : separator()) + argument(s);
      put(out, "\t%FOR\t" + var + " IN " + list);
      if (percent(10)) closing = "\t%ENDREPT";  // ends the block after one item
      inner.refs.push_back(var);
      break;
    }
    default:
      put(out, "\t%FOR\t" + var + " CHARS " + (!s.refs.empty() && percent(30) ? fill("@", s) : any(CHARS_TEXTS)));
      inner.refs.push_back(var);
      break;
  }
  if (percent(25)) {
    put(out, "\t%LOCAL\tLB");
    put(out, "LB:\tnop");
    inner.refs.push_back("LB");
  }
  items(inner, 1 + below(4), out);
  if (percent(15)) {
    put(out, "\t%IF\t" + expression(inner));
    put(out, "\t%EXITM");
    put(out, "\t%ENDIF");
    plain_line(inner, out);
  }
  put(out, percent(5) ? "\t%ENDM" : closing);
}

void Generator::conditional(const Scope& s, std::string& out) {
  Scope inner = s;
  inner.depth = s.depth + 1;
  switch (below(7)) {
    case 0:
      put(out, "\t%IFDEF\t" + any(SYMBOLS));
      break;
    case 1:
      put(out, "\t%IFNDEF\t" + any(SYMBOLS));
      break;
    case 2:
      put(out, "\t%IFB\t" + argument(s));
      break;
    case 3:
      put(out, "\t%IFNB\t" + argument(s));
      break;
    case 4:
      put(out, std::string(percent(50) ? "\t%IFEQ\t" : "\t%IFNE\t") + argument(s) + ", " + argument(s));
      break;
    default:
      put(out, std::string(percent(90) ? "\t%IF\t" : "\t%if ") + expression(s));
      break;
  }
  items(inner, 1 + below(3), out);
  for (int n = below(3); n > 0; --n) {
    put(out, "\t%ELSEIF\t" + expression(s));
    items(inner, 1 + below(2), out);
  }
  if (percent(50)) {
    put(out, "\t%ELSE");
    items(inner, 1 + below(2), out);
  }
  put(out, "\t%ENDIF");
}

void Generator::switch_block(const Scope& s, std::string& out) {
  Scope inner = s;
  inner.depth = s.depth + 1;
  put(out, "\t%SWITCH\t" + expression(s));
  for (int n = below(4); n > 0; --n) {
    put(out, "\t%CASE\t" + (percent(70) ? std::to_string(below(4)) : expression(s)));
    items(inner, 1 + below(2), out);
  }
  if (percent(60)) {
    put(out, "\t%DEFAULT");
    items(inner, 1 + below(2), out);
  }
  put(out, "\t%ENDSW");
}

void Generator::macro_definition(std::string& out) {
  bool special = percent(20);
  std::string name = special ? any(SPECIAL_MACROS) : prefix_ + std::to_string(macros_.size());
  int formals = below(5);
  Scope body;
  body.body = true;
  body.top = false;
  std::string list;
  for (int i = 0; i < formals; ++i) {
    std::string f = FORMALS[(static_cast<size_t>(i) * 3 + macros_.size()) % std::size(FORMALS)];
    if (std::find(body.refs.begin(), body.refs.end(), f) != body.refs.end()) f += std::to_string(i);
    body.refs.push_back(f);
    list += (i ? separator() : "") + f;
  }
  if (percent(3)) list += ", 'Z'";  // no name: its place still counts
  put(out,
      name + (percent(15) ? ":" : "") + (percent(90) ? "\t%MACRO" : "\t%macro") + (list.empty() ? "" : "\t" + list));
  if (percent(40)) {
    std::string locals;
    for (int n = 1 + below(2); n > 0; --n) {
      std::string l = any(LOCALS);
      if (std::find(body.refs.begin(), body.refs.end(), l) != body.refs.end()) continue;
      body.refs.push_back(l);
      locals += (locals.empty() ? "" : ", ") + l;
    }
    if (!locals.empty()) put(out, (percent(80) ? "\t%LOCAL\t" : "\t%GENSYM\t") + locals);
  }
  // The macros with the special names call none: a line that uses such a
  // name before its definition calls it after, and no recursion may start.
  std::vector<Macro> callable;
  if (special) callable.swap(macros_);
  // One formal may stand alone as a line's operation, for calls that make
  // that line a statement: a block opened there runs to the body's closing
  // line.
  int operation = formals && percent(40) ? below(static_cast<size_t>(formals)) : -1;
  int count = 1 + below(7);
  int operation_at = below(static_cast<size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) {
    if (i == operation_at && operation >= 0) put(out, "\t&" + body.refs[static_cast<size_t>(operation)]);
    if (i < count) item(body, out);
  }
  if (special) callable.swap(macros_);
  put(out, percent(75) ? "\t%ENDM" : any({"\t%ENDREPT", "\t%ENDFOR", "\t%endm"}));
  macros_.push_back({name, formals, operation});
}

// A call of WIDE with a long argument: its lines come out on and around
// half the expansion file's block (where a line stops being gathered in the
// block), a 16 KB block and half of one.
void Generator::wide_call(std::string& out) {
  static const size_t AIMS[] = {OUTPUT_BLOCK / 2, OUTPUT_FILE_BLOCK, OUTPUT_FILE_BLOCK / 2};
  size_t aim = AIMS[below(std::size(AIMS))] + static_cast<size_t>(below(5)) - 2;
  std::string w;
  std::string pad = "p";
  if (aim > OUTPUT_FILE_BLOCK + 2 || percent(50)) {
    // "\tdw\tW,W,W,W,W,W,W,W,P\r\n" is aim bytes long.
    size_t len = (aim - 14 - 8) / 8;
    w.assign(len, 'w');
    pad.assign(aim - 14 - 8 * len, 'z');
  } else {
    w.assign(aim - 6, 'w');  // "\tdb\tW\r\n"
  }
  for (size_t i = 0; i < w.size(); i += 1 + static_cast<size_t>(below(64))) w[i] = "abcdefgh"[below(8)];
  put(out, "\tWIDE\t<" + w + ">, " + (percent(30) ? "<^;z>" : percent(50) ? "db" : "nop") + ", " + pad);
}

// One line whose length, line end included, is on or around a 16 KB block,
// half of one, half the expansion file's block or a source block.
void Generator::long_line(std::string& out) {
  static const size_t AIMS[] = {OUTPUT_FILE_BLOCK, OUTPUT_FILE_BLOCK / 2, OUTPUT_BLOCK / 2, SOURCE_BLOCK};
  size_t len = AIMS[below(size_ == Size::large ? 4 : 2)] + static_cast<size_t>(below(7)) - 3;
  std::string head = percent(50) ? "\tdb\t'" : fill("L#:\tdw\t", Scope{});
  out += head + std::string(len - head.size() - 2, 'l') + "\r\n";
}

// Plain lines of many lengths, some long, up to about `bytes`.
void Generator::plain_run(std::string& out, size_t bytes) {
  size_t end = out.size() + bytes;
  while (out.size() < end) {
    if (percent(2)) out += "\tdb\t" + std::string(1000 + static_cast<size_t>(below(5000)), 'p') + "\r\n";
    else plain_line(Scope{}, out);
  }
}

// Lines at the start of the source, where the expansion file's offsets are
// known: plain lines pass as they are, and the lines of a %REPT block are
// counted out. Lines end just before, on and just after the ends of the
// expansion file's blocks (16 KB under an output bound, 256 KB) and of the
// source reader's blocks.
void Generator::aimed_prologue(std::string& out) {
  size_t written = 0;  // bytes of the expansion file
  // Plain lines of `bytes` in all, line ends included.
  auto pad = [&](size_t bytes) {
    while (bytes) {
      size_t n = bytes <= 200 ? bytes : 2 + static_cast<size_t>(below(199));
      if (bytes - n == 1) ++n;
      out += (n >= 8 ? "\tdb\t" + std::string(n - 6, "abcdefgh"[below(8)]) : std::string(n - 2, ';')) + "\r\n";
      written += n;
      bytes -= n;
    }
  };
  size_t last = size_ == Size::large ? OUTPUT_BLOCK + OUTPUT_FILE_BLOCK : 3 * OUTPUT_FILE_BLOCK;
  const size_t listoff = asmdirs_ ? 10 : 2;  // without TARGET, which writes other lines
  const size_t liston = asmdirs_ ? 9 : 2;
  for (size_t end = OUTPUT_FILE_BLOCK; end <= last; end += OUTPUT_FILE_BLOCK) {
    if (end % OUTPUT_BLOCK && percent(50)) continue;
    size_t at = end + static_cast<size_t>(below(5)) - 2;
    if (at < written + 2) continue;
    if (percent(50)) {
      pad(at - written);
      continue;
    }
    // The k-th line of a block's expansion ends at `at`.
    size_t len = 8 + static_cast<size_t>(below(120));
    size_t count = 2 + static_cast<size_t>(below(30));
    size_t k = 1 + static_cast<size_t>(below(count));
    std::string header = "\t%REPT\t" + std::to_string(count) + "\r\n";
    std::string line = "\tdb\t" + std::string(len - 6, 'r') + "\r\n";
    std::string closing = "\t%ENDREPT\r\n";
    // Each line written commented, then the listing line and the lines
    // expanded, with the closing line after each with SHOWCOMMENTS.
    size_t fixed = header.size() + 1 + line.size() + 1 + closing.size() + 1 + listoff;
    size_t each = line.size() + (showcomments_ ? closing.size() + 1 : 0);
    size_t before = fixed + (k - 1) * each + line.size();
    if (at < written + before + 2) continue;
    pad(at - before - written);
    out += header + line + closing;
    written += fixed + count * each + liston;
  }
  // A plain line ends on or around the end of the source's first block.
  size_t at = SOURCE_BLOCK + static_cast<size_t>(below(5)) - 2;
  if (size_ == Size::large && out.size() + 2 <= at) pad(at - out.size());
}

std::string Generator::include_file(size_t index) {
  std::string text;
  items(Scope{}, 2 + below(6), text);
  // One include file that is read from the disk in blocks, not kept.
  if (size_ == Size::large && index == 0)
    plain_run(text, CACHE_FILE_MAX + static_cast<size_t>(below(3)) * SOURCE_BLOCK / 2);
  if (percent(15)) text += "\tnop";  // no line end
  return text;
}

Program Generator::make() {
  Program p;
  p.args.push_back(SOURCE);
  if (percent(30)) p.args.push_back(percent(80) ? "SHOWCOMMENTS" : "sc");
  if (percent(30)) p.args.push_back(percent(80) ? "EXPANDCOMMENTS" : "EC");
  if (percent(20)) p.args.push_back(percent(80) ? "NOASMDIRS" : "noads");
  if (percent(15)) p.args.push_back(percent(70) ? "TARGET=NASM" : "TG(yasm)");
  if (percent(25)) p.args.push_back(percent(80) ? "STRICT" : "st");
  if (percent(35)) p.args.push_back(std::string("DEPFILE=") + DEPS);
  if (percent(60)) p.args.push_back("QUIET");
  if (percent(4)) p.args.push_back("VERBOSE");
  if (percent(15)) p.args.push_back(percent(50) ? "DF=FLAG" : "DF(S3,2)");
  for (const std::string& a : p.args) {
    if (a == "SHOWCOMMENTS" || a == "sc") showcomments_ = true;
    if (a == "NOASMDIRS" || a == "noads") asmdirs_ = false;
  }
  if (percent(85)) p.include_env = percent(80) ? std::string(SEARCHED) : std::string(";nowhere;") + SEARCHED + "/";
  // Large programs run to their end, to reach the block ends they aim at.
  endings_ = size_ == Size::small || (size_ == Size::medium && percent(30));

  // Include files, each of which may include those made before it.
  int files = below(4);
  for (int i = 0; i < files; ++i) {
    bool search = percent(50);
    std::string name = "INC" + std::to_string(i) + ".INC";
    std::string text = include_file(static_cast<size_t>(i));
    p.files.emplace_back(search ? std::string(SEARCHED) + "/" + name : name, text);
    (search ? searched_ : quoted_).push_back(name);
  }
  macros_.clear();
  prefix_ = "M";

  std::string main;
  if (size_ != Size::small && percent(70)) aimed_prologue(main);
  main += "S0\tEQU\t" + std::to_string(below(3)) + "\r\nS1\tEQU\t" + std::to_string(1 + below(2)) + "\r\n";
  main += "S2\tEQU\t2\r\nS3\tTEQ\t3\r\nBIG\tEQU\t1234H\r\nC0\tTEQ\t0\r\nFWD\tEQU\tLATER+1\r\n";
  if (percent(50)) main += "FLAG\tEQU\t1\r\n";
  for (int n = 2 + below(4); n > 0; --n) macro_definition(main);
  if (size_ != Size::small || percent(20)) {
    // A formal written many times on a line, for long arguments.
    main += "WIDE\t%MACRO\tW, N, P\r\n\tdb\tW\r\n\tdw\tW,W,W,W,W,W,W,W,P\r\nN&W:\r\n; W\r\n\t&N\tW\r\n\t%ENDM\r\n";
    wide_ = true;
  }
  bool large = size_ == Size::large;
  int count = size_ == Size::small ? 10 + below(30) : large ? 40 + below(60) : 30 + below(30);
  for (int i = 0; i < count; ++i) {
    item(Scope{}, main);
    if (size_ == Size::small) continue;
    if (percent(large ? 8 : 4)) long_line(main);
    if (percent(large ? 10 : 5)) plain_run(main, large ? SOURCE_BLOCK / 4 : OUTPUT_FILE_BLOCK / 2);
    if (percent(6)) {
      // Many calls and lines in one block, whose expansion fills blocks.
      Scope inner;
      inner.body = true;
      inner.top = false;
      inner.depth = 1;
      put(main, "\t%REPT\t" + std::to_string(large ? 50 + below(500) : 20 + below(60)));
      item(inner, main);
      call(inner, main);
      plain_line(inner, main);
      put(main, "\t%ENDREPT");
    }
  }
  switch (below(20)) {
    case 0:
      break;  // one is inserted
    case 1:
      main += "\tEND\r\n\tnot read\r\n";
      break;
    case 2:
      main += "\tEND";
      break;
    default:
      main += percent(90) ? "\tEND\r\n" : "\tend\tstart\n";
      break;
  }
  p.files.insert(p.files.begin(), {SOURCE, main});
  return p;
}

// --- running a program both ways ----------------------------------------------

struct Outcome {
  int status = 0;
  std::optional<std::string> expansion;
  std::string out;
  std::string err;
  std::optional<std::string> deps;
};

std::optional<std::string> file_bytes(const fs::path& file) {
  if (!fs::exists(file)) return std::nullopt;
  return test::ScratchDir::read(file);
}

// The program's files laid out once in a scratch directory, which is the
// current one while it lives; each run starts without the files a run makes.
class Workspace {
 public:
  explicit Workspace(const Program& p) : program_(p) {
    fs::create_directories(dir_.path() / SEARCHED);
    for (const auto& [name, bytes] : p.files) dir_.write(name, bytes);
  }

  Outcome run(RunLimits limits) {
    fs::remove(dir_.path() / EXPANSION);
    fs::remove(dir_.path() / DEPS);
    // A run that a fault keeps from ending stops here instead of filling
    // the disk. No program made here comes near it, and a run it stops is
    // compared all the same.
    if (!limits.max_lines) limits.max_lines = RUNAWAY_LINES;
    StringConsole console;
    Outcome o;
    o.status = run_mxp(program_.args, program_.include_env ? program_.include_env->c_str() : nullptr, console, limits).status;
    o.expansion = file_bytes(dir_.path() / EXPANSION);
    o.out = console.stdout_text;
    o.err = console.stderr_text;
    o.deps = file_bytes(dir_.path() / DEPS);
    return o;
  }

 private:
  const Program& program_;
  test::ScratchDir dir_;
  test::CurrentDir in_dir_{dir_.path()};
};

std::string shown(const std::string& text, size_t at) {
  size_t from = at > 40 ? at - 40 : 0;
  size_t to = std::min(text.size(), at + 40);
  std::string s = from ? "..." : "";
  for (size_t i = from; i < to; ++i) {
    if (i == at) s += "[>]";
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') s += "\\r";
    else if (c == '\n') s += "\\n";
    else if (c == '\t') s += "\\t";
    else if (c < 0x20 || c >= 0x7f) {
      static const char* const HEX = "0123456789abcdef";
      s += "\\x";
      s += HEX[c >> 4];
      s += HEX[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + (to < text.size() ? "..." : "");
}

// "" when the texts are equal; otherwise the first difference in context.
std::string difference(const std::optional<std::string>& fast, const std::optional<std::string>& general) {
  if (fast == general) return "";
  if (!fast || !general) return fast ? "no file without the shortcuts" : "no file with the shortcuts";
  auto [a, b] = std::mismatch(fast->begin(), fast->end(), general->begin(), general->end());
  size_t at = static_cast<size_t>(a - fast->begin());
  (void)b;
  std::ostringstream s;
  s << "first difference at offset " << at << " (" << fast->size() << " and " << general->size() << " bytes)\n"
    << "    with shortcuts:    " << shown(*fast, at) << "\n"
    << "    without shortcuts: " << shown(*general, at);
  return s.str();
}

std::string describe(const RunLimits& limits) {
  std::string s;
  if (limits.max_lines) s += " max_lines=" + std::to_string(limits.max_lines);
  if (limits.max_output) s += " max_output=" + std::to_string(limits.max_output);
  return s.empty() ? " unbounded" : s;
}

void keep(const Program& p, uint32_t seed) {
  const char* dir = std::getenv("MXP_GEN_KEEP");
  if (!dir) return;
  fs::path to = fs::path(dir) / std::to_string(seed);
  fs::create_directories(to / SEARCHED);
  for (const auto& [name, bytes] : p.files) std::ofstream(to / name, std::ios::binary) << bytes;
  std::ofstream args(to / "args");
  for (const std::string& a : p.args) args << a << ' ';
  args << "\nINCLUDE=" << (p.include_env ? *p.include_env : "(unset)") << "\n";
}

// How two runs must agree: in everything, or, under an output bound, in
// what holds wherever the bound falls.
enum class Agree { exactly, up_to_the_bound };

// The text before a fatal message, and the message without its place.
std::pair<std::string, std::string> split_fatal(const std::string& err) {
  size_t at = err.rfind("Fatal Error ");
  if (at == std::string::npos) return {err, ""};
  std::string message = err.substr(at);
  size_t place = message.find(" (");
  size_t after = message.find("): ");
  if (place != std::string::npos && after != std::string::npos) message.erase(place, after + 1 - place);
  return {err.substr(0, at), message};
}

bool prefix_of(const std::string& a, const std::string& b) { return b.compare(0, a.size(), a) == 0; }

// Runs the program both ways under the limits; false, with a failure
// naming the seed, when they do not agree. Up to an output bound, each
// expansion file must hold the start of the whole one, `whole`, and the
// diagnostics before the fatal one must be the start of the other run's.
bool agree_both_ways(Workspace& w, uint32_t seed, RunLimits limits, Agree agree, const std::string& whole = "",
                     Outcome* fast_out = nullptr) {
  limits.fast_paths = true;
  Outcome fast = w.run(limits);
  limits.fast_paths = false;
  Outcome general = w.run(limits);
  std::string where = "seed " + std::to_string(seed) + describe(limits) + ": ";
  bool same = true;
  auto check = [&](const char* what, const std::string& diff) {
    if (diff.empty()) return;
    ADD_FAILURE() << where << what << " differs: " << diff;
    same = false;
  };
  if (fast.status != general.status)
    check("status", std::to_string(fast.status) + " with shortcuts, " + std::to_string(general.status) + " without");
  check("standard output", difference(fast.out, general.out));
  check("dependency file", difference(fast.deps, general.deps));
  if (agree == Agree::exactly) {
    check("expansion file", difference(fast.expansion, general.expansion));
    check("standard error", difference(fast.err, general.err));
  } else {
    for (const Outcome* o : {&fast, &general}) {
      std::string kept = o->expansion.value_or("");
      if (!prefix_of(kept, whole))
        check(o == &fast ? "expansion file with shortcuts" : "expansion file without shortcuts",
              difference(kept, whole.substr(0, kept.size())) + " (against the whole expansion)");
    }
    auto [fast_before, fast_fatal] = split_fatal(fast.err);
    auto [general_before, general_fatal] = split_fatal(general.err);
    // A run that writes less before the bound may meet another fatal error
    // first.
    const std::string write_failed = "Fatal Error P8011";
    if (prefix_of(write_failed, fast_fatal) == prefix_of(write_failed, general_fatal))
      check("fatal message", difference(fast_fatal, general_fatal));
    if (!prefix_of(fast_before, general_before) && !prefix_of(general_before, fast_before))
      check("standard error before the fatal message", difference(fast_before, general_before));
  }
  if (fast_out) *fast_out = std::move(fast);
  return same;
}

struct Plan {
  uint32_t first_seed;
  int count;
  Size size;
  bool line_bound;
  std::optional<Agree> output_bound;
};

int seeds_to_run(int count) {
  if (const char* n = std::getenv("MXP_GEN_SEEDS")) return std::max(1, std::atoi(n));
  return std::max(1, count / SLOWDOWN);
}

size_t lines_in(const Program& p) {
  size_t n = 0;
  for (const auto& f : p.files) n += static_cast<size_t>(std::count(f.second.begin(), f.second.end(), '\n'));
  return n;
}

void run_plan(const Plan& plan) {
  std::vector<uint32_t> seeds;
  if (const char* one = std::getenv("MXP_GEN_SEED")) {
    seeds.push_back(static_cast<uint32_t>(std::strtoul(one, nullptr, 10)));
  } else {
    for (int i = 0; i < seeds_to_run(plan.count); ++i) seeds.push_back(plan.first_seed + static_cast<uint32_t>(i));
  }
  int failed = 0;
  for (uint32_t seed : seeds) {
    Program p = Generator(seed, plan.size).make();
    keep(p, seed);
    Workspace w(p);
    Outcome whole;
    bool same = agree_both_ways(w, seed, {}, Agree::exactly, "", &whole);
    // Bounds drawn from the seed too, anywhere in the run.
    std::mt19937 rng(seed ^ 0x5bd1e995u);
    if (same && plan.line_bound) {
      RunLimits lines;
      lines.max_lines = 1 + rng() % (2 * lines_in(p) + 1);
      same = agree_both_ways(w, seed, lines, Agree::exactly);
    }
    if (same && plan.output_bound) {
      RunLimits output;
      std::string expansion = whole.expansion.value_or("");
      output.max_output = 1 + rng() % (expansion.size() + expansion.size() / 8 + 1);
      same = agree_both_ways(w, seed, output, *plan.output_bound, expansion);
    }
    if (!same && ++failed == 5) {
      ADD_FAILURE() << "stopped after 5 programs that differ";
      return;
    }
  }
}

TEST(GeneratedPrograms, ShortcutsAndGeneralPathsWriteTheSameBytes) { run_plan({1, 240, Size::small, false, {}}); }

TEST(GeneratedPrograms, MediumProgramsAgreeUnderALineBound) { run_plan({100001, 80, Size::medium, true, {}}); }

TEST(GeneratedPrograms, LargeProgramsAgreeAcrossBlockEnds) { run_plan({200001, 12, Size::large, true, {}}); }

// Under an output bound the expansion file is fed in 16 KB blocks, so the
// shortcuts that fill the block meet its end far more often.
TEST(GeneratedPrograms, AnOutputBoundKeepsTheStartOfTheExpansionBothWays) {
  run_plan({300001, 80, Size::medium, false, Agree::up_to_the_bound});
}

// And exactly: the same bytes kept, the same fatal error at the same line.
TEST(GeneratedPrograms, ProgramsAgreeUnderAnOutputBound) {
  run_plan({300001, 80, Size::medium, false, Agree::exactly});
}

}  // namespace
}  // namespace mxp
