#include "driver/dispatch.h"

#include <cstring>
#include <string>

#include "diagnostics/error.h"
#include "driver/cond.h"
#include "driver/plain_lines.h"
#include "input/lexemes.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "input/unknown_directive.h"
#include "macros/define.h"
#include "macros/invoke.h"
#include "macros/next_line.h"
#include "macros/repeat.h"
#include "output/target_symbols.h"
#include "output/writer.h"
#include "platform/paths.h"
#include "state/run.h"
#include "symbols/evaluator.h"

namespace mxp {
namespace {

constexpr const char* NO_LABEL_MACRO = "Badmacro";
constexpr size_t LABEL_MAX = sizeof(StatementHead::label_text) - 1;  // 31 characters

void pass_through(Run& run) {
  finish_line(run);
  write_line(run);
}

bool label_not_allowed(uint16_t token) { return statement_flags(token) & STMT_NO_LABEL; }

// label EQU expression / label TEQ expression
void symbol_definition(Run& run, uint16_t token) {
  if (!run.head.label_seen) {
    queue_err(run, E_LABEL_REQUIRED);
    pass_through(run);
    return;
  }
  sym_entry* sym = run.names.find_sym(run.head.label_text);
  if (!sym) sym = run.names.add_sym(run.head.label_text);
  ErrQueue& q = run.errs;
  auto queued = q.count;
  uint32_t raised = q.errors_raised;
  const uint8_t* operand = run.in.scan_pos;
  run.eval.undef_warn = false;
  uint16_t value = eval_expr(run);
  run.eval.undef_warn = true;
  bool junk = scan_token(run) != TOK_EOS;
  bool target = run.target.kind != Target::NONE;
  // A division by a name not known yet is mxp's division by 0; the
  // assembler divides by the name's value.
  bool by_unknown = target && !junk && run.eval.forward_ref && q.count == queued + 1 &&
                    q.slots[queued].index == E_DIVISION_BY_ZERO && q.errors_raised == raised;
  if (by_unknown) {
    q.count = queued;
    q.errors_raised = raised;
  }
  if (target && (junk || q.count != queued || q.errors_raised != raised)) {
    // Written for an assembler, the operand may be in its own forms (0x10,
    // 1 << 4): one that mxp cannot read whole leaves the symbol without a
    // value for mxp, and the line draws nothing; an mxp expression that
    // needs the symbol reports it there.
    q.count = queued;
    q.errors_raised = raised;
    sym->value = 0;
    sym->flags = SYM_UNDEF;
    if (run.observer) run.observer->symbol_defined(run.head.label_text, 0, false, token == TOK_TEQ, current_place(run));
    write_target_symbol(run, {token, operand, 0, false});
    return;
  }
  sym->value = value;
  sym->flags = token == TOK_EQU ? SYM_EQU : 0;
  if (run.eval.forward_ref) sym->flags |= SYM_UNDEF;
  if (run.observer)
    run.observer->symbol_defined(run.head.label_text, value, !run.eval.forward_ref, token == TOK_TEQ,
                                 current_place(run));
  if (target) {
    write_target_symbol(run, {token, operand, value, true});
    return;
  }
  if (junk) queue_err(run, W_JUNK);
  pass_through(run);
}

// Every path an %INCLUDE tried, for the observer.
void observe_missing(Run& run, bool search, const std::string& name, const Place& at) {
  std::vector<std::string> tried;
  if (search && !run.include_dirs.empty()) {
    for (const std::string& dir : run.include_dirs) tried.push_back(host_path(dir + name));
  } else {
    tried.push_back(host_path(name));
  }
  run.observer->include_missing(tried, at);
}

// %INCLUDE name / %INCLUDE 'name' / %INCLUDE <name>
void include_statement(Run& run) {
  ScanState& s = run.scan;
  uint16_t t = scan_token(run);
  bool search = t == '<';
  if (search) t = scan_token(run);
  std::string inc_name(s.tok_text, s.tok_text_len);
  if (t != TOK_STRING) {
    // Names and keywords contribute their text; punctuation and numbers nothing.
    while ((t = scan_token(run)) != '>' && t != TOK_EOS) inc_name.append(s.tok_text, s.tok_text_len);
  }
  finish_line(run);
  write_include_line(run, search, inc_name);
  // Both diagnostics are raised at this statement, where the including file
  // is current (reported, as ever, with the next line written).
  if (search && run.include_dirs.empty()) queue_err(run, W_INCLUDE_NOT_SET);
  Place statement;
  if (run.observer) statement = current_place(run);
  push_include(run);
  run.in.cur_name = inc_name;
  if (search && !run.include_dirs.empty()) {
    // The first directory of the list that has the file wins; a failure
    // names the path tried in the first one.
    for (const std::string& dir : run.include_dirs) {
      run.in.cur_name = dir + inc_name;
      if ((run.in.cur_file = open_source(run, run.in.cur_name))) break;
    }
    if (!run.in.cur_file) run.in.cur_name = run.include_dirs.front() + inc_name;
  } else {
    run.in.cur_file = open_source(run, run.in.cur_name);
  }
  if (!run.in.cur_file) {
    record_missing(run, run.in.cur_name);
    if (run.observer) observe_missing(run, search, inc_name, statement);
    std::string tried = std::move(run.in.cur_name);
    pop_include(run);
    queue_err(run, E_OPEN_INCLUDE | ERR_TEXT, tried.c_str());
  } else {
    run.in.line_no = 0;
    run.in.cur_file->number = run.in.files_opened++;
    if (run.observer)
      run.observer->file_opened(run.in.cur_name, run.in.cur_file->host, statement, run.in.includes.top + 1);
    write_include_opened(run);
  }
}

void exitm_statement(Run& run) {
  finish_line(run);
  write_statement(run);
  const expansion_frame& f = run.stack.frame;
  if (!f.expanding) queue_err(run, E_BAD_EXITM);
  else if (f.kind == FRAME_MACRO) end_macro(run);
  else exit_block(run);
}

void closing_statement(Run& run, void (*handler)(Run&)) {
  finish_line(run);
  write_statement(run);
  handler(run);
}

void take_label(Run& run) {
  run.head.label_seen = true;
  size_t n = run.scan.tok_text_len < LABEL_MAX ? run.scan.tok_text_len : LABEL_MAX;
  std::memcpy(run.head.label_text, run.scan.tok_text, n);
  run.head.label_text[n] = 0;
}

// The label and the statement token of the line just made current, all
// scanned: for scanner modes that the head walk does not assume.
uint16_t scanned_head(Run& run) {
  uint16_t t = scan_token(run);
  run.head.label_seen = false;
  if (t == TOK_CONTROL) {
    finish_line(run);
    return t;
  }
  if (t == TOK_LABEL) {
    take_label(run);
    t = scan_token(run);
    if (t == ':') t = scan_token(run);
  }
  return t;
}

// The same from the head walk: the label copied as the scanner copies it,
// the statement token scanned where the walk found the operation field.
uint16_t walked_head(Run& run, const LineHead& h) {
  run.head.label_seen = false;
  if (h.label) {
    copy_ident(run, run.in.line_start);
    take_label(run);
    run.in.scan_pos = h.op;
  }
  uint16_t t = scan_token(run);
  if (t == TOK_CONTROL) finish_line(run);
  return t;
}

// The rest of next_statement: the walk, a plain line, a labelled statement.
uint16_t walked_statement(Run& run) {
  if (!plain_modes(run)) return scanned_head(run);
  LineHead h = walk_line_head(run.in.line_start, SourceText{});
  if (run.fast_paths) {
    // A plain line is carried out like a statement without an operation: it
    // passes through (or is skipped) whatever its label.
    if (plain_head(run.names, h.shape, h.op, static_cast<size_t>(h.op_end - h.op))) {
      run.head.label_seen = false;
      run.in.scan_pos = h.op_end;
      return TOK_EOS;
    }
    // A directive without a label, the most common statement, without the
    // scanner's dispatch.
    if (!h.label && h.op[0] == '%' && has_flag(h.op[1], CF_IDENT)) {
      if (uint16_t t = scan_directive(run, h.op)) {
        run.head.label_seen = false;
        return t;
      }
    }
  }
  return walked_head(run, h);
}

}  // namespace

uint16_t statement_head(Run& run) {
  next_line(run);
  if (!plain_modes(run)) return scanned_head(run);
  return walked_head(run, walk_line_head(run.in.line_start, SourceText{}));
}

[[gnu::hot]] uint16_t next_statement(Run& run) {
  next_line(run);
  const uint8_t* p = run.in.line_start;
  // A directive after one blank, the most common statement, read off
  // without the walk (which would find no label and the '%' word).
  if (percent_after_blank(p) && has_flag(p[2], CF_IDENT) && run.scan.skip_blanks && run.fast_paths) {
    if (uint16_t t = scan_directive(run, p + 1)) {
      run.head.label_seen = false;
      return t;
    }
  }
  return walked_statement(run);
}

[[gnu::hot]] void dispatch_statement(Run& run, uint16_t token) {
  if (run.head.label_seen && label_not_allowed(token)) queue_err(run, W_LABEL_NOT_ALLOWED);
  switch (token) {
    case TOK_END:
      finish_line(run);
      write_end_line(run);
      run.end_seen = true;
      if (run.observer) run.observer->end_statement(current_place(run));
      break;
    case TOK_EQU:
    case TOK_TEQ:
      symbol_definition(run, token);
      break;
    case TOK_MACRO:
      if (!run.head.label_seen) queue_err(run, E_LABEL_REQUIRED);
      define_macro(run, run.head.label_seen ? run.head.label_text : NO_LABEL_MACRO);
      break;
    case TOK_ENDM:
      closing_statement(run, end_macro);
      break;
    case TOK_EXITM:
      exitm_statement(run);
      break;
    case TOK_REPT:
      rept_statement(run);
      break;
    case TOK_FOR:
      for_statement(run);
      break;
    case TOK_ENDREPT:
      closing_statement(run, endrept_statement);
      break;
    case TOK_ENDFOR:
      closing_statement(run, endfor_statement);
      break;
    case TOK_INCLUDE:
      include_statement(run);
      break;
    case TOK_IF:
    case TOK_IFEQ:
    case TOK_IFNE:
    case TOK_IFB:
    case TOK_IFNB:
    case TOK_IFDEF:
    case TOK_IFNDEF:
      if_statement(run, token);
      break;
    case TOK_ELSE:
    case TOK_ELSEIF:
      else_statement(run);
      break;
    case TOK_ENDIF:
      endif_statement(run);
      break;
    case TOK_SWITCH:
      switch_statement(run);
      break;
    case TOK_CASE:
    case TOK_DEFAULT:
      case_statement(run);
      break;
    case TOK_ENDSW:
      endsw_statement(run);
      break;
    case TOK_NAME:
      if (const macro_entry* m = run.names.find_macro(run.scan.tok_text, run.scan.tok_key); m && m->body) {
        macro_call(run, m);
        break;
      }
      pass_through(run);
      break;
    case '%':  // a '%' word that is no directive of mxp
      check_unknown_directive(run, DirectiveContext::CARRIED_OUT);
      pass_through(run);
      break;
    default:
      pass_through(run);
      break;
  }
}

}  // namespace mxp
