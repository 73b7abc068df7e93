// Replay plans of macro bodies. A stored body line is substituted from its
// bytes each time it is replayed; a plan reads each line once, on the
// macro's first call, into what every replay needs: the literal bytes
// between references (escapes decoded, the joining '&' dropped) with the
// references between them, and the shape of the line's label and
// operation, so that a plain line is known without looking at what its
// substitution gives. Plans are kept for the whole run, like the bodies.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "input/line_head.h"

namespace mxp {

struct Run;

// A body is taken off the expansion stack, so it is shorter than
// STACK_LIMIT bytes: 16 bits hold any length or count within one line.
// A literal run and the reference after it (ref 0: none).
struct PlanItem {
  uint32_t literal;      // offset in BodyPlan::bytes
  uint16_t literal_len;
  uint8_t ref;  // parameter number as stored, 1 to 32; 0 for none
};

struct PlanLine {
  uint32_t offset;  // of the stored line in the body
  uint32_t next;    // of the line after it
  uint32_t first_item;
  uint16_t item_count;
  uint16_t op_len;     // SHAPE_OPERATION: the name's length
  uint32_t op_offset;  // and its offset in the body
  LineShape shape;
};

class BodyPlan {
 public:
  std::vector<PlanLine> lines;
  std::vector<PlanItem> items;
  std::vector<uint8_t> bytes;  // literal runs, with PLAN_READ_AHEAD bytes after the last

  // The line stored at offset; nullptr when no line starts there. The line
  // after the last one found is tried first: lines are mostly replayed in
  // order.
  const PlanLine* line_at(uint32_t offset) const;

 private:
  mutable uint32_t cursor_ = 0;
};

constexpr uint32_t PLAN_READ_AHEAD = 8;  // literal runs are copied a word at a time

// Makes the plan of a stored macro body whose parameters 1..formals are
// arguments and formals+1..formals+locals local labels.
std::unique_ptr<BodyPlan> make_plan(const uint8_t* body, int formals, int locals);

// The plans of the run's macro bodies, made on a macro's first call and
// found again by the body's address (a body stays where it is until the end
// of the run).
class BodyPlans {
 public:
  // The plan of a macro body, made when there is none yet.
  const BodyPlan* get(const uint8_t* body, int formals, int locals);
  // The plan of a body made before, or nullptr.
  const BodyPlan* find(const uint8_t* body) const {
    if (body == last_body_) return last_plan_;
    auto it = plans_.find(body);
    return it == plans_.end() ? nullptr : it->second.get();
  }

 private:
  std::unordered_map<const uint8_t*, std::unique_ptr<BodyPlan>> plans_;
  const uint8_t* last_body_ = nullptr;
  const BodyPlan* last_plan_ = nullptr;
};

// Builds a planned line into [out, room_end) with the current frame's
// texts: returns the end of the built line, or nullptr when it does not fit.
uint8_t* replay_plan_line(const Run& run, const BodyPlan& plan, const PlanLine& line, uint8_t* out,
                          const uint8_t* room_end);

}  // namespace mxp
