#include "driver/plain_lines.h"

#include <algorithm>
#include <cstring>

#include "input/keywords.h"
#include "input/lexemes.h"
#include "macros/body.h"
#include "macros/body_plan.h"
#include "macros/invoke.h"
#include "output/writer.h"
#include "state/run.h"

namespace mxp {
namespace {

// statement_keyword must know exactly the words of the operator table that
// the dispatcher carries out.
constexpr bool dispatched(uint16_t token) { return token == TOK_END || token == TOK_EQU || token == TOK_TEQ; }
constexpr bool statement_keywords_match_the_table() {
  int found = 0;
  for (const Keyword& k : operator_table) {
    uint8_t name[KEYWORD_BYTES] = {};
    size_t len = 0;
    for (; k.name[len]; ++len) name[len] = static_cast<uint8_t>(k.name[len]);
    if (statement_keyword(name, len) != dispatched(k.token)) return false;
    found += dispatched(k.token);
  }
  return found == 3;
}
static_assert(statement_keywords_match_the_table());

// plain_line_operation without the scanner modes, which callers that pass
// many lines check once.
MXP_ALWAYS_INLINE const uint8_t* plain_line_end(const NameTable& names, const uint8_t* p) {
  LineHead h = walk_line_head(p, SourceText{});
  if (!plain_head(names, h.shape, h.op, static_cast<size_t>(h.op_end - h.op))) return nullptr;
  return h.op_end;
}

}  // namespace

bool plain_modes(const Run& run) { return run.scan.skip_blanks && !run.scan.in_body; }

const uint8_t* plain_line_operation(const Run& run, const uint8_t* p) {
  // A handler that left the modes otherwise gets the full path.
  if (!plain_modes(run)) return nullptr;
  return plain_line_end(run.names, p);
}

namespace {

// At top level: the plain lines that follow in the file's buffer go out in
// one piece, straight from the buffer. Returns the number of lines passed,
// at most most.
uint64_t pass_file_lines(Run& run, uint64_t most) {
  InputState& in = run.in;
  SourceFile* f = in.cur_file;
  uint8_t* start = f->pos;
  uint8_t* p = start;
  uint64_t lines = 0;
  if (!plain_modes(run)) return 0;
  // Under an output bound the run goes into the block as its lines would
  // one by one: no more than the room left, nor more than half a block
  // (out_put writes a larger piece straight to the file). The block is then
  // handed over, and the bound met, at the line where writing line by line
  // meets it.
  const OutputBlock& b = run.out_block;
  size_t most_bytes = run.out.limited() && b.size ? std::min(b.size - b.used, b.size / 2) : SIZE_MAX;
  while (p < f->end && lines < most) {
    const uint8_t* op_end = plain_line_end(run.names, p);
    if (!op_end) break;
    // Every line of the buffer ends with a line feed before the mark.
    const auto* lf = static_cast<const uint8_t*>(std::memchr(op_end, '\n', static_cast<size_t>(f->end - op_end)));
    if (static_cast<size_t>(lf + 1 - start) > most_bytes) break;
    p += lf + 1 - p;
    ++lines;
  }
  if (p == start) return 0;
  if (run.observer) [[unlikely]]
    run.observer->file_lines(f->number, in.line_no + 1, static_cast<uint32_t>(lines), start, output_offset(run));
  write_plain_lines(run, start, p);
  f->pos = p;
  in.line_no = static_cast<uint32_t>(in.line_no + lines);
  return lines;
}

// In an expansion: each plain body line is built straight into the output
// block and kept there, or passed over when it is a comment line the
// expansion hides. A macro body's lines are built from its plan, which also
// tells a plain line without looking at the built one, unless a reference
// in the label or operation decides; other lines are substituted and then
// looked at. The first line that is not plain is left for the statement
// loop, and so is a line that does not fit in the block or is over half a
// block long: out_write puts those where they go.
// Returns the number of lines passed, at most most.
uint64_t pass_body_lines(Run& run, uint64_t most) {
  OutputBlock& b = run.out_block;
  // An observer is told of every body line: they take next_line's way.
  if (b.size == 0 || !plain_modes(run) || run.observer) return 0;
  expansion_frame& f = run.stack.frame;
  bool hide_comments = run.expansion_depth > 0 && !run.opt.showcomments;
  const BodyPlan* plan = f.kind == FRAME_MACRO ? run.plans.find(f.read_pos.body) : nullptr;
  for (uint64_t lines = 0;; ++lines) {
    if (lines == most) return lines;
    const PlanLine* planned = plan ? plan->line_at(f.read_pos.offset) : nullptr;
    const uint8_t* at = nullptr;
    LineHead h;
    if (planned) {
      const uint8_t* op = f.read_pos.body + planned->op_offset;
      h = {planned->shape, false, op, op + planned->op_len};
    } else {
      at = read_pos_ptr(run, f.read_pos);
      if (*at == 0) return lines;  // the body's end is next_line's
      if (percent_after_blank(at)) return lines;
      h = walk_line_head(at, StoredText{});
    }
    // Plain or not, told before the line is built unless a reference decides.
    bool known = h.shape != SHAPE_SUBSTITUTED;
    if (known) {
      if (!plain_head(run.names, h.shape, h.op, static_cast<size_t>(h.op_end - h.op))) return lines;
      if (planned && hide_comments && f.read_pos.body[planned->offset] == ';') {
        f.read_pos.offset = planned->next;
        continue;
      }
    }
    uint8_t* line = b.bytes.get() + b.used;
    const uint8_t* room_end = b.bytes.get() + b.size;
    uint8_t* line_end = nullptr;
    uint32_t next = 0;
    if (planned) {
      line_end = replay_plan_line(run, *plan, *planned, line, room_end);
      next = planned->next;
    } else if (const uint8_t* after = substitute_into(run, at, line, room_end, line_end)) {
      next = f.read_pos.offset + static_cast<uint32_t>(after - at);
    }
    // A line that does not fit is left to out_write, which hands the block
    // over first (and a hidden line hands nothing over).
    if (!line_end) return lines;
    size_t n = static_cast<size_t>(line_end - line);
    if (n > b.size / 2 || (!known && !plain_line_end(run.names, line))) return lines;
    f.read_pos.offset = next;
    // A reference may begin a line with ';'.
    if (!(hide_comments && *line == ';')) b.used += n;
  }
}

}  // namespace

void pass_plain_lines(Run& run) {
  // Lines passed one by one may show progress or carry a queued diagnostic.
  if (!run.fast_paths || run.errs.count || run.opt.verbose) return;
  // Each line counts against a line bound as next_line counts it; the line
  // that reaches the bound is left to next_line.
  uint64_t most = run.line_budget ? run.line_budget - 1 : UINT64_MAX;
  uint64_t passed = 0;
  if (run.stack.frame.expanding) passed = pass_body_lines(run, most);
  else if (run.expansion_depth == 0) passed = pass_file_lines(run, most);
  if (run.line_budget) run.line_budget -= passed;
}

}  // namespace mxp
