// RunModel over small sources: what is in force at a line in the run's
// order, the expansions of a statement wherever it stands, the %FOR
// blocks around a line, labels, options' symbols and the lines not
// processed, read off the report as the run made it.
#include "lsp/run_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace mxp::lsp {
namespace {

namespace fs = std::filesystem;

// Each test runs inside a temporary directory of its own, which is also the current directory. The
// relative include name 'inc.asm' therefore stands for the same path whether it is taken from the
// main file's directory or from the current one.
class RunModelTest : public testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change of directory, as TearDown needs a place to return to.
    old_ = fs::current_path();
    // The random number keeps runs side by side apart, and the test's name keeps the tests of one
    // run apart.
    dir_ = fs::temp_directory_path() / ("mxp-lsp-run-model-" + std::to_string(std::random_device{}()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The process has to leave the directory before it is removed, or the next SetUp would ask for
    // a current path that no longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Writes no file: the sources go in as documents keyed by their full paths, and the model is
  // built from the analysis of them. An empty inc adds no document at all, so an empty include
  // file cannot be tested through this helper.
  RunModel run(const std::string& main, const std::string& inc = "", std::vector<std::string> words = {},
               RunLimits limits = {}) {
    AnalysisInput in;
    in.limits = limits;
    in.args = {"-q", path("main.asm")};
    in.args.insert(in.args.end(), words.begin(), words.end());
    in.documents[path("main.asm")] = main;
    if (!inc.empty()) in.documents[path("inc.asm")] = inc;
    return RunModel(path("main.asm"), analyze(in));
  }

  fs::path old_, dir_;
};

TEST_F(RunModelTest, DefinitionsInForceFollowTheRunsOrderThroughIncludeFiles) {
  RunModel m = run("X\tTEQ\t1\n\t%INCLUDE 'inc.asm'\n\tmov ax, X\nX\tTEQ\t3\n\tEND\n", "X\tTEQ\t2\n", {"DEFINE=Y"});
  struct Case {
    const char* file;
    uint32_t line;
    int value;  // -1: none
  } cases[] = {{"main.asm", 1, -1}, {"main.asm", 2, 1}, {"inc.asm", 1, 1},
               {"inc.asm", 2, 2},   {"main.asm", 3, 2}, {"main.asm", 5, 3}};
  for (const Case& c : cases) {
    // Asked for in lower case although the source defines X, so the lookup must ignore case.
    const ObservedSymbol* s = m.symbol_at("x", path(c.file), c.line, false);
    EXPECT_EQ(s ? s->value : -1, c.value) << c.file << ":" << c.line;
  }
  const ObservedSymbol* y = m.symbol_at("Y", path("main.asm"), 1, false);
  ASSERT_NE(y, nullptr) << "an option's symbol is in force from the first line";
  EXPECT_EQ(y->option, "DEFINE=Y");
  EXPECT_EQ(m.option_symbols().size(), 1u);
  EXPECT_EQ(m.files(), (std::vector<std::string>{path("main.asm"), path("inc.asm")}));
}

TEST_F(RunModelTest, ExpansionsOfAStatementWhereverItStands) {
  RunModel m =
      run("P\t%MACRO\tV\n"  // 1
          "\tQ\tV\n"        // 2: a call in a body
          "\t%ENDM\n"       // 3
          "Q\t%MACRO\tW\n"  // 4
          "\tDB\tW\n"       // 5
          "\t%ENDM\n"       // 6
          "\t%REPT\t3\n"    // 7
          "\tP\t1\n"        // 8: a call in a block
          "\t%ENDREPT\n"    // 9
          "\t%IF\t0\n"      // 10
          "\tP\t2\n"        // 11: skipped
          "\t%ENDIF\n"      // 12
          "\tEND\n");
  struct Case {
    uint32_t line;
    size_t count;
  } cases[] = {{2, 3}, {7, 1}, {8, 3}, {11, 0}, {5, 0}};
  for (const Case& c : cases) EXPECT_EQ(m.expansions_of(path("main.asm"), c.line).size(), c.count) << c.line;
  EXPECT_EQ(m.expansions_of(path("main.asm"), 7).front()->kind, BlockKind::REPT);
  EXPECT_EQ(m.outcome().end, RunEnd::COMPLETED);
}

TEST_F(RunModelTest, ForBlocksLabelsAndTheLinesNotProcessed) {
  RunModel m =
      run("\t%FOR\tR IN a, b\n"  // 1
          "\t%FOR\tS IN c\n"     // 2
          "\tDB\tR, S\n"         // 3
          "\t%ENDFOR\n"          // 4
          "\t%ENDFOR\n"          // 5
          "go:\tjmp\tgo\n"       // 6
          "\t%IF\t0\n"           // 7
          "\tnop\n"              // 8
          "\t%ENDIF\n"           // 9
          "\tEND\tgo\n"          // 10
          "after\n");
  std::string main = path("main.asm");
  ASSERT_NE(m.for_block_at("R", main, 3), nullptr);
  EXPECT_EQ(m.for_block_at("R", main, 6), nullptr) << "outside its block";
  auto around = m.for_blocks_around(main, 3);
  ASSERT_EQ(around.size(), 2u);
  EXPECT_EQ(around[0]->variable, "S") << "innermost first";
  // The source spells the label in lower case, so this lookup too must ignore case.
  auto labels = m.labels_named("GO");
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->at.line, 6u);
  auto spans = m.inactive(main, 11);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].first, 8u);
  EXPECT_FALSE(spans[0].after_end);
  EXPECT_EQ(spans[1].first, 11u);
  EXPECT_TRUE(spans[1].after_end);
}

TEST_F(RunModelTest, HowTheRunEndedIsTheReports) {
  RunModel missing = run("\t%INCLUDE 'nothere.asm'\n\tEND\n");
  // An include file that is not found does not stop the run: it still reaches its end, and the
  // model keeps the failed include by file and line.
  EXPECT_EQ(missing.outcome().end, RunEnd::COMPLETED);
  ASSERT_NE(missing.missing_at(path("main.asm"), 1), nullptr);
  EXPECT_TRUE(missing.has_missing_includes());
  RunLimits limits;
  // The 30000 rounds below go far past 100 lines, so the run must stop at the bound and name the
  // main file as the place.
  limits.max_lines = 100;
  RunModel bound = run("\tnop\n\t%REPT\t30000\n\tnop\n\t%ENDREPT\n\tEND\n", "", {}, limits);
  EXPECT_EQ(bound.outcome().end, RunEnd::LINE_BOUND);
  EXPECT_EQ(bound.outcome().place.file, path("main.asm"));
}

}  // namespace
}  // namespace mxp::lsp
