// The label and operation fields of a line, found by one walk without the
// token scanner. The statement heads, the plain-line test, the bulk passes
// and the body plans all start from this walk, so they cannot disagree on
// where a line's label ends and its operation begins.
#pragma once

#include <cstdint>

#include "input/lexemes.h"

// The walk is the inner loop of the bulk passes: it is built into each of
// them rather than called.
#if defined(__GNUC__)
#define MXP_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define MXP_ALWAYS_INLINE inline
#endif

namespace mxp {

// What the label and operation fields of a line are.
enum LineShape : uint8_t {
  SHAPE_NO_OPERATION,  // nothing, or a comment, after an optional label
  SHAPE_OPERATION,     // a name for an operation
  SHAPE_OTHER,         // anything else in the operation field
  SHAPE_SUBSTITUTED,   // stored text: a reference takes part, only its substitution tells
};

struct LineHead {
  LineShape shape;
  bool label;          // a name stands in column 1
  const uint8_t* op;   // the operation field's first byte (a line end or ';' when empty)
  const uint8_t* op_end;  // SHAPE_OPERATION: just after the name
};

// Text as it stands in a file or a built line: every byte is itself.
struct SourceText {
  static int label_ref(const uint8_t*) { return 0; }
  static bool varies(uint8_t) { return false; }
};

// The head of the line at p: a name in column 1 is the label, blanks, an
// optional ':' and blanks follow it, then the operation field, as the
// statement head scans them when blanks are skipped. Text tells stored
// lines apart: label_ref(p) is the length of a reference that keeps a label
// a name (0: none), varies(c) whether byte c depends on references.
template <class Text>
MXP_ALWAYS_INLINE LineHead walk_line_head(const uint8_t* p, const Text& text) {
  LineHead h{SHAPE_SUBSTITUTED, false, p, p};
  if (char_class[*p] == CC_IDENT || text.label_ref(p)) {
    h.label = true;
    for (;;) {
      if (has_flag(*p, CF_IDENT)) ++p;
      else if (int n = text.label_ref(p)) p += n;
      else break;
    }
    if (text.varies(*p)) return h;
    p = skip_blanks(p);
    if (*p == ':') p = skip_blanks(p + 1);
  } else {
    if (text.varies(*p)) return h;
    p = skip_blanks(p);
  }
  h.op = h.op_end = p;
  if (text.varies(*p)) return h;
  switch (char_class[*p]) {
    case CC_IDENT: {
      const uint8_t* end = skip_name(p);
      if (text.varies(*end)) return h;
      h.shape = SHAPE_OPERATION;
      h.op_end = end;
      return h;
    }
    case CC_LINE_END:
    case CC_COMMENT:
      h.shape = SHAPE_NO_OPERATION;
      return h;
    default:
      h.shape = SHAPE_OTHER;
      return h;
  }
}

// The walk's answer read off for the most common statement line, a '%'
// word after one blank: no label, and the operation field at p + 1 holds no
// name (SHAPE_OTHER), so the line is never plain.
inline bool percent_after_blank(const uint8_t* p) { return char_class[p[0]] == CC_BLANK && p[1] == '%'; }

}  // namespace mxp
