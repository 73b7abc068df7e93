// The account of a run that the language server and the playground read:
// expansions in blocks and bodies, the places of diagnostics, labels,
// symbols given by options, blocks with their variables, the line map and
// how the run ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "harness.h"

namespace mxp {
namespace {

using test::CurrentDir;
using test::ScratchDir;

// Runs analyze() on small macro-assembler sources held in memory and checks the account it
// returns: where each expansion, diagnostic, label, symbol and block stands, and how the run
// ended. The fixture makes a scratch directory, enters it, then builds full paths from it, so the
// order of its members matters. Each test passes CRLF text to run() and compares fields of the
// returned Analysis. Most places come in pairs: the line of the main source being worked on, and
// the line where the text itself was written, which may lie in a macro body or include file.
struct ReportTest : ::testing::Test {
  ScratchDir dir;
  CurrentDir cwd{dir.path()};
  std::string main_path = (dir.path() / "main.asm").string();
  std::string inc_path = (dir.path() / "defs.inc").string();

  // The source is handed over as a document under its full path, and the extra option words follow
  // "-q main.asm". An empty inc adds no document at all, so an include file without content cannot
  // be supplied this way.
  Analysis run(const std::string& source, std::vector<std::string> words = {}, const std::string& inc = "",
               RunLimits limits = {}) {
    AnalysisInput in;
    in.args = {"-q", "main.asm"};
    in.args.insert(in.args.end(), words.begin(), words.end());
    in.documents = {{main_path, source}};
    if (!inc.empty()) in.documents[inc_path] = inc;
    in.limits = limits;
    return analyze(in);
  }
};

// Each item gets its own CRLF, so the n-th item is line n of the source; the line numbers the
// tests expect rest on that.
std::string lines(std::initializer_list<const char*> items) {
  std::string out;
  for (const char* l : items) out += std::string(l) + "\r\n";
  return out;
}

TEST_F(ReportTest, CallsInsideBlocksAndBodiesAreExpansionsTiedToTheirLineAndPass) {
  Analysis a = run(lines({
      "PUT\t%MACRO\tV",  // 1
      "\tDB\tV",         // 2
      "\t%ENDM",         // 3
      "TWO\t%MACRO\tW",  // 4
      "\tPUT\tW",        // 5
      "\tPUT\tW+1",      // 6
      "\t%ENDM",         // 7
      "\t%REPT 2",       // 8
      "\tPUT\t9",        // 9
      "\t%ENDREPT",      // 10
      "\tTWO\t1",        // 11
      "\tEND",           // 12
  }));
  ASSERT_EQ(a.expansions.size(), 6u);
  // parent is an index into a.expansions, with -1 for none. iteration is the pass of the parent,
  // counted from 0, so the two PUT 9 calls differ only there; iterations is the expansion's own
  // number of passes. A null text leaves the bytes unchecked.
  struct Want {
    BlockKind kind;
    const char* name;
    uint32_t at, source;
    int parent;
    uint32_t iteration, iterations;
    const char* text;
  } wants[] = {
      {BlockKind::REPT, "", 10, 8, -1, 0, 2, nullptr},
      {BlockKind::MACRO, "PUT", 10, 9, 0, 0, 1, "\tlistoff\r\n\tDB\t9\r\n\tliston\r\n"},
      {BlockKind::MACRO, "PUT", 10, 9, 0, 1, 1, "\tlistoff\r\n\tDB\t9\r\n\tliston\r\n"},
      {BlockKind::MACRO, "TWO", 11, 11, -1, 0, 1, nullptr},
      {BlockKind::MACRO, "PUT", 11, 5, 3, 0, 1, "\tlistoff\r\n\tDB\t1\r\n\tliston\r\n"},
      {BlockKind::MACRO, "PUT", 11, 6, 3, 0, 1, "\tlistoff\r\n\tDB\t1+1\r\n\tliston\r\n"},
  };
  for (size_t i = 0; i < std::size(wants); ++i) {
    const ObservedExpansion& e = a.expansions[i];
    EXPECT_EQ(e.kind, wants[i].kind) << i;
    EXPECT_EQ(e.name, wants[i].name) << i;
    EXPECT_EQ(e.at.line, wants[i].at) << i;
    EXPECT_EQ(e.source.line, wants[i].source) << i;
    EXPECT_EQ(e.source.file, main_path) << i;
    EXPECT_EQ(e.parent, wants[i].parent) << i;
    EXPECT_EQ(e.iteration, wants[i].iteration) << i;
    EXPECT_EQ(e.iterations, wants[i].iterations) << i;
    if (wants[i].text) {
      EXPECT_EQ(a.expansion.substr(e.begin, e.end - e.begin), wants[i].text) << i;
    }
    // Its lines in the expansion file are its bytes.
    ASSERT_LT(e.first_line, e.end_line) << i;
    // Lines count from 1 and end_line is one past the last, so end_line - 1 may equal the size of
    // a.lines but not exceed it.
    ASSERT_LE(e.end_line - 1, a.lines.size()) << i;
  }
  // macro follows the order of definition, not of calls: PUT is 0 and TWO is 1, also for a PUT
  // called from within TWO.
  EXPECT_EQ(a.expansions[1].macro, 0);
  EXPECT_EQ(a.expansions[4].macro, 0);
  EXPECT_EQ(a.expansions[3].macro, 1);
}

TEST_F(ReportTest, EveryLineOfTheExpansionFileNamesWhereItCameFrom) {
  Analysis a = run(lines({
      "PUT\t%MACRO\tV",  // 1
      "\tDB\tV",         // 2
      "\tDW\tV",         // 3
      "\t%ENDM",         // 4
      "\tNOP",           // 5
      "\tPUT\t7",        // 6
      "\tEND",           // 7
  }));
  // The expansion file, line by line, and the file line in hand and the
  // line itself for each.
  struct Want {
    // For "\tDB\t7" the line in hand is the call at 6 and the text's own line is 2. listoff has no
    // body line and takes the call's; liston takes that of %ENDM. An expansion of -1 here means
    // the field is not compared.
    const char* text;
    uint32_t line, source_line;
    int expansion;
  } wants[] = {
      {";PUT\t%MACRO\tV", 1, 1, -1}, {";\tDB\tV", 2, 2, -1},  {";\tDW\tV", 3, 3, -1}, {";\t%ENDM", 4, 4, -1},
      {"\tNOP", 5, 5, -1},          {"\t;PUT\t7", 6, 6, -1}, {"\tlistoff", 6, 6, 0},  {"\tDB\t7", 6, 2, 0},
      {"\tDW\t7", 6, 3, 0},         {"\tliston", 6, 4, 0},  {"\tEND", 7, 7, -1},
  };
  ASSERT_EQ(a.lines.size(), std::size(wants)) << a.expansion;
  size_t pos = 0;
  for (size_t i = 0; i < std::size(wants); ++i) {
    size_t nl = a.expansion.find('\n', pos);
    // nl is the line feed, so nl - 1 leaves out the carriage return before it.
    std::string text = a.expansion.substr(pos, nl - 1 - pos);
    pos = nl + 1;
    EXPECT_EQ(text, wants[i].text) << i;
    const LineOrigin& o = a.lines[i];
    EXPECT_EQ(o.file, 0u) << i;
    EXPECT_EQ(o.line, wants[i].line) << i;
    EXPECT_EQ(o.source_line, wants[i].source_line) << i;
    if (wants[i].expansion >= 0) {
      EXPECT_EQ(o.expansion, wants[i].expansion) << i;
    }
  }
}

TEST_F(ReportTest, ADiagnosticInABodyNamesTheBodyLineAndAnUnclosedBlockItsOpeningLine) {
  Analysis a = run(lines({
                       "CHK\t%MACRO\tV",       // 1
                       "\t%IF V GT LIMIT",     // 2
                       "\t%ENDIF",             // 3
                       "\t%ENDM",              // 4
                       "\tCHK\t1",             // 5
                       "\t%IF 0",              // 6
                       "\tDB\t1",              // 7
                       "\tEND",                // 8
                   }));
  ASSERT_EQ(a.diagnostics.size(), 2u);
  const ReportedDiagnostic& body = a.diagnostics[0];
  EXPECT_EQ(body.code, 2018);
  EXPECT_EQ(body.raised.line, 5u);
  EXPECT_EQ(body.body.file, main_path);
  EXPECT_EQ(body.body.line, 2u);
  EXPECT_GT(body.output_line, 0u);
  const ReportedDiagnostic& unclosed = a.diagnostics[1];
  EXPECT_EQ(unclosed.code, 2015);
  EXPECT_EQ(unclosed.severity, Severity::ERROR);
  EXPECT_EQ(unclosed.reported.line, 8u);
  EXPECT_EQ(unclosed.opened.line, 6u);
  EXPECT_TRUE(unclosed.body.file.empty());

  a = run(lines({"\tNOP", "M\t%MACRO", "\tDB\t1", "\tEND"}));
  ASSERT_EQ(a.diagnostics.size(), 1u);
  EXPECT_EQ(a.diagnostics[0].code, 2012);
  EXPECT_EQ(a.diagnostics[0].opened.line, 2u);
}

TEST_F(ReportTest, DiagnosticLinesInTheExpansionFileAreFound) {
  Analysis a = run(lines({"\tNOP", "X\tEQU\t1/0", "\tEND"}));
  ASSERT_EQ(a.diagnostics.size(), 1u);
  uint32_t n = a.diagnostics[0].output_line;
  ASSERT_GT(n, 0u);
  size_t pos = 0;
  // output_line counts from 1, so n - 1 line ends are skipped to reach the start of line n; for n
  // = 1 the loop does not run.
  for (uint32_t i = 1; i < n; ++i) pos = a.expansion.find('\n', pos) + 1;
  EXPECT_EQ(a.expansion.compare(pos, 7, "-----> "), 0) << a.expansion;
}

TEST_F(ReportTest, LabelsAreDefinedInColumnOneAndUsedInOperands) {
  Analysis a = run(lines({
      "PRINT\t%MACRO\tMSG",         // 1
      "\tmov\tdx, offset MSG",     // 2
      "\t%ENDM",                   // 3
      "start:\tmov\tax, 1",        // 4
      "\tjmp\tstart ; start again", // 5
      "hello\tDB\t'start', 0",     // 6
      "\tPRINT\thello",            // 7
      "X\tEQU\t5",                 // 8 (a symbol, named by an operand below)
      "\t%IF 0",                   // 9
      "skipped:\tjmp\tstart",      // 10
      "\t%ENDIF",                  // 11
      "\tmov\tax, X+1",            // 12
      "\tEND\tstart",              // 13
  }));
  std::vector<std::pair<std::string, uint32_t>> defs, uses;
  for (const ObservedLabel& l : a.labels) defs.emplace_back(l.name, l.at.line);
  for (const ObservedLabel& l : a.label_uses) uses.emplace_back(l.name, l.at.line);
  EXPECT_EQ(defs, (std::vector<std::pair<std::string, uint32_t>>{{"START", 4}, {"HELLO", 6}}));
  EXPECT_EQ(uses, (std::vector<std::pair<std::string, uint32_t>>{{"START", 5}, {"HELLO", 7}, {"START", 13}}));
  ASSERT_EQ(a.operand_uses.size(), 1u) << "the symbol in an instruction's operand";
  EXPECT_EQ(a.operand_uses[0].name, "X");
  EXPECT_EQ(a.operand_uses[0].at.line, 12u);
  // Columns count from 0 with a tab as one: in "\tmov\tax, X+1" the X is at index 9.
  EXPECT_EQ(a.operand_uses[0].column, 9u);
  ASSERT_FALSE(a.label_uses.empty());
  EXPECT_EQ(a.label_uses[0].column, 5u);
  EXPECT_EQ(a.label_uses[0].length, 5u);
  EXPECT_EQ(a.labels[0].at.file, main_path);
}

// An option given as two words is reported joined by a space; one given as a single word stays as
// written.
TEST_F(ReportTest, SymbolsGivenByOptionsSayWhichOptionAndHaveNoPlace) {
  Analysis a = run(lines({"\tEND"}), {"-D", "LEVEL=3", "DEFINE=DEBUG"});
  ASSERT_EQ(a.symbols.size(), 2u);
  EXPECT_EQ(a.symbols[0].name, "LEVEL");
  EXPECT_EQ(a.symbols[0].value, 3);
  EXPECT_EQ(a.symbols[0].option, "-D LEVEL=3");
  EXPECT_TRUE(a.symbols[0].at.file.empty());
  EXPECT_EQ(a.symbols[1].name, "DEBUG");
  EXPECT_EQ(a.symbols[1].option, "DEFINE=DEBUG");
}

TEST_F(ReportTest, ASymbolDefinedByAnExpansionNamesItsBodyLine) {
  Analysis a = run(lines({"SET\t%MACRO\tV", "V\tEQU\t4", "\t%ENDM", "\tSET\tSIZE", "\tEND"}));
  ASSERT_EQ(a.symbols.size(), 1u);
  EXPECT_EQ(a.symbols[0].at.line, 4u);
  EXPECT_EQ(a.symbols[0].source.line, 2u);
}

TEST_F(ReportTest, RepetitionBlocksKeepTheirVariableAndLines) {
  Analysis a = run(lines({"\t%FOR R IN ax, bx", "\tpush\tR", "\t%ENDFOR", "\t%REPT 0", "\tNOP", "\t%ENDREPT",
                          "\tEND"}));
  ASSERT_EQ(a.blocks.size(), 2u);
  EXPECT_EQ(a.blocks[0].kind, BlockKind::FOR);
  EXPECT_EQ(a.blocks[0].variable, "R");
  EXPECT_EQ(a.blocks[0].open.line, 1u);
  EXPECT_EQ(a.blocks[0].close.line, 3u);
  // An index into a.expansions; the second block, which never runs, has -1 instead.
  EXPECT_EQ(a.blocks[0].expansion, 0);
  EXPECT_EQ(a.expansions[0].iterations, 2u);
  EXPECT_EQ(a.blocks[1].kind, BlockKind::REPT);
  EXPECT_EQ(a.blocks[1].variable, "");
  EXPECT_EQ(a.blocks[1].open.line, 4u);
  EXPECT_EQ(a.blocks[1].expansion, -1) << "a count of 0 runs nothing";

  // A block without its end is still listed, with an empty closing place.
  a = run(lines({"\t%REPT 2", "\tNOP", "\tEND"}));
  ASSERT_EQ(a.blocks.size(), 1u);
  EXPECT_TRUE(a.blocks[0].close.file.empty()) << "the run ended inside it";
}

TEST_F(ReportTest, BodyLinesOfAMacroInAnIncludeFileAreInThatFile) {
  Analysis a = run(lines({"\t%INCLUDE 'defs.inc'", "\tPUT\t1", "\tEND"}), {},
                   lines({"; defs", "PUT\t%MACRO\tV", "\tDB\tV", "\t%ENDM"}));
  ASSERT_EQ(a.macros.size(), 1u);
  ASSERT_EQ(a.macros[0].body.size(), 2u);
  EXPECT_EQ(a.macros[0].body[0].file, inc_path);
  EXPECT_EQ(a.macros[0].body[0].line, 3u);
  EXPECT_EQ(a.macros[0].source.line, 2u);
  // The expanded line "\tDB\t1" came from line 3 of the include file.
  size_t at = a.expansion.find("\tDB\t1\r\n");
  ASSERT_NE(at, std::string::npos);
  // The number of line feeds before the match is the index, from 0, of its line in a.lines.
  size_t n = static_cast<size_t>(std::count(a.expansion.begin(), a.expansion.begin() + static_cast<long>(at), '\n'));
  ASSERT_LT(n, a.lines.size());
  EXPECT_EQ(a.files[a.lines[n].source_file].host, inc_path);
  EXPECT_EQ(a.lines[n].source_line, 3u);
  EXPECT_EQ(a.lines[n].line, 2u) << "the call in the main source";
}

TEST_F(ReportTest, HowTheRunEnded) {
  Analysis a = run(lines({"\tNOP", "\tEND"}));
  EXPECT_EQ(a.outcome.end, RunEnd::COMPLETED);
  EXPECT_EQ(a.outcome.status, 0);
  EXPECT_EQ(a.outcome.place.line, 2u);
  EXPECT_EQ(a.outcome.place.file, main_path);

  // The source includes itself, which is fatal at the %INCLUDE line.
  a = run(lines({"\tNOP", "\t%INCLUDE 'main.asm'", "\tEND"}));
  EXPECT_EQ(a.outcome.end, RunEnd::FATAL);
  EXPECT_EQ(a.outcome.code, 8012);
  EXPECT_EQ(a.outcome.status, 1);
  EXPECT_EQ(a.outcome.place.line, 2u);

  RunLimits lines_bound;
  lines_bound.max_lines = 100;
  a = run(lines({"\t%REPT 1000", "\tNOP", "\t%ENDREPT", "\tEND"}), {}, "", lines_bound);
  EXPECT_EQ(a.outcome.end, RunEnd::LINE_BOUND);
  EXPECT_EQ(a.outcome.code, 0);
  EXPECT_EQ(a.outcome.status, 1);
  EXPECT_EQ(a.outcome.place.line, 3u);

  // Each pass writes 16 bytes, so 30000 passes need 480000, well past the bound. Unlike the line
  // bound, this end carries a fatal code.
  RunLimits output_bound;
  output_bound.max_output = 100000;
  a = run(lines({"\t%REPT 30000", "\tDB\t1, 2, 3, 4", "\t%ENDREPT", "\tEND"}), {}, "", output_bound);
  EXPECT_EQ(a.outcome.end, RunEnd::OUTPUT_BOUND);
  EXPECT_EQ(a.outcome.code, 8011);
  EXPECT_EQ(a.outcome.status, 1);
}

TEST_F(ReportTest, PlacesPastLine65535AreTheirOwn) {
  std::string source;
  for (int i = 0; i < 70000; ++i) source += "\tNOP\r\n";
  source += lines({"\t%IF 1/0", "\t%ENDIF", "X\tEQU\t1", "\tEND"});
  Analysis a = run(source);
  ASSERT_EQ(a.diagnostics.size(), 1u);
  EXPECT_EQ(a.diagnostics[0].raised.line, 70001u);
  EXPECT_EQ(a.diagnostics[0].output_line, 70002u);
  ASSERT_EQ(a.symbols.size(), 1u);
  EXPECT_EQ(a.symbols[0].at.line, 70003u);
  EXPECT_EQ(a.lines[70000].line, 70001u);
  EXPECT_NE(a.console_err.find("main.asm:70001 Error"), std::string::npos) << a.console_err;
}

}  // namespace
}  // namespace mxp
