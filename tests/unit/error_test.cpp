// The error table, the per-line queue, reports and fatal errors.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "diagnostics/error.h"
#include "output/report.h"
#include "harness.h"
#include "state/run.h"

namespace mxp {
namespace {

// The enumerators index the table by position; the codes jump where the
// table was extended, and there a row out of place shows first.
TEST(ErrorTable, IndexesMeetTheirCodes) {
  struct Row {
    ErrIndex index;
    uint16_t code;
  } rows[] = {
      {E_INTERNAL, 8000},         {E_CREATE_OUTPUT, 8010},     {E_INCLUDE_DEPTH, 8012},  {E_OPEN_INCLUDE, 2000},
      {E_EVAL_MALFUNCTION, 2026}, {W_INCLUDE_NOT_SET, 1000},   {W_VALUE_RANGE, 1007},    {E_WRITE_OUTPUT, 8011},
      {E_WRITE_DEPFILE, 8013},    {E_UNKNOWN_TARGET, 8014},    {E_UNKNOWN_OPTION, 8015}, {E_OPTION_VALUE, 8016},
      {W_TARGET_SYMBOL, 1008},    {W_UNKNOWN_DIRECTIVE, 1009},
  };
  // A row added or dropped in the table without its enumerator shifts the rows behind it, so a
  // later index here meets the wrong code.
  for (const Row& r : rows) EXPECT_EQ(test::code_of(r.index), r.code) << r.index;
  // Insertion reports false for a code already in the set, which catches two rows sharing one.
  // Each code must also lie in 1000-1009, 2000-2026 or 8000-8016, so a code past these ends needs
  // the range widened here too.
  std::set<uint16_t> codes;
  for (const ErrorEntry& e : error_table) {
    EXPECT_TRUE(codes.insert(e.code).second) << e.code << " twice";
    EXPECT_TRUE((e.code >= 1000 && e.code <= 1009) || (e.code >= 2000 && e.code <= 2026) ||
                (e.code >= 8000 && e.code <= 8016))
        << e.code;
  }
}

TEST(FormatMessage, FillsTextAndPercentSigns) {
  std::string out;
  format_message(out, "Badly placed %%ENDM '%s' 100%%", "X");
  EXPECT_EQ(out, "Badly placed %ENDM 'X' 100%");
  // Emptied so that the second result stands alone, whether the call appends or replaces.
  out.clear();
  format_message(out, "'%s'", nullptr);
  EXPECT_EQ(out, "''");
}

// The first entry wins whatever its severity: the warning 1004 stays and the later error is
// dropped, not put in its place.
TEST(ErrQueue, KeepsTheFirstDiagnosticOfALine) {
  test::TestRun t;
  mxp::Run& run = t.run();
  queue_err(run, W_JUNK);
  queue_err(run, E_NUMBER_OVERFLOW);
  EXPECT_EQ(run.errs.count, 1);
  EXPECT_EQ(t.queued_code(), 1004);
}

TEST(ErrQueue, TextArgumentsAreCutAndNeedTheirFlag) {
  test::TestRun t;
  mxp::Run& run = t.run();
  const std::string long_text(40, 'x');
  // ERR_TEXT is or'ed into the index to say that the argument counts; without it the text is
  // dropped, and with it a null pointer gives an empty text.
  queue_err(run, W_UNDEFINED_SYMBOL | ERR_TEXT, long_text.c_str());
  EXPECT_EQ(t.queued_text(), std::string(ERR_TEXT_MAX, 'x'));
  // The queue is emptied by hand, since a second diagnostic would be dropped while the first is
  // held.
  run.errs.count = 0;
  queue_err(run, W_UNDEFINED_SYMBOL, "ignored");
  EXPECT_EQ(t.queued_text(), "");
  run.errs.count = 0;
  queue_err(run, W_UNDEFINED_SYMBOL | ERR_TEXT, nullptr);
  EXPECT_EQ(t.queued_text(), "");
}

TEST(ErrQueue, AnIllegalIndexIsReportedAndNotQueued) {
  test::TestRun t;
  queue_err(t.run(), ERR_COUNT + 1);
  EXPECT_EQ(t.run().errs.count, 0);
  EXPECT_EQ(t.reported(), "Internal Error: Illegal errcode\n");
  // Index 0 is no diagnostic either, and it too leaves the queue empty.
  queue_err(t.run(), 0);
  EXPECT_EQ(t.run().errs.count, 0);
}

TEST(FlushErrs, ReportsIntoTheFileAndOnStandardError) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.source("", test::Expansion::capture);
  run.in.cur_name = "SUB\\X.INC";
  // The largest 16-bit value: it must come out unsigned, not as -1.
  run.in.line_no = 65535;
  queue_err(run, E_OPEN_INCLUDE | ERR_TEXT, "Y.INC");
  flush_errs(run);
  EXPECT_EQ(run.errs.count, 0);
  queue_err(run, W_SYNTAX);
  // Set between the two reports, so the single newline printed belongs to the second one; the
  // empty flush after it must add none.
  run.opt.verbose = 1;  // the report starts a new console line after the dots
  flush_errs(run);
  flush_errs(run);  // an empty queue reports nothing
  EXPECT_EQ(t.expansion(),
            "-----> SUB\\X.INC:65535 Error   P2000: Can't open include file 'Y.INC'\r\n"
            "-----> SUB\\X.INC:65535 Warning P1006: Syntax error\r\n");
  EXPECT_EQ(t.reported(),
            "SUB\\X.INC:65535 Error   P2000: Can't open include file 'Y.INC'\n"
            "SUB\\X.INC:65535 Warning P1006: Syntax error\n");
  EXPECT_EQ(t.printed(), "\n");
}

TEST(FlushErrs, WithoutAnExpansionFileOnlyOnStandardError) {
  test::TestRun t;
  // No source is set up here, so no expansion file is open, and the name and line number for the
  // report are filled in by hand.
  mxp::Run& run = t.run();
  run.in.cur_name = "A.ASM";
  run.in.line_no = 3;
  queue_err(run, E_DIVISION_BY_ZERO);
  flush_errs(run);
  EXPECT_EQ(t.reported(), "A.ASM:3 Error   P2017: Division by zero\n");
}

TEST(FlushErrs, AReportThatCannotBeWrittenIsPrintedThenFatal) {
  test::TestRun t;
  mxp::Run& run = t.run();
  t.source("", test::Expansion::capture);
  run.in.line_no = 2;
  run.out.set_limit(1);
  // Leaves 10 bytes free in the buffer. This write still succeeds, but the report line is longer
  // than that and forces the buffer out, where the limit makes it fail.
  ASSERT_TRUE(run.out.write(std::string(OutputFile::BUFFER_SIZE - 10, 'x')));
  queue_err(run, W_JUNK);
  EXPECT_THROW(flush_errs(run), FatalError);
  EXPECT_EQ(run.errs.count, 0);  // not reported a second time
  EXPECT_EQ(t.reported(),
            "MAIN.ASM:2 Warning P1004: Unrecognized junk at end of operand field\n"
            "Fatal Error P8011 (MAIN.ASM:2): Can't write macro expansion file '" +
                run.out_name + "'");
}

// With no current file name the position in parentheses is left out, though the line number is
// set. Text passed without ERR_TEXT is ignored, hence the empty quotes for E_INTERNAL. An index
// outside the table prints its own message and still throws.
TEST(FatalErr, PrintsAtOnceAndUnwinds) {
  struct Case {
    const char* cur_name;
    uint16_t raise;
    const char* text;
    const char* printed;
  } cases[] = {
      {"", E_NO_INPUT, nullptr, "Fatal Error P8008: No input file specified"},
      {"", E_OPEN_INPUT | ERR_TEXT, "X.ASM", "Fatal Error P8009: Can't open input file 'X.ASM'"},
      {"M.ASM", E_MACRO_TOO_LONG, nullptr, "Fatal Error P8007 (M.ASM:4): Macro too long or missing %ENDM"},
      {"M.ASM", E_INTERNAL, "no flag",
       "Fatal Error P8000 (M.ASM:4): Internal malfunction '' -- Contact Morvex Systems"},
      {"", 0, nullptr, "Internal Error: Illegal errcode in fatal_err()\n"},
      {"", ERR_COUNT + 1, nullptr, "Internal Error: Illegal errcode in fatal_err()\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    test::TestRun t;
    t.run().in.cur_name = c.cur_name;
    t.run().in.line_no = 4;
    EXPECT_THROW(fatal_err(t.run(), c.raise, c.text), FatalError);
    EXPECT_EQ(t.reported(), c.printed);
  }
}

}  // namespace
}  // namespace mxp
