#include "output/target_symbols.h"

#include <string>

#include "diagnostics/error.h"
#include "input/lexemes.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "output/target_expr.h"
#include "output/writer.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr const char* ASSIGN = "%assign ";

// The end of the operand's text: the blanks before the comment or line end
// belong to what follows.
const uint8_t* operand_end(const uint8_t* start, const uint8_t* end) {
  while (end > start && (end[-1] == ' ' || end[-1] == '\t')) --end;
  return end;
}

// Whether an EQU of the name now meets a definition the assembler keeps.
bool refused_redefinition(const Run& run, const WrittenSymbol& before, const WrittenSymbol& now) {
  if (before.assigned) return true;  // the preprocessor would put the value in the name's place
  if (run.target.kind == Target::YASM) return true;
  return before.known && now.known && before.value != now.value;
}

}  // namespace

void write_target_symbol(Run& run, const SymbolStatement& st) {
  TargetState& t = run.target;
  bool teq = st.token == TOK_TEQ;
  const uint8_t* start = skip_blanks(st.operand);
  TargetExpr e;
  bool translated = false;
  const uint8_t* rest = start;  // where the line's own text resumes
  if (st.readable) {
    const uint8_t* end = operand_end(start, run.scan.tok_start);
    run.in.scan_pos = start;
    e = translate_operand(run, st.value);
    translated = e.whole;
    if (translated) rest = end;
  }
  bool refused = translated && ((teq && e.unknown) || (e.depends && e.compares && t.kind == Target::YASM));
  WrittenSymbol now{teq, translated && !e.depends, st.value};
  auto [it, first] = t.symbols.try_emplace(run.head.label_text, now);
  if (!first) {
    refused = refused || (!teq && refused_redefinition(run, it->second, now));
    it->second = now;
  }
  if (refused) queue_err(run, W_TARGET_SYMBOL | ERR_TEXT, run.head.label_text);
  finish_line(run);
  if (!teq && !translated) {
    write_line(run);
    return;
  }
  std::string& line = t.line;
  const char* at = reinterpret_cast<const char*>(run.in.line_start);
  if (teq) {
    // The label as written: the assembler tells case apart.
    line.assign(ASSIGN);
    line.append(at, static_cast<size_t>(skip_name(run.in.line_start) - run.in.line_start));
    line += ' ';
  } else {
    line.assign(at, static_cast<size_t>(start - run.in.line_start));
    if (start == st.operand) line += ' ';
  }
  if (translated) line += e.text;
  write_line_from(run, line, rest);
}

}  // namespace mxp
