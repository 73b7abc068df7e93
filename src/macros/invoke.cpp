#include "macros/invoke.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "diagnostics/error.h"
#include "input/lexemes.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "macros/body.h"
#include "macros/observe_expansion.h"
#include "macros/word_copy.h"
#include "output/writer.h"
#include "state/run.h"
#include "symbols/evaluator.h"

namespace mxp {
namespace {

constexpr size_t LINE_BUF_MIN = 258;  // grows past this for longer lines

static_assert(STACK_READ_AHEAD >= WORD, "texts on the stack are read a word at a time");


// After an argument: the end of the statement, a ',' separator, or the
// start of the next argument, which is put back.
void after_argument(Run& run, bool& done);

// A plain argument from its first token at `from` on; returns the offset of
// its text, which starts at start.
[[gnu::hot]] uint16_t finish_plain_argument(Run& run, const uint8_t* from, uint16_t start, bool& done) {
  // The argument's tokens lie side by side in the line: its text is the
  // bytes up to the token that ends it.
  uint16_t t = scan_argument_end(run);
  run.stack.push_text(run, from, static_cast<uint32_t>(run.scan.tok_start - from));
  run.scan.skip_blanks = true;
  if (t == TOK_EOS) done = true;
  else if (t == TOK_BLANKS) after_argument(run, done);
  return start;
}

// After an argument: the end of the statement, a ',' separator, or the
// start of the next argument, which is put back.
void after_argument(Run& run, bool& done) {
  uint16_t t = scan_token(run);
  if (t == TOK_EOS) done = true;
  else if (t != ',') unscan(run);
}

void bracketed_argument(Run& run) {
  run.scan.skip_blanks = false;
  for (int depth = 1;;) {
    uint16_t t = scan_token(run);
    if (t == TOK_EOS) {
      queue_err(run, E_RUNAWAY_ARGUMENT);
      return;
    }
    if (t == '<') {
      ++depth;
    } else if (t == '>') {
      if (--depth == 0) return;
    } else if (t == '^') {
      // The next character is taken as it is, not as a token.
      uint8_t c = *run.in.scan_pos;
      if (c == '\n') {
        queue_err(run, E_RUNAWAY_ARGUMENT);
        return;
      }
      run.stack.push_bytes(run, &c, 1);
      ++run.in.scan_pos;
      continue;
    }
    run.stack.push_token(run);
  }
}

}  // namespace

const uint8_t* read_pos_ptr(Run& run, const ReadPos& pos) {
  return (pos.body ? pos.body : run.stack.text_at(0)) + pos.offset;
}

void format_label(Run& run, char* out) {
  // "??%04u": at least four digits, five for counters from 10000.
  unsigned v = run.label_counter++;
  int digits = v >= 10000 ? 5 : 4;
  out[0] = out[1] = '?';
  for (int i = digits + 1; i >= 2; --i, v /= 10) out[i] = static_cast<char>('0' + v % 10);
  out[digits + 2] = 0;
}

[[gnu::hot]] uint16_t read_argument(Run& run, bool& done) {
  ExpansionStack& st = run.stack;
  uint16_t start = st.top();
  // An argument that starts with a name or a digit is a plain one: its
  // first token needs no scanning of its own.
  const uint8_t* p = run.in.scan_pos;
  while (char_class[*p] == CC_BLANK) ++p;
  if (run.fast_paths && (char_class[*p] == CC_IDENT || char_class[*p] == CC_DIGIT)) {
    run.in.scan_pos = p;
    return finish_plain_argument(run, p, start, done);
  }
  uint16_t t = scan_token(run);
  switch (t) {
    case '%': {
      char number[8];
      std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(eval_cond(run)));
      st.push_text(run, number, true);
      if (scan_token(run) == TOK_EOS) done = true;
      return start;
    }
    case ',':
      st.push_terminator(run);
      return start;
    case TOK_EOS:
      st.push_terminator(run);
      done = true;
      return start;
    case '<':
      bracketed_argument(run);
      st.push_terminator(run);
      run.scan.skip_blanks = true;
      after_argument(run, done);
      return start;
    case '^':
      scan_token(run);
      [[fallthrough]];
    default:
      break;
  }
  return finish_plain_argument(run, run.scan.tok_start, start, done);
}

int bind_arguments(Run& run, int count, int first) {
  uint16_t offsets[FRAME_TEXTS];
  bool done = false;
  int i = 0;
  while (i < count && !done) offsets[i++] = read_argument(run, done);
  if (!done && count != 0) queue_err(run, W_JUNK);
  uint16_t* texts = run.stack.frame.texts;
  for (int j = 0; j < i; ++j) texts[first + j] = offsets[j];
  for (int j = i; j < count; ++j) texts[first + j] = run.stack.push_terminator(run);
  return i;
}

void macro_call(Run& run, const macro_entry* m) {
  const uint8_t* name = run.scan.tok_start;
  ExpansionStack& st = run.stack;
  st.push_frame(run, FRAME_MACRO, m);
  bind_arguments(run, m->formal_count, 0);
  finish_line(run);
  write_call_line(run, name);
  observe_expansion_start(run, BlockKind::MACRO, m->name);
  ++run.expansion_depth;
  write_listoff_line(run);
  for (int i = 0; i < m->local_count; ++i) {
    char label[8];
    format_label(run, label);
    st.frame.texts[m->formal_count + i] = st.push_text(run, label, true);
  }
  st.frame.expanding = true;
  st.frame.read_pos = {m->body, 0};
  run.plans.get(m->body, m->formal_count, m->local_count);
}

namespace {

// Builds a decoded line in [out, room_end) with the current frame's texts.
struct SubstituteSink {
  const Run& run;
  uint8_t* out;
  const uint8_t* room_end;

  const uint8_t* plain(const uint8_t* p) {
    for (uint8_t b = *p; !special_body_byte[b]; b = *++p) {
      if (out == room_end) return nullptr;
      *out++ = b;
    }
    return p;
  }
  bool byte(uint8_t c) {
    if (out == room_end) return false;
    *out++ = c;
    return true;
  }
  bool ref(uint8_t k) {
    // Texts are short: copied up to their terminator without measuring them first.
    uint16_t off = (k >= 1 && k <= FRAME_TEXTS) ? run.stack.frame.texts[k - 1] : 0;
    out = copy_text(out, room_end, run.stack.text_at(off));
    return out != nullptr;
  }
};

}  // namespace

[[gnu::hot]] const uint8_t* substitute_into(const Run& run, const uint8_t* p, uint8_t* out, const uint8_t* room_end,
                               uint8_t*& line_end) {
  SubstituteSink sink{run, out, room_end};
  const uint8_t* next = decode_body_line(p, sink);
  if (next) line_end = sink.out;
  return next;
}

const uint8_t* substitute_line(Run& run, const uint8_t* p) {
  std::vector<uint8_t>& buf = run.in.line_buf;
  if (buf.size() < LINE_BUF_MIN) buf.resize(LINE_BUF_MIN);
  // A line longer than the buffer is built again in one twice as large.
  for (;;) {
    uint8_t* end = nullptr;
    const uint8_t* next = substitute_into(run, p, buf.data(), buf.data() + buf.size() - 1, end);
    if (next) {
      *end = 0;  // the byte kept for the terminator
      run.in.line_buf_len = static_cast<size_t>(end - buf.data());
      return next;
    }
    buf.resize(buf.size() * 2);
  }
}

void end_macro(Run& run) {
  expansion_frame& f = run.stack.frame;
  if (!f.expanding || f.kind != FRAME_MACRO) queue_err(run, E_BAD_ENDM);
  if (f.expanding) {
    run.stack.pop_frame(run);
    write_liston_line(run);
    --run.expansion_depth;
    observe_expansion_end(run);
  }
}

}  // namespace mxp
