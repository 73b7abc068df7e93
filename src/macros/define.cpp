/*
 * Reads a macro or block body from the source and encodes it for replay, turning names from the
 * formal list into parameter references. capture_body drives the work: for each line
 * start_body_line encodes the label field and the operation, a loop encodes the operands, and
 * finish_body_line appends what follows the last token. They all build run.def.body_line, which
 * goes onto the expansion stack when the line is to be kept. define_macro marks the stack and
 * fills the formal list before the capture, since outer %LOCAL names are numbered after the
 * formals and take collects from the mark.
 */
#include "macros/define.h"

#include <cstring>

#include "diagnostics/error.h"
#include "input/lexemes.h"
#include "input/line_reader.h"
#include "input/scanner.h"
#include "input/unknown_directive.h"
#include "macros/body.h"
#include "macros/next_line.h"
#include "output/writer.h"
#include "state/run.h"

namespace mxp {
namespace {

void append_raw(Run& run, const uint8_t* from, const uint8_t* to) {
  std::vector<uint8_t>& out = run.def.body_line;
  for (; from < to; ++from) {
    // A source byte 0x01 becomes the pair 0x01 0x41, so the decoder cannot take it for the start
    // of a reference.
    if (needs_escape(*from)) {
      out.push_back(REF);
      out.push_back(static_cast<uint8_t>(ESCAPE_BASE + *from));
    } else {
      out.push_back(*from);
    }
  }
}

void append_ref(Run& run, int k) {
  run.def.body_line.push_back(REF);
  run.def.body_line.push_back(static_cast<uint8_t>(k));
}

// The current token's characters as they stand in the line.
void copy_token(Run& run) { append_raw(run, run.scan.tok_start, run.in.scan_pos); }

bool ends_run(uint8_t c) { return c == '"' || c == '\\' || c == ' ' || c == '\t' || c == '&'; }

// Inside a string a formal is replaced only where an '&' marks it.
void encode_string(Run& run) {
  const ScanState& s = run.scan;
  const auto* text = reinterpret_cast<const uint8_t*>(s.tok_text);
  size_t len = s.tok_text_len;
  run.def.body_line.push_back(s.tok_quote);
  size_t i = 0;
  while (i < len) {
    uint8_t c = text[i];
    if (c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '&') {
      append_raw(run, text + i, text + i + 1);
      ++i;
    } else if (c == '\\') {
      // An escape is copied whole, so that its letters are not tried as a formal's name: two bytes
      // for one like \n, three for \x and a digit, four when a second hex digit follows.
      size_t n = 2;
      if (i + 1 < len && text[i + 1] == 'x') {
        n = 3;
        if (i + 3 < len && has_flag(text[i + 3], CF_HEX)) n = 4;
      }
      size_t end = i + n < len ? i + n : len;
      append_raw(run, text + i, text + end);
      i = end;
    } else {
      // The branches above took the bytes that end a run, so j moves on by at least one and the
      // outer loop ends.
      size_t j = i;
      while (j < len && !ends_run(text[j])) ++j;
      // With a formal ABC, the string "x&abc" gets a reference for abc, while a plain "abc" stays
      // text. The '&' is stored too and dropped on replay, where it touches the reference.
      bool marked = (i > 0 && text[i - 1] == '&') || (j < len && text[j] == '&');
      int k = 0;
      // The length bound also keeps the upper-case copy inside name.
      if (marked && j - i <= IDENT_MAX) {
        char name[IDENT_MAX + 1];
        for (size_t t = i; t < j; ++t) name[t - i] = static_cast<char>(upper_ascii(text[t]));
        k = formal_index(run, name, j - i);
      }
      if (k) append_ref(run, k);
      else append_raw(run, text + i, text + j);
      i = j;
    }
  }
  run.def.body_line.push_back(s.tok_quote);
}

void encode_token(Run& run, uint16_t tok) {
  if (tok == TOK_STRING) {
    encode_string(run);
  } else if (tok == TOK_NAME || tok == TOK_LABEL) {
    int k = formal_index(run, run.scan.tok_text, run.scan.tok_text_len);
    if (k) append_ref(run, k);
    else copy_token(run);
  } else {
    copy_token(run);
  }
}

bool ends_label_field(uint16_t tok) { return tok == TOK_BLANKS || tok == ':' || tok == TOK_EOS; }

// Reads the next line, encodes its label field and returns its statement
// token: the first token of the operation field, copied as written.
uint16_t start_body_line(Run& run) {
  next_line(run);
  run.def.body_line.clear();
  uint16_t t = scan_token(run);
  if (t == TOK_EOS || t == TOK_CONTROL) {
    copy_token(run);
    return t;
  }
  for (;;) {
    if (ends_label_field(t)) {
      copy_token(run);
      break;
    }
    if (t == '^') {
      // A name after '^' is never replaced, and the '^' is not stored.
      t = scan_token(run);
      copy_token(run);
      if (ends_label_field(t)) break;
    } else if (t == TOK_NAME || t == TOK_LABEL) {
      encode_token(run, t);
    } else {
      copy_token(run);  // strings and numbers of the label field stay as written
    }
    t = scan_token(run);
  }
  uint16_t ended_with = t;
  t = scan_token(run);
  // With blanks kept as tokens, those after a colon would otherwise be returned as the statement
  // token.
  if (ended_with == ':' && t == TOK_BLANKS) {
    copy_token(run);
    t = scan_token(run);
  }
  copy_token(run);
  return t;
}

// The rest of the line as written, then the line feed.
void finish_body_line(Run& run) {
  const uint8_t* p = run.in.scan_pos;
  const uint8_t* lf = skip_line(p) - 1;
  append_raw(run, p, lf);
  run.def.body_line.push_back('\n');
}

void enter_capture(Run& run) {
  // Blanks must come back as tokens during a capture, or the stored line would lose them.
  run.scan.skip_blanks = false;
  run.scan.in_body = true;
}

void leave_capture(Run& run) {
  run.scan.skip_blanks = true;
  run.scan.in_body = false;
}

// The definition as the observer sees it: the formals and the outer
// %LOCAL names, which follow them in the formal list.
void observe_definition(Run& run, const macro_entry& e, Place header) {
  ObservedMacro m;
  m.name = e.name;
  auto names = run.def.formal_names.begin();
  m.formals.assign(names, names + e.formal_count);
  m.locals.assign(names + e.formal_count, names + e.formal_count + e.local_count);
  m.in_expansion = run.expansion_depth > 0;
  Place end = current_place(run);
  // 0 stands for no usable line: the body ended in another file than its header, or the input
  // ended inside it. The test reads header.file, so header may be moved from only afterwards.
  m.end_line = end.file == header.file && !run.end_seen ? end.line : 0;
  m.header = std::move(header);
  run.observer->macro_defined(m);
}

}  // namespace

// The old strings stay in the array; lookups stop at formal_total.
void formals_clear(Run& run) { run.def.formal_total = 0; }

int formal_add(Run& run, const char* text) {
  if (run.def.formal_total == FORMALS_MAX) {
    queue_err(run, E_TOO_MANY_FORMALS);
    return 0;
  }
  run.def.formal_names[static_cast<size_t>(run.def.formal_total)] = text;
  return ++run.def.formal_total;
}

int formal_index(const Run& run, const char* name, size_t len) {
  // The first match wins, so a %LOCAL name that repeats a formal still refers to the formal.
  for (int k = 0; k < run.def.formal_total; ++k) {
    const std::string& f = run.def.formal_names[static_cast<size_t>(k)];
    if (f.size() == len && std::memcmp(f.data(), name, len) == 0) return k + 1;
  }
  return 0;
}

uint8_t read_formals(Run& run, int max) {
  int i = 0;
  for (;;) {
    uint16_t t = scan_token(run);
    while (t == TOK_BLANKS) t = scan_token(run);
    if (t == TOK_EOS) break;
    // A non-name still takes an entry, so the names after it keep their numbers.
    if (t != TOK_NAME) queue_err(run, E_BAD_FORMAL);
    // Tested once a further token has been read, so exactly max names pass and one more is
    // reported.
    if (i == max) {
      queue_err(run, E_TOO_MANY_FORMALS);
      break;
    }
    if (!formal_add(run, run.scan.tok_text)) break;
    ++i;
    if (scan_token(run) != ',') break;
  }
  return static_cast<uint8_t>(i);
}

uint8_t capture_body(Run& run, bool keep, BlockKind kind, std::string_view name) {
  int depth = 1;
  int locals = 0;
  if (run.observer) run.observer->block_opened(kind, name);
  enter_capture(run);
  while (depth > 0) {
    uint16_t s = start_body_line(run);
    if (s == '%') check_unknown_directive(run, DirectiveContext::STORED_BODY);
    if (s == TOK_LOCAL && depth == 1) {
      // The names join the list at once and are replaced from the next line on. In a macro with 2
      // formals the first one is parameter 3.
      locals += read_formals(run, FORMALS_PER_STATEMENT);
    } else {
      for (uint16_t cur = s; cur != TOK_EOS && cur != TOK_END;) {
        cur = scan_token(run);
        // The token after '^' is stored without a formal lookup and the '^' is dropped. An '&'
        // becomes LITERAL_AMP, which keeps it from joining a reference beside it on replay.
        if (cur == '^') {
          cur = scan_token(run);
          if (cur == '&') run.def.body_line.push_back(LITERAL_AMP);
          else copy_token(run);
        } else {
          encode_token(run, cur);
        }
      }
    }
    finish_body_line(run);
    finish_line(run);
    write_statement(run);
    bool store = true;
    // The line that brings depth to 0 is still pushed below, so a kept body includes its own
    // closing statement.
    if (statement_flags(s) & STMT_OPENS_BODY) ++depth;
    if (statement_flags(s) & STMT_CLOSES_BODY) --depth;
    switch (s) {
      case TOK_END:
        // The capture stops here without pushing this line; the lines kept so far stay on the
        // stack for the caller.
        if (run.observer) run.observer->block_unclosed();
        queue_err(run, E_UNEXPECTED_END);
        run.end_seen = true;
        if (run.observer) {
          run.observer->end_statement(current_place(run));
          run.observer->block_closed();
        }
        leave_capture(run);
        return static_cast<uint8_t>(locals);
      case TOK_LOCAL:
        // An outer %LOCAL has done its work through the formal list. A nested one belongs to the
        // inner body and must be stored with it.
        store = depth > 1;
        break;
      default:
        break;
    }
    if (keep && store) {
      run.stack.push_bytes(run, run.def.body_line.data(), static_cast<uint32_t>(run.def.body_line.size()));
      if (run.observer) run.observer->body_line_kept();
    }
  }
  if (run.observer) run.observer->block_closed();
  leave_capture(run);
  return static_cast<uint8_t>(locals);
}

void define_macro(Run& run, const char* name) {
  // The captured lines pile up above this mark until take cuts them off as one body.
  run.stack.mark();
  formals_clear(run);
  macro_entry* e = run.names.add_macro(name);
  uint8_t formals = read_formals(run, FORMALS_PER_STATEMENT);
  finish_line(run);
  write_statement(run);
  Place header;
  // Taken now, because the capture moves the input past the header line.
  if (run.observer) header = current_place(run);
  uint8_t locals = capture_body(run, true, BlockKind::MACRO, name);
  e->body = run.names.keep_body(run.stack.take(run));
  e->formal_count = formals;
  e->local_count = locals;
  if (run.observer) observe_definition(run, *e, std::move(header));
}

}  // namespace mxp
