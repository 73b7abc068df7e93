// The expansion stack: one block of memory addressed by 16-bit offsets that
// holds saved frames and the texts the expansions refer to.
//
// Save model. The current frame is not on the stack: it lives in `frame`,
// where the line reader and the handlers use it directly. push_frame copies
// `frame` onto the stack as a saved record (linked to the next older one
// through `link`, with the top it found in `saved_top`) and starts a new
// current frame; the texts the new frame pushes (arguments, labels, a block's
// body) lie above that record. pop_frame copies the newest saved record back
// into `frame` and cuts the stack back to its saved_top, which frees those
// texts in one step. Offset 0 is never handed out: it is both "no frame" and,
// through the zero byte kept there, the empty text.
//
//   low  [0][saved base frame][texts of frame 1][saved frame 1][texts of frame 2]  top
//        frame = frame 2 (current)
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace mxp {

struct Run;
struct macro_entry;

constexpr uint32_t STACK_INITIAL = 2048;
constexpr uint32_t STACK_SLACK = 1024;   // extra room on every growth
constexpr uint32_t STACK_LIMIT = 65535;  // offsets are 16 bits
constexpr uint32_t STACK_READ_AHEAD = 8;  // readable bytes kept after the last, for word-wide reads of texts
constexpr int FRAME_TEXTS = 32;
constexpr uint16_t NO_FRAME = 0;  // offset 0 is never handed out

// Kind 1 is not used: the kinds keep the numbers they have always had.
enum FrameKind : uint8_t {
  FRAME_MACRO = 0,
  FRAME_COUNTED = 2,
  FRAME_LIST = 3,
  FRAME_CHARS = 4,
};

// Where the next body line is read: a stored macro body, or the stack
// memory itself (body == nullptr) for a captured block body. The offset sits
// at byte 8 whatever a pointer's size, so that a saved frame takes the same
// room on the stack in every build and the nesting bound falls at the same
// depth.
struct ReadPos {
  const uint8_t* body = nullptr;
  alignas(8) uint32_t offset = 0;
};

// A frame's texts[] hold offsets of texts on the stack; parameter k of a body
// line reads texts[k - 1]. A macro frame has its arguments in texts[0] up to
// texts[P - 1] and its local labels after them. A block frame's slots line up
// with the block's formal-name list (its variable, then names nothing
// matches), so only parameter 1 and the locals are ever substituted:
constexpr int SLOT_VALUE = 0;         // the variable: loop value, current item or character
constexpr int SLOT_BODY = 1;          // the captured body, where each iteration restarts
constexpr int SLOT_ITEMS = 2;         // list blocks: the items, texts[2] up to texts[limit]
constexpr int SLOT_NEXT_CHAR = 2;     // character blocks: the characters not given out yet
constexpr int SLOT_COUNTED_LOCALS = 2;  // counted blocks: the first local label

struct expansion_frame {
  uint8_t kind = FRAME_MACRO;
  uint16_t link = NO_FRAME;  // next older saved frame
  uint16_t saved_top = 0;    // top just before this record was saved
  bool expanding = false;    // lines come from read_pos
  ReadPos read_pos;
  uint8_t first_local = 0;  // texts index of the first local label
  uint8_t local_count = 0;
  int16_t value = 0;  // loop value, or index of the current item
  int16_t limit = 0;  // last value, or index of the last item
  int16_t step = 0;
  uint16_t texts[FRAME_TEXTS] = {};  // text offsets; 0 is the empty text
};
// The stack holds saved frames whole: their size decides how deep calls nest
// before the stack is full, and must not depend on the target.
constexpr uint32_t SAVED_FRAME_SIZE = 96;
static_assert(sizeof(expansion_frame) == SAVED_FRAME_SIZE, "a saved frame takes the same room in every build");

class ExpansionStack {
 public:
  void init(Run& run);
  // Makes room for n more bytes above top.
  void reserve(Run& run, uint32_t n) {
    if (capacity_ - top_ - 1 < n) grow(run, n);
  }

  uint16_t push_bytes(Run& run, const void* bytes, uint32_t n) {
    reserve(run, n);
    uint16_t at = top_;
    if (n) std::memcpy(mem_.data() + top_, bytes, n);
    top_ = static_cast<uint16_t>(top_ + n);
    return at;
  }
  uint16_t push_text(Run& run, const char* text, bool with_terminator);
  // n bytes and a terminating zero.
  uint16_t push_text(Run& run, const uint8_t* bytes, uint32_t n) {
    reserve(run, n + 1);
    uint16_t at = top_;
    uint8_t* to = mem_.data() + top_;
    if (n) std::memcpy(to, bytes, n);
    to[n] = 0;
    top_ = static_cast<uint16_t>(top_ + n + 1);
    return at;
  }
  // A text's terminating zero; alone, the empty text.
  uint16_t push_terminator(Run& run) {
    reserve(run, 1);
    mem_[top_] = 0;
    return top_++;
  }
  // Appends the last token's characters as they stand in the line.
  uint16_t push_token(Run& run);

  void push_frame(Run& run, uint8_t kind, const macro_entry* macro);
  void pop_frame(Run& run);
  // The saved record of the enclosing frame, copied in and out.
  expansion_frame saved_frame() const;
  void set_saved_frame(const expansion_frame& f);

  void mark();
  // Moves the bytes from the mark up to top into a new block, with a zero
  // byte after them; top returns to the mark.
  std::vector<uint8_t> take(Run& run);
  void release(uint16_t offset) { top_ = offset; }

  uint8_t* text_at(uint16_t offset) { return mem_.data() + offset; }
  const uint8_t* text_at(uint16_t offset) const { return mem_.data() + offset; }
  uint16_t top() const { return top_; }

  expansion_frame frame;  // the current frame

 private:
  void grow(Run& run, uint32_t n);

  std::vector<uint8_t> mem_;
  uint32_t capacity_ = 0;
  uint16_t top_ = 1;
  uint16_t mark_ = 0;
  bool marked_ = false;
  uint16_t newest_frame_ = NO_FRAME;
};

}  // namespace mxp
