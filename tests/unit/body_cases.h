// Body lines as a definition stores them and as a call replays them, one
// row per line. define_test checks the stored column (body encoding),
// invoke_test the replayed one (substitution of the stored line).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "macros/body.h"

namespace mxp::test {

// A reference to parameter k, and a source byte stored escaped.
inline std::string ref(int k) { return {static_cast<char>(REF), static_cast<char>(k)}; }
inline std::string esc(uint8_t b) { return {static_cast<char>(REF), static_cast<char>(ESCAPE_BASE + b)}; }
inline const std::string literal_amp(1, static_cast<char>(LITERAL_AMP));

struct BodyCase {
  const char* what;
  std::string formals;  // the %MACRO operand
  std::string locals;   // the operand of a %LOCAL line before the body line, or ""
  bool expand_comments;
  std::string line;               // the body line, without its CR LF
  std::string stored;             // its encoding, without its CR LF
  std::vector<std::string> args;  // texts of the parameters: arguments, then local labels
  std::string replayed;           // the substituted line, without its CR LF
};

inline std::ostream& operator<<(std::ostream& os, const BodyCase& c) { return os << c.what; }

inline const std::vector<BodyCase>& body_cases() {
  using namespace std::string_literals;
  const std::string r1 = ref(1), r2 = ref(2);
  const std::vector<std::string> ab = {"AX", "BX"}, a = {"AX"};
  static const std::vector<BodyCase> cases = {
      // Names: the label field and the operand field are encoded, the
      // operation is copied as written.
      {"formals become references", "A,B", "", false, "\tMOV\tA,B  ; copy", "\tMOV\t" + r1 + "," + r2 + "  ; copy", ab,
       "\tMOV\tAX,BX  ; copy"},
      {"names match in any case, other text keeps its case", "A,B", "", false, "\tmov a,b", "\tmov " + r1 + "," + r2,
       ab, "\tmov AX,BX"},
      {"blank runs are kept", "A,B", "", false, "\tdb  A ,\t B", "\tdb  " + r1 + " ,\t " + r2, ab, "\tdb  AX ,\t BX"},
      {"a formal as the operation is copied", "A,B", "", false, "\tA 5", "\tA 5", ab, "\tA 5"},
      {"a formal as the label is replaced", "A,B", "", false, "A:\tnop B", r1 + ":\tnop " + r2, ab, "AX:\tnop BX"},
      {"a label without its colon", "A,B", "", false, "B\tdb A", r2 + "\tdb " + r1, ab, "BX\tdb AX"},
      {"after the label's colon and blanks comes the operation", "A,B", "", false, "A: A A", r1 + ": A " + r1, ab,
       "AX: A AX"},
      {"a directive in the first column is part of the label field", "A,B", "", false, "%ENDM\tdb A", "%ENDM\tdb " + r1,
       ab, "%ENDM\tdb AX"},
      {"a name cut to 32 characters matches the formal cut alike",
       "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABXYZ",
       "",
       false,
       "\tdb abcdefghijABCDEFGHIJabcdefghijABqq",
       "\tdb " + r1,
       {"v"},
       "\tdb v"},
      {"parameter 10 is stored as a line feed byte",
       "A,B,C,D,E,F,G,H,I,J",
       "",
       false,
       "\tdb J,A",
       "\tdb " + ref(10) + "," + r1,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       "\tdb j,a"},
      {"^ keeps a label name", "A,B", "", false, "^A:\tnop", "A:\tnop", ab, "A:\tnop"},
      {"^ keeps an operand name", "A,B", "", false, "\tdb ^A,B", "\tdb A," + r2, ab, "\tdb A,BX"},
      {"^ keeps a string as written", "A", "", false, "\tdb ^'&A'", "\tdb '&A'", a, "\tdb '&A'"},
      {"END in the operand field stops the encoding", "A", "", false, "\tdb A END A", "\tdb " + r1 + " END A", a,
       "\tdb AX END A"},

      // '&' joins a reference to the text it touches and stays elsewhere.
      {"& joins a reference to what follows", "A", "", false, "\tdb A&H", "\tdb " + r1 + "&H", a, "\tdb AXH"},
      {"& joins what precedes to a reference", "A", "", false, "\tdb B&A", "\tdb B&" + r1, a, "\tdb BAX"},
      {"& between two references", "A,B", "", false, "\tdb A&B", "\tdb " + r1 + "&" + r2, ab, "\tdb AXBX"},
      {"two &s between references both go", "A,B", "", false, "\tdb A&&B", "\tdb " + r1 + "&&" + r2, ab, "\tdb AXBX"},
      {"& touching no reference stays", "A", "", false, "\tdb A+&B", "\tdb " + r1 + "+&B", a, "\tdb AX+&B"},
      {"& between plain names stays", "A", "", false, "\tdb X&Y", "\tdb X&Y", a, "\tdb X&Y"},
      {"^& is a literal & that never joins", "A", "", false, "\tdb A^&H", "\tdb " + r1 + literal_amp + "H", a,
       "\tdb AX&H"},
      {"^& between two references", "A,B", "", false, "\tdb A^&B", "\tdb " + r1 + literal_amp + r2, ab, "\tdb AX&BX"},
      {"&name as the operation is replaced", "A", "", false, "\t&A 5", "\t&" + r1 + " 5", a, "\tAX 5"},

      // Strings: only a run marked by '&' is looked up.
      {"a string without marks is left alone", "A", "", false, "\tdb 'A'", "\tdb 'A'", a, "\tdb 'A'"},
      {"& before a run marks it", "A", "", false, "\tdb 'X&A'", "\tdb 'X&" + r1 + "'", a, "\tdb 'XAX'"},
      {"& after a run marks it", "A", "", false, "\tdb 'A&'", "\tdb '" + r1 + "&'", a, "\tdb 'AX'"},
      {"a run goes on over dots", "A", "", false, "\tdb 'A.B&X'", "\tdb 'A.B&X'", a, "\tdb 'A.B&X'"},
      {"a run stops at a backslash, the escape is copied", "A", "", false, "\tdb '&A\\n'", "\tdb '&" + r1 + "\\n'", a,
       "\tdb 'AX\\n'"},
      {"\\x and two hex digits are one escape", "A", "", false, "\tdb '\\x41&A'", "\tdb '\\x41&" + r1 + "'", a,
       "\tdb '\\x41AX'"},
      {"a quote of the other kind belongs to the run", "A", "", false, "\tdb \"&A's\"", "\tdb \"&A's\"", a,
       "\tdb \"&A's\""},
      {"runs in strings match in any case", "A", "", false, "\tdb '&a b'", "\tdb '&" + r1 + " b'", a, "\tdb 'AX b'"},
      {"a string without its closing quote gets one", "A", "", false, "\tdb '&A", "\tdb '&" + r1 + "'", a, "\tdb 'AX'"},

      // Comments.
      {"a comment is copied", "A", "", false, "\tdb A ; A", "\tdb " + r1 + " ; A", a, "\tdb AX ; A"},
      {"EXPANDCOMMENTS: a comment is encoded", "A", "", true, "\tdb A ; A&H", "\tdb " + r1 + " ; " + r1 + "&H", a,
       "\tdb AX ; AXH"},
      {"EXPANDCOMMENTS: a comment line's first word is its operation", "A", "", true, "; A A", "; A " + r1, a,
       "; A AX"},

      // Local labels take the entries after the formals.
      {"local labels follow the formals",
       "A",
       "T,U",
       false,
       "T:\tjmp U&A",
       ref(2) + ":\tjmp " + ref(3) + "&" + r1,
       {"AX", "??0000", "??0001"},
       "??0000:\tjmp ??0001AX"},

      // Source bytes that would read as references are stored escaped.
      {"bytes 0x00 to 0x02 are stored escaped", "A", "", false, "\tdb \x01\x02\x00,A"s,
       "\tdb " + esc(1) + esc(2) + esc(0) + "," + r1, a, "\tdb \x01\x02\x00,AX"s},
      {"an escaped byte is no reference for &", "A", "", false, "\tdb X&\x01", "\tdb X&" + esc(1), a, "\tdb X&\x01"},
      {"& between an escaped byte and a reference joins", "A", "", false, "\tdb \x01&A", "\tdb " + esc(1) + "&" + r1, a,
       "\tdb \x01"
       "AX"},
      {"escaped bytes in a string and in a comment", "A", "", false, "\tdb '\x02&A' ;\x01",
       "\tdb '" + esc(2) + "&" + r1 + "' ;" + esc(1), a,
       "\tdb '\x02"
       "AX' ;\x01"},
      {"argument texts are copied, not scanned again",
       "A",
       "",
       false,
       "\tdb A",
       "\tdb " + r1,
       {"B&A\x01"},
       "\tdb B&A\x01"},
  };
  return cases;
}

}  // namespace mxp::test
