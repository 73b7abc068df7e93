// The expansion stack: one block of memory addressed by 16-bit offsets that
// holds saved frames and the texts the expansions refer to.
#pragma once

#include <cstdint>
#include <vector>

namespace mxp {

struct Run;
struct macro_entry;

constexpr uint32_t STACK_INITIAL = 2048;
constexpr uint32_t STACK_SLACK = 1024;   // extra room on every growth
constexpr uint32_t STACK_LIMIT = 65535;  // offsets are 16 bits
constexpr int FRAME_TEXTS = 32;
constexpr uint16_t NO_FRAME = 0;  // offset 0 is never handed out

enum FrameKind : uint8_t {
  FRAME_MACRO = 0,
  FRAME_COUNTED = 2,
  FRAME_LIST = 3,
  FRAME_CHARS = 4,
};

// Where the next body line is read: a stored macro body, or the stack
// memory itself (body == nullptr) for a captured block body.
struct ReadPos {
  const uint8_t* body = nullptr;
  uint32_t offset = 0;
};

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

class ExpansionStack {
 public:
  void init(Run& run);
  void reserve(Run& run, uint32_t n);

  uint16_t push_bytes(Run& run, const void* bytes, uint32_t n);
  uint16_t push_text(Run& run, const char* text, bool with_terminator);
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
  std::vector<uint8_t> mem_;
  uint32_t capacity_ = 0;
  uint16_t top_ = 1;
  uint16_t mark_ = 0;
  bool marked_ = false;
  uint16_t newest_frame_ = NO_FRAME;
};

}  // namespace mxp
