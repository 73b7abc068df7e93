/*
 * Diagnostics take one of two ways from here. Ordinary ones are held by queue_err in the run's
 * queue until the line is reported; those behind the first of a line are only counted and shown to
 * the observer. Fatal ones are printed at once by fatal_err, which then unwinds the run with an
 * exception. Both ways look up error_table by the index in the raise value, and an observer gets
 * the finished message through observe_diagnostic.
 */
#include "diagnostics/error.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "state/run.h"

namespace mxp {

// Position is what counts: an entry must stand where ErrIndex has its name, so E_OPEN_INCLUDE,
// index 13, finds code 2000. The messages pass through format_message, hence the doubled percent
// signs: %%ENDM prints as %ENDM.
const std::array<ErrorEntry, ERR_COUNT> error_table = {{
    {8000, "Internal malfunction '%s' -- Contact Morvex Systems"},
    {8001, "Disk read failed (Return code = %s)"},
    {8002, "Out of memory"},
    {8003, "Macro stack not marked"},
    {8004, "Out of memory for macro '%s'"},
    {8005, "Out of memory for macro stack"},
    {8006, "Stack frame pop failure"},
    {8007, "Macro too long or missing %%ENDM"},
    {8008, "No input file specified"},
    {8009, "Can't open input file '%s'"},
    {8010, "Can't create macro expansion file '%s'"},
    {8012, "Include files nested too deeply"},
    {2000, "Can't open include file '%s'"},
    {2001, "Overflow in numeric constant"},
    {2002, "Illegal digit in number"},
    {2003, "Syntax error in number"},
    {2004, "String has no closing quote"},
    {2005, "String too long"},
    {2006, "Badly placed %%ENDFOR"},
    {2007, "Badly placed %%ENDM"},
    {2008, "Badly placed %%ENDREPT"},
    {2009, "Badly placed %%EXITM"},
    {2010, "Invalid formal parameter name"},
    {2011, "Runaway argument -- probably missing '>'"},
    {2012, "END statement encountered unexpectedly"},
    {2013, "This statement requires a label"},
    {2014, "%%SWITCH statement without matching %%ENDSW"},
    {2015, "%%ENDIF missing"},
    {2016, "Too many formal parameters"},
    {2017, "Division by zero"},
    {2018, "Forward reference not allowed here"},
    {2019, "Missing argument in expression"},
    {2020, "Missing operator in expression"},
    {2021, "Missing right parenthesis in expression"},
    {2022, "NO prefix not allowed for option %s"},
    {2023, "Option %s requires a value"},
    {2024, "Option %s not allowed in program body"},
    {2025, "Option %s may only be set in environment or cmd line"},
    {2026, "Internal malfunction '%s' -- Contact Morvex Systems"},
    {1000, "Environment variable 'INCLUDE' has not been set"},
    {1001, "Illegal character in string"},
    {1002, "Label not allowed here"},
    {1003, "Missing END statement -- one has been inserted"},
    {1004, "Unrecognized junk at end of operand field"},
    {1005, "Undefined symbol '%s'"},
    {1006, "Syntax error"},
    {1007, "Value out of range"},
    {8011, "Can't write macro expansion file '%s'"},
    {8013, "Can't write dependency file '%s'"},
    {8014, "Unknown TARGET '%s' -- use NASM or YASM"},
    {8015, "Unknown option '%s' -- see mxp --help"},
    {8016, "Bad or missing value for option '%s' -- see mxp --help"},
    {1008, "Can't define '%s' for the assembler"},
    {1009, "Unknown directive -- did you mean %s?"},
}};

static_assert(error_table.size() == ERR_COUNT);

namespace {

// A diagnostic behind the line's first is not reported, but an error all the
// same: STRICT must see it. Kept out of queue_err, which the scanner's
// paths inline.
[[gnu::noinline]] void count_hidden(Run& run, uint16_t index, const char* text) {
  // queue_err calls this before its own range check, and index 0 would read in front of the table.
  if (index < 1 || index > ERR_COUNT) return;
  uint16_t code = error_table[index - 1].code;
  if (counts_as_error(code)) ++run.errs.errors_raised;
  // The empty place makes the observer see the current place as the one where it was raised.
  if (run.observer) observe_diagnostic(run, index, text, {}, true, false);
}

// The assembler of a TARGET shows a diagnostic at the statement that raised
// it, and so does the observer.
[[gnu::noinline]] void note_raised_at(const Run& run, ErrQueue::Slot& slot) {
  // Taken now, because the run may have moved on by the time the line is reported.
  slot.raised = current_place(run);
  if (run.observer) run.observer->diagnostic_queued();
}

}  // namespace

// The raise value holds index and flag together: 0x400E is index 14 with a text argument. Without
// the flag the text is ignored, even if one is passed.
void queue_err(Run& run, uint16_t raise, const char* text) {
  ErrQueue& q = run.errs;
  uint16_t index = raise & ERR_INDEX_MASK;
  // With ERR_PER_LINE at 1, the first diagnostic takes slot 0 and later ones end here until the
  // count is reset.
  if (q.count >= ERR_PER_LINE) {
    count_hidden(run, index, (raise & ERR_TEXT) ? text : nullptr);
    return;
  }
  if (index > ERR_COUNT) {
    run.console.err("Internal Error: Illegal errcode\n");
    return;
  }
  if (q.count == ERR_QUEUE_SLOTS || raise == 0) return;
  ErrQueue::Slot& slot = q.slots[q.count++];
  slot.index = index;
  // Slots are used again, so an old text must not show through when this diagnostic has none.
  slot.text[0] = 0;
  if (run.target.kind != Target::NONE || run.observer) note_raised_at(run, slot);
  if ((raise & ERR_TEXT) && text) {
    std::strncpy(slot.text, text, ERR_TEXT_MAX);
    // strncpy writes no terminator when the text has 31 characters or more; a name of 40 is kept
    // as its first 31. The copy also frees the caller to reuse its buffer.
    slot.text[ERR_TEXT_MAX] = 0;
  }
}

namespace {

// A fatal message is put together in a fixed buffer, handed to the console
// whenever it fills: reporting that memory ran out must not need memory.
class FatalText {
 public:
  explicit FatalText(Console& console) : console_(console) {}

  // Having push_back lets format_message write here as it does into a std::string. A full buffer
  // is emptied before the next character is stored, so a message of any length passes through in
  // pieces.
  void push_back(char c) {
    if (used_ == sizeof buf_) flush();
    buf_[used_++] = c;
  }
  void append(std::string_view text) {
    for (char c : text) push_back(c);
  }
  void append_number(unsigned n) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    append(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  // Must be called once more at the end, as the destructor does not write what is left.
  void flush() {
    console_.err(std::string_view(buf_, used_));
    used_ = 0;
  }

 private:
  Console& console_;
  char buf_[256];
  size_t used_ = 0;
};

}  // namespace

void print_fatal(Console& console, std::string_view file_name, uint32_t line_no, uint16_t raise, const char* text) {
  uint16_t index = raise & ERR_INDEX_MASK;
  if (index == 0 || index > ERR_COUNT) {
    console.err("Internal Error: Illegal errcode in fatal_err()\n");
    return;
  }
  const ErrorEntry& e = error_table[index - 1];
  FatalText msg(console);
  msg.append("Fatal Error P");
  msg.append_number(e.code);
  if (!file_name.empty()) {
    msg.append(" (");
    msg.append(file_name);
    msg.push_back(':');
    msg.append_number(line_no);
    msg.push_back(')');
  }
  msg.append(": ");
  format_message(msg, e.message, (raise & ERR_TEXT) ? text : nullptr);
  msg.flush();
}

// The caller must have checked that run.observer is set. A null text fills %s with nothing.
void observe_diagnostic(Run& run, uint16_t index, const char* text, const Place& raised, bool hidden, bool fatal,
                        uint64_t offset) {
  if (index < 1 || index > ERR_COUNT) return;
  ObservedDiagnostic d;
  d.code = error_table[index - 1].code;
  format_message(d.message, error_table[index - 1].message, text);
  d.reported = current_place(run);
  d.raised = raised.file.empty() ? d.reported : raised;
  d.hidden = hidden;
  d.fatal = fatal;
  d.offset = offset;
  run.observer->diagnostic(d);
}

void fatal_err(Run& run, uint16_t raise, const char* text) {
  uint16_t index = raise & ERR_INDEX_MASK;
  // Set before the throw, so that the code is still known once the run has been unwound. An index
  // outside the table leaves it as it was, but the run ends all the same.
  if (index >= 1 && index <= ERR_COUNT) run.fatal_code = error_table[index - 1].code;
  // Printed before the observer is told: building the observer's record may allocate, and by then
  // the message is already out.
  print_fatal(run.console, run.in.cur_name, run.in.line_no, raise, text);
  if (run.observer)
    observe_diagnostic(run, raise & ERR_INDEX_MASK, (raise & ERR_TEXT) ? text : nullptr, {}, false, true);
  throw FatalError{};
}

}  // namespace mxp
