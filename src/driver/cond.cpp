#include "driver/cond.h"

#include <cstring>

#include "diagnostics/error.h"
#include "driver/dispatch.h"
#include "input/keywords.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "input/unknown_directive.h"
#include "macros/invoke.h"
#include "output/writer.h"
#include "state/run.h"
#include "symbols/evaluator.h"

namespace mxp {
namespace {

void finish_statement(Run& run) {
  finish_line(run);
  write_statement(run);
}

bool is_if_opener(uint16_t t) { return statement_flags(t) & STMT_IF; }

// An END met while skipping ends the run; it is written as END is.
void end_in_skip(Run& run, uint16_t err) {
  run.end_seen = true;
  if (run.observer) run.observer->block_unclosed();
  queue_err(run, err);
  finish_line(run);
  write_end_line(run);
  if (run.observer) run.observer->end_statement(current_place(run));
}

// Skips the lines of a conditional block, writing each commented. With
// alternatives it stops at %ELSE, at a true %ELSEIF or at the matching
// %ENDIF; without, only at the matching %ENDIF. Returns true when a false
// %ELSEIF ended the call and skipping must go on.
bool skip_if_block(Run& run, bool alternatives) {
  for (int16_t nesting = 1;;) {
    switch (uint16_t t = next_statement(run)) {
      case TOK_ELSE:
        if (nesting == 1 && alternatives) {
          finish_statement(run);
          return false;
        }
        break;
      case TOK_ELSEIF:
        if (nesting == 1 && alternatives) {
          uint16_t cond = eval_cond(run);
          if (scan_token(run) != TOK_EOS) queue_err(run, W_JUNK);
          finish_statement(run);
          return cond == 0;
        }
        break;
      case TOK_ENDIF:
        --nesting;
        break;
      case TOK_END:
        end_in_skip(run, E_ENDIF_MISSING);
        return false;
      case '%':
        check_unknown_directive(run, DirectiveContext::SKIPPED_IF);
        break;
      default:
        if (is_if_opener(t)) ++nesting;
        break;
    }
    finish_statement(run);
    if (nesting == 0) return false;
  }
}

// Skips the lines of a switch block until a case is selected (unless
// to_end) or the matching %ENDSW has been passed.
void skip_switch(Run& run, uint16_t selector, bool to_end) {
  for (int16_t nesting = 1;;) {
    uint16_t t = next_statement(run);
    if (t == TOK_END) {
      end_in_skip(run, E_SWITCH_UNCLOSED);
      return;
    }
    if (t == TOK_SWITCH) {
      ++nesting;
    } else if (t == TOK_CASE) {
      // Every %CASE value passed is evaluated, at any depth.
      uint16_t v = eval_expr(run);
      if (scan_token(run) != TOK_EOS) queue_err(run, W_JUNK);
      if (nesting == 1 && !to_end && v == selector) {
        finish_statement(run);
        return;
      }
    } else if (t == TOK_DEFAULT && nesting == 1 && !to_end) {
      finish_statement(run);
      return;
    } else if (t == TOK_ENDSW) {
      --nesting;
    } else if (t == '%') {
      check_unknown_directive(run, DirectiveContext::SKIPPED_SWITCH);
    }
    finish_statement(run);
    if (nesting == 0) return;
  }
}

// For the observer: the file lines skipped after the statement in hand, up
// to the one that ends the skipping. Skipping inside an expansion is no
// range of a file.
class SkippedLines {
 public:
  explicit SkippedLines(const Run& run) {
    if (run.expansion_depth == 0) {
      file_ = run.in.cur_file;
      start_ = run.in.line_no;
    }
  }
  void told(const Run& run) const {
    if (file_ && run.expansion_depth == 0 && run.in.cur_file == file_ && run.in.line_no > start_ + 1)
      run.observer->lines_skipped(file_->host, start_ + 1, run.in.line_no - 1);
  }

 private:
  const SourceFile* file_ = nullptr;
  uint32_t start_ = 0;
};

// Runs skip(), telling the observer what it skipped; without one, the
// skipping costs one test more.
template <class Skip>
void skipping(Run& run, BlockKind kind, Skip skip) {
  if (!run.observer) [[likely]] {
    skip();
    return;
  }
  SkippedLines skipped(run);
  run.observer->block_opened(kind, {});
  skip();
  run.observer->block_closed();
  skipped.told(run);
}

}  // namespace

// %IF expr, %IFEQ a,b, %IFNE a,b, %IFB a, %IFNB a, %IFDEF name, %IFNDEF name
void if_statement(Run& run, uint16_t token) {
  bool test = false;
  bool release = false;
  uint16_t first = 0;
  switch (token) {
    case TOK_IF:
      test = eval_cond(run) != 0;
      break;
    case TOK_IFEQ:
    case TOK_IFNE: {
      bool done = false;
      first = read_argument(run, done);
      uint16_t second = done ? first : read_argument(run, done);
      const char* a = reinterpret_cast<const char*>(run.stack.text_at(first));
      const char* b = reinterpret_cast<const char*>(run.stack.text_at(second));
      test = (std::strcmp(a, b) == 0) == (token == TOK_IFEQ);
      release = true;
      break;
    }
    case TOK_IFB:
    case TOK_IFNB: {
      bool done = false;
      first = read_argument(run, done);
      test = (*run.stack.text_at(first) == 0) == (token == TOK_IFB);
      release = true;
      break;
    }
    default: {  // %IFDEF, %IFNDEF
      bool defined = false;
      if (scan_token(run) != TOK_NAME) {
        queue_err(run, W_SYNTAX);
      } else {
        const sym_entry* sym = run.names.find_sym(run.scan.tok_text, run.scan.tok_key);
        defined = sym && !(sym->flags & SYM_UNDEF);
        if (run.observer) observe_use(run, run.scan.tok_text, run.scan.tok_start);
      }
      test = defined == (token == TOK_IFDEF);
      break;
    }
  }
  if (scan_token(run) != TOK_EOS) queue_err(run, W_JUNK);
  finish_statement(run);
  if (!test)
    skipping(run, BlockKind::IF, [&run] {
      while (skip_if_block(run, true)) {
      }
    });
  if (release) run.stack.release(first);
}

// %ELSE or %ELSEIF after the chosen branch: skip to the matching %ENDIF.
void else_statement(Run& run) {
  finish_statement(run);
  skipping(run, BlockKind::IF, [&run] { skip_if_block(run, false); });
}

void endif_statement(Run& run) { finish_statement(run); }

// %SWITCH expr
void switch_statement(Run& run) {
  uint16_t selector = eval_cond(run);
  finish_statement(run);
  skipping(run, BlockKind::SWITCH, [&run, selector] { skip_switch(run, selector, false); });
}

// %CASE or %DEFAULT after the chosen case: skip past the matching %ENDSW.
void case_statement(Run& run) {
  finish_statement(run);
  skipping(run, BlockKind::SWITCH, [&run] { skip_switch(run, 0, true); });
}

void endsw_statement(Run& run) { finish_statement(run); }

}  // namespace mxp
