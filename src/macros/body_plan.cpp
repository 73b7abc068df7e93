/*
 * Reads each line of a stored macro body once into literal runs and references, then builds
 * replayed lines from those. make_plan hands the body line by line to plan_line, which sends the
 * decoder's output through a PlanSink into arrays shared by the whole plan. BodyPlans keeps one
 * plan per body address, and replay_plan_line joins a line's items with the texts of the current
 * frame.
 */
#include "macros/body_plan.h"

#include <algorithm>

#include "input/lexemes.h"
#include "macros/body.h"
#include "macros/expansion_stack.h"
#include "macros/word_copy.h"
#include "state/run.h"

namespace mxp {
namespace {

static_assert(PLAN_READ_AHEAD >= WORD, "literal runs are read a word at a time");
static_assert(STACK_LIMIT <= UINT16_MAX, "a line's lengths and counts fit 16 bits");

// Gathers a decoded line's literal bytes until a reference ends an item.
struct PlanSink {
  BodyPlan& plan;
  size_t item_start;  // where the open item's bytes start

  const uint8_t* plain(const uint8_t* p) {
    const uint8_t* from = p;
    while (!special_body_byte[*p]) ++p;
    plan.bytes.insert(plan.bytes.end(), from, p);
    return p;
  }
  bool byte(uint8_t c) {
    plan.bytes.push_back(c);
    return true;
  }
  bool ref(uint8_t k) {
    end_item(k);
    return true;
  }
  // Two references side by side give an item with an empty literal, so each reference has its own
  // item. A line of "ab", reference 1 and "c" gives ("ab", 1) and ("c" plus the line feed, 0).
  void end_item(uint8_t k) {
    plan.items.push_back(
        {static_cast<uint32_t>(item_start), static_cast<uint16_t>(plan.bytes.size() - item_start), k});
    item_start = plan.bytes.size();
  }
};

// Reads one stored line into the plan. Returns the next line.
const uint8_t* plan_line(BodyPlan& plan, const uint8_t* body, const uint8_t* p, const StoredText& text) {
  PlanLine line{};
  line.offset = static_cast<uint32_t>(p - body);
  line.first_item = static_cast<uint32_t>(plan.items.size());
  // The head is read from the stored bytes, before decoding moves p to the next line.
  LineHead h = walk_line_head(p, text);
  line.shape = h.shape;
  line.op_offset = static_cast<uint32_t>(h.op - body);
  line.op_len = static_cast<uint16_t>(h.op_end - h.op);
  PlanSink sink{plan, plan.bytes.size()};
  p = decode_body_line(p, sink);
  // Closes the tail, which holds at least the line feed.
  sink.end_item(0);
  line.item_count = static_cast<uint16_t>(plan.items.size() - line.first_item);
  line.next = static_cast<uint32_t>(p - body);
  plan.lines.push_back(line);
  return p;
}

}  // namespace

const PlanLine* BodyPlan::line_at(uint32_t offset) const {
  if (cursor_ < lines.size() && lines[cursor_].offset == offset) return &lines[cursor_++];
  auto it = std::lower_bound(lines.begin(), lines.end(), offset,
                             [](const PlanLine& l, uint32_t off) { return l.offset < off; });
  if (it == lines.end() || it->offset != offset) return nullptr;
  // One past the line found, where a replay in order looks next.
  cursor_ = static_cast<uint32_t>(it - lines.begin()) + 1;
  return &*it;
}

std::unique_ptr<BodyPlan> make_plan(const uint8_t* body, int formals, int locals) {
  auto plan = std::make_unique<BodyPlan>();
  // Labels numbered past FRAME_TEXTS have no slot in a frame, so the range stops there: 30 formals
  // and 5 locals give 31 to 32.
  StoredText text{formals + 1, std::min(formals + locals, FRAME_TEXTS)};
  for (const uint8_t* p = body; *p != 0;) p = plan_line(*plan, body, p, text);
  plan->bytes.resize(plan->bytes.size() + PLAN_READ_AHEAD, 0);
  return plan;
}

const BodyPlan* BodyPlans::get(const uint8_t* body, int formals, int locals) {
  // The counts matter only when the plan is made. last_plan_ stays valid when the map grows,
  // because the map holds pointers to the plans.
  if (body != last_body_) {
    std::unique_ptr<BodyPlan>& plan = plans_[body];
    if (!plan) plan = make_plan(body, formals, locals);
    last_body_ = body;
    last_plan_ = plan.get();
  }
  return last_plan_;
}

uint8_t* replay_plan_line(const Run& run, const BodyPlan& plan, const PlanLine& line, uint8_t* out,
                          const uint8_t* room_end) {
  const uint16_t* texts = run.stack.frame.texts;
  const PlanItem* item = plan.items.data() + line.first_item;
  for (const PlanItem* end = item + line.item_count; item != end; ++item) {
    out = copy_run(out, room_end, plan.bytes.data() + item->literal, item->literal_len);
    if (!out) return nullptr;
    if (item->ref) {
      uint8_t k = item->ref;
      // A number without a slot reads offset 0, the empty text.
      uint16_t off = k <= FRAME_TEXTS ? texts[k - 1] : 0;
      out = copy_text(out, room_end, run.stack.text_at(off));
      if (!out) return nullptr;
    }
  }
  return out;
}

}  // namespace mxp
