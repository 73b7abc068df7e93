/*
 * Moves the top of the expansion stack and keeps the chain of saved frames. Pushes first reserve
 * room, and grow either enlarges the memory or stops with a fatal error at the 16-bit bound. init
 * comes before any other use; each pop_frame needs a saved frame, and each take its own mark.
 */
#include "macros/expansion_stack.h"

#include <cstring>

#include "diagnostics/error.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr uint32_t MACRO_ARG_ROOM = 8;  // reserved per formal and local of a call

}  // namespace

void ExpansionStack::init(Run& run) {
  mem_.assign(STACK_INITIAL + STACK_READ_AHEAD, 0);
  capacity_ = STACK_INITIAL;
  top_ = 1;  // byte 0 stays zero: offset 0 reads as the empty text
  marked_ = false;
  newest_frame_ = NO_FRAME;
  frame = expansion_frame{};
  run.label_counter = 0;
}

void ExpansionStack::grow(Run& run, uint32_t n) {
  // Offsets are 16 bits: growing past them fails like a failed resize.
  if (uint64_t{top_} + n + 1 > STACK_LIMIT) fatal_err(run, E_MACRO_TOO_LONG);
  // With a capacity of 2048 and n = 100 this gives 3172. The test above ensures that the capped
  // size still fits the request.
  uint32_t grown = capacity_ + n + STACK_SLACK;
  capacity_ = grown > STACK_LIMIT ? STACK_LIMIT : grown;
  // Resizing can move the memory, so a pointer from text_at must not be held across a push.
  mem_.resize(capacity_ + STACK_READ_AHEAD);
}

uint16_t ExpansionStack::push_text(Run& run, const char* text, bool with_terminator) {
  return push_bytes(run, text, static_cast<uint32_t>(std::strlen(text) + (with_terminator ? 1 : 0)));
}

uint16_t ExpansionStack::push_token(Run& run) {
  return push_bytes(run, run.scan.tok_start, static_cast<uint32_t>(run.in.scan_pos - run.scan.tok_start));
}

void ExpansionStack::push_frame(Run& run, uint8_t kind, const macro_entry* macro) {
  uint32_t room = sizeof(expansion_frame);
  if (kind == FRAME_MACRO && macro) room += MACRO_ARG_ROOM * (uint32_t{macro->formal_count} + macro->local_count);
  reserve(run, room);
  // Both fields are set before the copy, so the record carries them. From top 1 it fills bytes 1
  // to 96 and top becomes 97. Apart from kind, the current frame keeps its old values until they
  // are set anew.
  frame.link = newest_frame_;
  frame.saved_top = top_;
  newest_frame_ = top_;
  std::memcpy(mem_.data() + top_, &frame, sizeof frame);
  top_ = static_cast<uint16_t>(top_ + sizeof frame);
  frame.kind = kind;
}

void ExpansionStack::pop_frame(Run& run) {
  if (newest_frame_ == NO_FRAME) fatal_err(run, E_FRAME_POP);
  std::memcpy(&frame, mem_.data() + newest_frame_, sizeof frame);
  top_ = frame.saved_top;
  newest_frame_ = frame.link;
}

expansion_frame ExpansionStack::saved_frame() const {
  expansion_frame f;
  // Copied bytewise, since a record may start at an unaligned offset.
  std::memcpy(&f, mem_.data() + newest_frame_, sizeof f);
  return f;
}

void ExpansionStack::set_saved_frame(const expansion_frame& f) {
  std::memcpy(mem_.data() + newest_frame_, &f, sizeof f);
}

void ExpansionStack::mark() {
  mark_ = top_;
  marked_ = true;
}

std::vector<uint8_t> ExpansionStack::take(Run& run) {
  if (!marked_) fatal_err(run, E_STACK_NOT_MARKED);
  std::vector<uint8_t> block(mem_.begin() + mark_, mem_.begin() + top_);
  block.push_back(0);
  top_ = mark_;
  marked_ = false;
  return block;
}

}  // namespace mxp
