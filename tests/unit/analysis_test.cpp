// One run over documents held in memory, and what its observer is told.
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "harness.h"

namespace mxp {
namespace {

namespace fs = std::filesystem;
using test::CurrentDir;
using test::ScratchDir;

// A program in two files: a macro in the include file, called twice; a
// symbol, a false branch, a switch, a missing include.
constexpr const char* MAIN =
    "\t%INCLUDE 'defs.inc'\r\n"          // 1
    "SIZE\tEQU\t4\r\n"                   // 2
    "\tPUT\t1\r\n"                       // 3
    "\t%IF SIZE GT 5\r\n"                // 4
    "\tDB\t0\r\n"                        // 5
    "\tDB\t1\r\n"                        // 6
    "\t%ELSE\r\n"                        // 7
    "\tPUT\tSIZE\r\n"                    // 8
    "\t%ENDIF\r\n"                       // 9
    "\t%SWITCH 2\r\n"                    // 10
    "\t%CASE 1\r\n"                      // 11
    "\tDB\t11\r\n"                       // 12
    "\t%CASE 2\r\n"                      // 13
    "\tDB\t12\r\n"                       // 14
    "\t%ENDSW\r\n"                       // 15
    "\t%INCLUDE 'nosuch.inc'\r\n"        // 16
    "\tNOP\r\n"                          // 17
    "\t%REPT 2\r\n"                      // 18
    "\tDB\t9\r\n"                        // 19
    "\t%ENDREPT\r\n"                     // 20
    "SIZE\tTEQ\tSIZE+1\r\n"              // 21
    "\tEND\r\n"                          // 22
    "\tDB\t'after the end'\r\n";         // 23
constexpr const char* DEFS =
    "; macros\r\n"                       // 1
    "PUT\t%MACRO\tV, W\r\n"              // 2
    "\t%LOCAL\tL\r\n"                    // 3
    "L:\tDB\tV\r\n"                      // 4
    "\t%ENDM\r\n";                       // 5

// Members are built in the order declared and destroyed in reverse: the directory must exist
// before cwd and the paths use it, and cwd must go before the directory does.
struct AnalysisTest : ::testing::Test {
  ScratchDir dir;
  CurrentDir cwd{dir.path()};
  std::string main_path = (dir.path() / "main.asm").string();
  // Upper case on purpose: MAIN includes 'defs.inc', so the include is found only if names are
  // matched without regard to case.
  std::string defs_path = (dir.path() / "DEFS.INC").string();

  // Analyzes MAIN and DEFS from memory with nothing on disk unless the test wrote it. The extra
  // words go after the source's name, as on a command line.
  Analysis run_in_memory(std::vector<std::string> words = {}) {
    AnalysisInput in;
    in.args = {"-q", main_path};
    in.args.insert(in.args.end(), words.begin(), words.end());
    in.documents = {{main_path, MAIN}, {defs_path, DEFS}};
    return analyze(in);
  }
};

TEST_F(AnalysisTest, DocumentsInMemoryGiveWhatTheSameFilesOnDiskGiveAndNothingIsWritten) {
  Analysis a = run_in_memory();
  // Must be checked before the files are written below, which would fill the directory.
  EXPECT_TRUE(fs::is_empty(dir.path())) << "a file was written";

  // The same two texts as real files: this run writes main.mxp, and its bytes, status and error
  // text are what the run in memory has to match.
  dir.write("main.asm", MAIN);
  dir.write("DEFS.INC", DEFS);
  StringConsole console;
  EXPECT_EQ(run_mxp({main_path, "QUIET"}, nullptr, console).status, a.status);
  EXPECT_EQ(ScratchDir::read(dir.path() / "main.mxp"), a.expansion);
  EXPECT_EQ(console.stderr_text, a.console_err);
}

TEST_F(AnalysisTest, ADocumentStandsForTheFileOnDisk) {
  dir.write("DEFS.INC", "PUT\t%MACRO\tV\r\n\tDW\tV\r\n\t%ENDM\r\n");
  Analysis a = run_in_memory();
  EXPECT_NE(a.expansion.find("??0000:\tDB\t1"), std::string::npos) << a.expansion;
  EXPECT_EQ(a.expansion.find("DW"), std::string::npos);
}

TEST_F(AnalysisTest, ADocumentLongerThanAReadBlockIsReadToItsEnd) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "\tDB\t0\r\n";  // 350,000 bytes
  text += "\tEND\r\n";
  AnalysisInput in;
  in.args = {"-q", main_path};
  in.documents = {{main_path, text}};
  Analysis a = analyze(in);
  EXPECT_EQ(a.expansion, text);
  ASSERT_TRUE(a.end.has_value());
  EXPECT_EQ(a.end->line, 50001u);
  EXPECT_TRUE(a.diagnostics.empty());
}

TEST_F(AnalysisTest, TheLineBoundIsToldWhereItStoppedTheRun) {
  AnalysisInput in;
  in.args = {"-q", main_path};
  in.documents = {{main_path,
                   "\tDB\t1\r\n\t%REPT 30000\r\n\t%REPT 30000\r\n\tNOP\r\n\t%ENDREPT\r\n\t%ENDREPT\r\n\tEND\r\n"}};
  in.limits.max_lines = 1000;
  Analysis a = analyze(in);
  EXPECT_EQ(a.status, 1);
  ASSERT_TRUE(a.stopped.has_value());
  EXPECT_EQ(a.stopped->file, main_path);
  EXPECT_EQ(a.stopped->line, 6u) << "inside the outer block, which expands from its closing line";
  EXPECT_FALSE(a.end.has_value());

  // The same input is used again with a bound of 0, which must not stop a source of two lines.
  in.limits.max_lines = 0;
  in.documents = {{main_path, "\tDB\t1\r\n\tEND\r\n"}};
  EXPECT_FALSE(analyze(in).stopped.has_value());
}

TEST_F(AnalysisTest, FilesOpenedAndIncludesMissing) {
  Analysis a = run_in_memory();
  // The missing include is not among the opened files: the count is 2, and nosuch.inc appears in
  // `missing` with the name tried and the line that asked for it.
  ASSERT_EQ(a.files.size(), 2u);
  EXPECT_EQ(a.files[0].host, main_path);
  EXPECT_EQ(a.files[0].depth, 0);
  EXPECT_EQ(a.files[1].name, "defs.inc");
  EXPECT_EQ(a.files[1].host, defs_path) << "matched without regard to case";
  EXPECT_EQ(a.files[1].from.file, main_path);
  EXPECT_EQ(a.files[1].from.line, 1u);
  EXPECT_EQ(a.files[1].depth, 1);
  ASSERT_EQ(a.missing.size(), 1u);
  EXPECT_EQ(a.missing[0].tried, std::vector<std::string>{"nosuch.inc"});
  EXPECT_EQ(a.missing[0].at.line, 16u);
}

TEST_F(AnalysisTest, DiagnosticsCarryThePlaceThatRaisedThem) {
  Analysis a = run_in_memory();
  // An ASSERT, because the reference taken next would be invalid on an empty list.
  ASSERT_EQ(a.diagnostics.size(), 1u);
  const ReportedDiagnostic& d = a.diagnostics[0];
  EXPECT_EQ(d.code, 2000);
  EXPECT_EQ(d.message, "Can't open include file 'nosuch.inc'");
  EXPECT_EQ(d.raised.file, main_path);
  EXPECT_EQ(d.raised.line, 16u);
  EXPECT_EQ(d.reported.line, 17u) << "reported with the next line written";
  EXPECT_FALSE(d.hidden || d.fatal);
}

// Covers two ends of the scale: errors held back behind a warning, which an observer still learns
// of, and an error that ends the run before a source is read.
TEST_F(AnalysisTest, HiddenAndFatalDiagnosticsAreTold) {
  AnalysisInput in;
  in.args = {"-q", main_path};
  in.documents = {{main_path, "\t%INCLUDE <gone.inc>\r\n\t%IF 1/0\r\n\t%ENDIF\r\n\tEND\r\n"}};
  Analysis a = analyze(in);
  // The warning is reported with line 2; the missing file's error and line
  // 2's own are behind it: not reported, but told, each at its line.
  struct Want {
    uint16_t code;
    uint32_t line;
    bool hidden;
  } wants[] = {{1000, 1, false}, {2000, 1, true}, {2017, 2, true}};
  for (const Want& w : wants) {
    // Looked up by code, so the order of the diagnostics is left open; the count after the loop
    // rules out extra ones.
    auto d = std::find_if(a.diagnostics.begin(), a.diagnostics.end(),
                           [&](const ReportedDiagnostic& o) { return o.code == w.code; });
    ASSERT_NE(d, a.diagnostics.end()) << w.code;
    EXPECT_EQ(d->raised.line, w.line) << w.code;
    EXPECT_EQ(d->hidden, w.hidden) << w.code;
  }
  EXPECT_EQ(a.diagnostics.size(), std::size(wants));

  in.documents = {{main_path, "\tDB 1\r\n"}};
  // The source named here is neither in memory nor on disk; the one document given has another
  // path. The run fails with 8009 and status 1.
  in.args = {"-q", (dir.path() / "other.asm").string()};
  a = analyze(in);
  ASSERT_EQ(a.diagnostics.size(), 1u);
  EXPECT_TRUE(a.diagnostics[0].fatal);
  EXPECT_EQ(a.diagnostics[0].code, 8009);
  EXPECT_EQ(a.status, 1);
}

TEST_F(AnalysisTest, MacroDefinitionsWithTheirFormalsLocalsAndLines) {
  Analysis a = run_in_memory();
  ASSERT_EQ(a.macros.size(), 1u);
  const ObservedMacro& m = a.macros[0];
  EXPECT_EQ(m.name, "PUT");
  EXPECT_EQ(m.formals, (std::vector<std::string>{"V", "W"}));
  EXPECT_EQ(m.locals, std::vector<std::string>{"L"});
  EXPECT_EQ(m.header.file, defs_path);
  EXPECT_EQ(m.header.line, 2u);
  EXPECT_EQ(m.end_line, 5u);
  // The macro comes from an include file's own text, which does not count as being defined inside
  // an expansion.
  EXPECT_FALSE(m.in_expansion);
}

TEST_F(AnalysisTest, ExpansionsAreTheBytesMxpWritesForThem) {
  Analysis a = run_in_memory();
  ASSERT_EQ(a.expansions.size(), 3u);
  struct Want {
    BlockKind kind;
    const char* name;
    uint32_t line;
    const char* text;
  } wants[] = {
      {BlockKind::MACRO, "PUT", 3, "\tlistoff\r\n??0000:\tDB\t1\r\n\tliston\r\n"},
      {BlockKind::MACRO, "PUT", 8, "\tlistoff\r\n??0001:\tDB\tSIZE\r\n\tliston\r\n"},
      {BlockKind::REPT, "", 20, "\tlistoff\r\n\tDB\t9\r\n\tDB\t9\r\n\tliston\r\n"},
  };
  for (size_t i = 0; i < std::size(wants); ++i) {
    const ObservedExpansion& e = a.expansions[i];
    EXPECT_EQ(e.kind, wants[i].kind) << i;
    EXPECT_EQ(e.name, wants[i].name) << i;
    EXPECT_EQ(e.at.line, wants[i].line) << i;
    EXPECT_EQ(e.at.file, main_path) << i;
    EXPECT_EQ(e.depth, 1) << i;
    // begin and end are offsets into the expansion, end being one past the last byte. They are
    // checked first, since substr throws when begin lies beyond the text.
    ASSERT_LE(e.begin, e.end);
    ASSERT_LE(e.end, a.expansion.size());
    EXPECT_EQ(a.expansion.substr(e.begin, e.end - e.begin), wants[i].text) << i;
  }
}

TEST_F(AnalysisTest, SymbolsInOrderOfDefinitionAndTheirUses) {
  Analysis a = run_in_memory({"DF=LEVEL,3"});
  ASSERT_EQ(a.symbols.size(), 3u);
  EXPECT_EQ(a.symbols[0].name, "LEVEL");
  EXPECT_EQ(a.symbols[0].at.line, 0u) << "from the command line";
  EXPECT_EQ(a.symbols[1].name, "SIZE");
  EXPECT_EQ(a.symbols[1].value, 4);
  EXPECT_FALSE(a.symbols[1].teq);
  EXPECT_EQ(a.symbols[2].value, 5);
  EXPECT_TRUE(a.symbols[2].teq);
  EXPECT_EQ(a.symbols[2].at.line, 21u);

  // SIZE in %IF SIZE GT 5 and in SIZE TEQ SIZE+1; the call's argument is no
  // expression of mxp.
  ASSERT_EQ(a.uses.size(), 2u);
  EXPECT_EQ(a.uses[0].name, "SIZE");
  EXPECT_EQ(a.uses[0].at.line, 4u);
  // Columns count from 0 and a tab is one column: in "\t%IF SIZE" the S is at 5, and in
  // "SIZE\tTEQ\tSIZE+1" the second SIZE is at 9. The name being defined is not a use.
  EXPECT_EQ(a.uses[0].column, 5u);
  EXPECT_EQ(a.uses[1].at.line, 21u);
  EXPECT_EQ(a.uses[1].column, 9u);
}

TEST_F(AnalysisTest, SkippedLinesAndTheEnd) {
  Analysis a = run_in_memory();
  // The false %IF's branch up to %ELSE; the cases before the one selected.
  ASSERT_EQ(a.skipped.size(), 2u);
  EXPECT_EQ(a.skipped[0].file, main_path);
  EXPECT_EQ(a.skipped[0].first, 5u);
  EXPECT_EQ(a.skipped[0].last, 6u);
  EXPECT_EQ(a.skipped[1].first, 11u);
  EXPECT_EQ(a.skipped[1].last, 12u);
  ASSERT_TRUE(a.end.has_value());
  EXPECT_EQ(a.end->line, 22u);
  EXPECT_EQ(a.end->file, main_path);
}

}  // namespace
}  // namespace mxp
