/*
 * Runs repetition blocks from a single stored copy of their body. An opening statement reads its
 * loop data from the current line, finishes that line, then captures the body into the stack
 * memory. A closing statement advances the loop and either moves the frame's read position back to
 * the body's start or pops the frame. Between passes only the value text and the local labels are
 * replaced. A skipped body is still read to its closing line, so the enclosing expansion can
 * resume behind it.
 */
#include "macros/repeat.h"

#include <cstring>

#include "diagnostics/error.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "macros/define.h"
#include "macros/invoke.h"
#include "macros/observe_expansion.h"
#include "output/writer.h"
#include "state/run.h"
#include "symbols/evaluator.h"

namespace mxp {
namespace {

constexpr const char* UNNAMED = "& & &";                    // equals no name
constexpr const char* VALUE_ROOM = "                    ";  // 20 blanks for the loop value
constexpr int LIST_ITEMS_MAX = 16;
constexpr uint32_t LABEL_SLOT = 8;  // "??65535" and its terminator

void finish_statement(Run& run) {
  finish_line(run);
  write_statement(run);
}

void expect_end_of_statement(Run& run) {
  if (scan_token(run) != TOK_EOS) queue_err(run, W_JUNK);
}

// The counted test, without 16-bit wrap: a value past the int16 range has
// passed any limit.
bool counted_goes_on(int32_t value, int16_t limit, int16_t step) {
  // With limit 32767 and step 1, the value after 32767 is 32768 and ends the loop here; narrowed
  // first, it would be -32768 and go on.
  if (value < INT16_MIN || value > INT16_MAX) return false;
  return step < 0 ? value >= limit : value <= limit;
}

// The loop value as "%d" would write it, in place.
[[gnu::hot]] void write_value(Run& run) {
  expansion_frame& f = run.stack.frame;
  char* out = reinterpret_cast<char*>(run.stack.text_at(f.texts[SLOT_VALUE]));
  int32_t v = f.value;
  if (v < 0) {
    *out++ = '-';
    v = -v;
  }
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *out++ = digits[--n];
  *out = 0;
}

// Takes new numbers from the counter for the coming pass and overwrites the old labels, so their
// offsets in the frame stay valid.
void write_labels(Run& run) {
  expansion_frame& f = run.stack.frame;
  for (int i = 0; i < f.local_count; ++i) {
    char label[LABEL_SLOT];
    format_label(run, label);
    std::memcpy(run.stack.text_at(f.texts[f.first_local + i]), label, LABEL_SLOT);
  }
}

void push_labels(Run& run) {
  expansion_frame& f = run.stack.frame;
  for (int i = 0; i < f.local_count; ++i) {
    char label[LABEL_SLOT] = {};
    format_label(run, label);
    f.texts[f.first_local + i] = run.stack.push_bytes(run, label, LABEL_SLOT);
  }
}

void rewind(Run& run) {
  expansion_frame& f = run.stack.frame;
  if (run.observer) run.observer->iteration_started();
  // A null body makes read_pos_ptr count the offset from the start of the stack memory, where the
  // block body lies.
  f.read_pos = {nullptr, f.texts[SLOT_BODY]};
  write_labels(run);
}

// The enclosing expansion resumes after the block's closing line.
void resume_enclosing_after_block(Run& run) {
  expansion_frame saved = run.stack.saved_frame();
  saved.read_pos = run.stack.frame.read_pos;
  run.stack.set_saved_frame(saved);
}

void end_block(Run& run, bool lower_depth) {
  run.stack.pop_frame(run);
  if (lower_depth) --run.expansion_depth;
  write_liston_line(run);
  observe_expansion_end(run);
}

// capture_block returns early for a skipped body, so the enclosing position is carried over here
// instead, before the frame is popped.
void end_empty_block(Run& run) {
  resume_enclosing_after_block(run);
  end_block(run, false);
}

// End of an iteration: go on with the next one, or end the block.
[[gnu::hot]] void next_iteration(Run& run, bool stop) {
  expansion_frame& f = run.stack.frame;
  ExpansionStack& st = run.stack;
  if (!stop) {
    switch (f.kind) {
      case FRAME_COUNTED: {
        int32_t next = int32_t{f.value} + f.step;
        if (counted_goes_on(next, f.limit, f.step)) {
          f.value = static_cast<int16_t>(next);
          write_value(run);
          rewind(run);
          return;
        }
        break;
      }
      case FRAME_LIST:
        // value is an index into texts: with three items it runs from SLOT_ITEMS to SLOT_ITEMS +
        // 2. Only the offset under SLOT_VALUE changes; no text is copied.
        if (++f.value <= f.limit) {
          f.texts[SLOT_VALUE] = f.texts[f.value];
          rewind(run);
          return;
        }
        break;
      case FRAME_CHARS: {
        // SLOT_NEXT_CHAR is a position inside the text: for abc the passes after the first take b
        // and c, then the terminator ends the block.
        uint8_t c = *st.text_at(f.texts[SLOT_NEXT_CHAR]);
        if (c != 0) {
          *st.text_at(f.texts[SLOT_VALUE]) = c;
          ++f.texts[SLOT_NEXT_CHAR];
          rewind(run);
          return;
        }
        break;
      }
      default:
        break;
    }
  }
  // The saved frame already points past the closing line, so popping is enough to leave from the
  // middle of the body.
  end_block(run, true);
}

// kind: %REPT or %FOR, whose variable is the first formal name.
void capture_block(Run& run, bool skip, int first, BlockKind kind = BlockKind::FOR) {
  std::string_view variable;
  if (kind == BlockKind::FOR && run.def.formal_names[0] != UNNAMED) variable = run.def.formal_names[0];
  if (skip) {
    capture_body(run, false, kind, variable);
    return;
  }
  ExpansionStack& st = run.stack;
  uint16_t body = st.top();
  st.frame.first_local = static_cast<uint8_t>(first);
  st.frame.local_count = capture_body(run, true, kind, variable);
  st.push_bytes(run, "", 1);
  resume_enclosing_after_block(run);
  st.frame.expanding = true;
  st.frame.texts[SLOT_BODY] = body;
  st.frame.read_pos = {nullptr, body};
  // Comes last because the label count is known only after the capture, and the labels must lie
  // above the finished body.
  push_labels(run);
}

// Reference k in a body line reads texts[k - 1], so formals must match the slots one for one; the
// unnamed second one fills a slot no name may reach.
void start_formals(Run& run, const char* first) {
  formals_clear(run);
  formal_add(run, first);
  formal_add(run, UNNAMED);
}

// %FOR name = first TO last [BY step]
void counted_for(Run& run) {
  expansion_frame& f = run.stack.frame;
  f.value = static_cast<int16_t>(eval_cond(run));
  if (scan_token(run) != TOK_TO) queue_err(run, W_SYNTAX);
  f.limit = static_cast<int16_t>(eval_cond(run));
  f.step = 1;
  uint16_t t = scan_token(run);
  if (t == TOK_BY) {
    f.step = static_cast<int16_t>(eval_cond(run));
    // A step of zero would never get past the limit.
    if (f.step == 0) f.step = 1;
    t = scan_token(run);
  }
  if (t != TOK_EOS) queue_err(run, W_JUNK);
  finish_statement(run);
  // Tested before the first pass: 3 TO 1 without BY has step 1 and skips the body, while BY -1
  // gives 3, 2, 1.
  bool empty = !counted_goes_on(f.value, f.limit, f.step);
  capture_block(run, empty, SLOT_COUNTED_LOCALS);
  observe_expansion_start(run, BlockKind::FOR, nullptr);
  write_listoff_line(run);
  ExpansionStack& st = run.stack;
  st.frame.texts[SLOT_VALUE] = st.push_text(run, VALUE_ROOM, true);
  write_value(run);
  if (empty) end_empty_block(run);
  else ++run.expansion_depth;
}

// %FOR name IN item, item, ...
void list_for(Run& run) {
  ExpansionStack& st = run.stack;
  st.frame.kind = FRAME_LIST;
  st.frame.value = SLOT_ITEMS;  // the item in hand
  uint16_t items[LIST_ITEMS_MAX];
  int n = 0;
  bool done = false;
  while (!done && n < LIST_ITEMS_MAX) items[n++] = read_argument(run, done);
  if (!done) queue_err(run, W_JUNK);
  finish_statement(run);
  st.frame.limit = static_cast<int16_t>(SLOT_ITEMS + n - 1);
  // A statement without items yields one empty text and runs no pass; an empty item among several
  // still gets its own.
  bool empty = n == 1 && *st.text_at(items[0]) == 0;
  for (int i = 0; i < n; ++i) formal_add(run, UNNAMED);
  capture_block(run, empty, SLOT_ITEMS + n);
  observe_expansion_start(run, BlockKind::FOR, nullptr);
  write_listoff_line(run);
  if (empty) {
    end_empty_block(run);
    return;
  }
  for (int i = 0; i < n; ++i) st.frame.texts[SLOT_ITEMS + i] = items[i];
  st.frame.texts[SLOT_VALUE] = items[0];
  ++run.expansion_depth;
}

// %FOR name CHARS text
void chars_for(Run& run) {
  ExpansionStack& st = run.stack;
  st.frame.kind = FRAME_CHARS;
  bool done = false;
  uint16_t text = read_argument(run, done);
  if (!done) queue_err(run, W_JUNK);
  finish_statement(run);
  formal_add(run, UNNAMED);
  bool empty = *st.text_at(text) == 0;
  capture_block(run, empty, SLOT_NEXT_CHAR + 1);
  observe_expansion_start(run, BlockKind::FOR, nullptr);
  write_listoff_line(run);
  if (empty) {
    end_empty_block(run);
    return;
  }
  st.frame.texts[SLOT_VALUE] = st.push_text(run, " ", true);
  *st.text_at(st.frame.texts[SLOT_VALUE]) = *st.text_at(text);
  st.frame.texts[SLOT_NEXT_CHAR] = static_cast<uint16_t>(text + 1);
  ++run.expansion_depth;
}

}  // namespace

// %REPT count
void rept_statement(Run& run) {
  uint16_t count = eval_cond(run);
  expect_end_of_statement(run);
  finish_statement(run);
  ExpansionStack& st = run.stack;
  // With a count of zero no frame is pushed: the enclosing frame reads past the block itself, and
  // there is nothing to pop or resume.
  if (count != 0) {
    st.push_frame(run, FRAME_COUNTED, nullptr);
    start_formals(run, UNNAMED);
    st.frame.value = 1;
    st.frame.limit = static_cast<int16_t>(count);
    st.frame.step = 1;
  }
  capture_block(run, count == 0, SLOT_COUNTED_LOCALS, BlockKind::REPT);
  if (count != 0) {
    // No name reaches this value, but next_iteration writes it for a counted frame, so it needs
    // the room.
    st.frame.texts[SLOT_VALUE] = st.push_text(run, VALUE_ROOM, true);
    observe_expansion_start(run, BlockKind::REPT, nullptr);
    write_listoff_line(run);
    ++run.expansion_depth;
  }
}

void for_statement(Run& run) {
  run.stack.push_frame(run, FRAME_COUNTED, nullptr);
  uint16_t t = scan_token(run);
  if (t == TOK_NAME) {
    start_formals(run, run.scan.tok_text);
  } else {
    queue_err(run, E_BAD_FORMAL);
    start_formals(run, UNNAMED);
  }
  switch (scan_token(run)) {
    case '=':
      counted_for(run);
      break;
    case TOK_IN:
      list_for(run);
      break;
    case TOK_CHARS:
      chars_for(run);
      break;
    // The body is skipped up to its closing line and the frame popped, so an unknown form leaves
    // the nesting as it was.
    default:
      queue_err(run, W_SYNTAX);
      finish_statement(run);
      capture_block(run, true, SLOT_COUNTED_LOCALS);
      observe_expansion_start(run, BlockKind::FOR, nullptr);  // only its closing listing control
      end_empty_block(run);
      break;
  }
}

void endrept_statement(Run& run) {
  const expansion_frame& f = run.stack.frame;
  // A counted %FOR has the same frame kind, so %ENDREPT closes it too.
  if (f.expanding && f.kind == FRAME_COUNTED) {
    next_iteration(run, false);
    return;
  }
  queue_err(run, E_BAD_ENDREPT);
  // A list or character block closed by %ENDREPT ends as a misplaced %ENDM
  // would end it: going on would run past its closing line. A macro goes on.
  if (f.expanding && f.kind != FRAME_MACRO) end_block(run, true);
}

void endfor_statement(Run& run) {
  const expansion_frame& f = run.stack.frame;
  // Any repetition frame is accepted, %REPT included; in a macro or outside an expansion only the
  // error is queued.
  if (!f.expanding || f.kind == FRAME_MACRO) queue_err(run, E_BAD_ENDFOR);
  else next_iteration(run, false);
}

void exit_block(Run& run) { next_iteration(run, true); }

}  // namespace mxp
