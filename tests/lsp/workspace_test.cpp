// The server's state without the server: which runs the workspace keeps
// as documents open, change and close, and how many runs each refresh
// makes. The sources are written to a scratch directory, where the runs
// take their relative names from.
#include "lsp/workspace.h"

#include "lsp/includer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace mxp::lsp {
namespace {

namespace fs = std::filesystem;

// MAIN reads inc.asm and MAIN_ALONE does not, so swapping one for the other makes or breaks the
// link between the two files. INC_EDITED changes nothing but the value of SIZE.
const std::string MAIN = "\t%INCLUDE 'inc.asm'\n\tmov ax, SIZE\n\tEND\n";
const std::string MAIN_ALONE = "\tmov ax, 1\n\tEND\n";
const std::string INC = "SIZE\tEQU\t10\n";
const std::string INC_EDITED = "SIZE\tEQU\t20\n";

// Public: the steps of a table act on it.
class WorkspaceTest : public testing::Test {
 public:
  // Both files are on disk before a test body starts, so a run can read main.asm or inc.asm
  // without the test opening it. The current directory and the workspace's root are set to the
  // same directory.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    // Unique: builds side by side may run the same test at once.
    dir_ = fs::temp_directory_path() / ("mxp-lsp-workspace-" + std::to_string(std::random_device{}()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left, should the random number come up again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ws_.set_root(dir_.string());
    write("main.asm", MAIN);
    write("inc.asm", INC);
  }
  void TearDown() override {
    // Leave the scratch directory before deleting it: some systems refuse to remove a current
    // directory, and the next test's SetUp reads the current path.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes to disk without telling the workspace, so a step that changes a file must also call
  // changed(). Binary mode keeps the line ends as given, and the temporary stream closes at the
  // end of the statement, so the text is on disk before the next one.
  void write(const std::string& name, const std::string& text) { std::ofstream(path(name), std::ios::binary) << text; }
  void open(const std::string& name, const std::string& text) { ws_.open(path(name), "file://" + path(name), 1, text); }
  // An edit without a range replaces the whole text. The document must be open, since the result
  // of document() is used unchecked. Nothing is counted here: play() calls refresh() afterwards
  // and compares the number of runs made.
  void edit(const std::string& name, const std::string& text) {
    ws_.document(path(name))->doc.apply(std::nullopt, text, Encoding::UTF16);
    ws_.changed(path(name));
  }
  void close(const std::string& name) { ws_.close(path(name)); }
  // The file names of the runs' main sources, in the order they answer.
  std::vector<std::string> mains() const {
    // Directories are dropped, so two sources of the same name in different directories would look
    // alike here.
    std::vector<std::string> out;
    for (const auto& r : ws_.runs()) out.push_back(fs::path(r->main()).filename().string());
    return out;
  }

  fs::path old_cwd_, dir_;
  Workspace ws_;
};

// Settings that make main.asm a main source.
Settings with_main(std::vector<std::string> options = {}, std::optional<bool> skipped_hints = std::nullopt) {
  Settings s;
  s.options = std::move(options);
  s.sources = {"main.asm"};
  s.skipped_hints = skipped_hints;
  return s;
}

// One row of a transition table: an action, then what must hold after the one refresh that follows
// it. Rows build on each other, as the workspace lives for the whole test.
struct Step {
  const char* what;
  std::function<void(WorkspaceTest&)> act;
  std::vector<std::string> runs;  // the mains after the refresh
  // Tells a run that was kept from one made again: the mains can be the same while this is 0 or 1.
  size_t made;                    // runs the refresh made
};

class Transitions : public WorkspaceTest {
 protected:
  // Failures are EXPECTs, so the table plays on to its end; look at the first failing step, since
  // later ones start from the state it left.
  void play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      s.act(*this);
      // The action has only changed state so far. The refresh must come before mains(), which
      // would otherwise show the runs of the step before.
      size_t made = ws_.refresh();
      EXPECT_EQ(mains(), s.runs) << s.what;
      EXPECT_EQ(made, s.made) << s.what;
    }
  }
};

// Follows one pair of files through both roles. With MAIN_ALONE two runs are made: main.asm again,
// and inc.asm, which no main reads any more. At the end main.asm is closed and runs from disk just
// for the open include, so closing inc.asm leaves no runs and makes none.
TEST_F(Transitions, AnIncludeFileOpenedFirstGivesUpItsRunToTheSourceThatReadsIt) {
  play({
      {"include opened first: the source on disk that includes it runs",
       [](auto& t) { t.open("inc.asm", INC); },
       {"main.asm"},
       1},
      {"main opened second: one run reads both", [](auto& t) { t.open("main.asm", MAIN); }, {"main.asm"}, 1},
      {"include edited: the main runs again", [](auto& t) { t.edit("inc.asm", INC_EDITED); }, {"main.asm"}, 1},
      {"include removed from main: it runs on its own again",
       [](auto& t) { t.edit("main.asm", MAIN_ALONE); },
       {"inc.asm", "main.asm"},
       2},
      {"include restored: its own run goes", [](auto& t) { t.edit("main.asm", MAIN); }, {"main.asm"}, 1},
      {"include edited: one run, not two", [](auto& t) { t.edit("inc.asm", INC); }, {"main.asm"}, 1},
      {"include closed: main reads it from disk", [](auto& t) { t.close("inc.asm"); }, {"main.asm"}, 1},
      {"include opened again", [](auto& t) { t.open("inc.asm", INC); }, {"main.asm"}, 1},
      {"main closed: the source on disk reads the include", [](auto& t) { t.close("main.asm"); }, {"main.asm"}, 1},
      {"nothing changed: nothing runs", [](auto&) {}, {"main.asm"}, 0},
      {"include closed: no run", [](auto& t) { t.close("inc.asm"); }, {}, 0},
  });
}

// The opposite order of opening: main.asm already reads inc.asm when that is opened, so the list
// of mains stays the same throughout, though each step makes one run.
TEST_F(Transitions, AnIncludeFileOpenedSecondNeverRunsOnItsOwn) {
  play({
      {"main opened", [](auto& t) { t.open("main.asm", MAIN); }, {"main.asm"}, 1},
      {"include opened second", [](auto& t) { t.open("inc.asm", INC); }, {"main.asm"}, 1},
      {"main closed: it runs from disk", [](auto& t) { t.close("main.asm"); }, {"main.asm"}, 1},
  });
}

TEST_F(Transitions, AnIncludeFileNoSourceIncludesRunsOnItsOwn) {
  write("lone.inc", INC);
  // Near misses of lone.inc: one name has a letter more, the other lacks the extension. Neither
  // may count as including it, or other.asm would run in its place.
  write("other.asm", "\t%INCLUDE 'lone.incx'\n\t%INCLUDE <lone>\n\tEND\n");
  play({
      {"opened: no source names it", [](auto& t) { t.open("lone.inc", INC); }, {"lone.inc"}, 1},
      {"closed", [](auto& t) { t.close("lone.inc"); }, {}, 0},
  });
}

// Asks find_includer directly, without the workspace. The first form differs from inc.asm in
// directory and in case and must still match. Each pass overwrites src/prog.asm, so one form is
// tried at a time.
TEST_F(Transitions, AnIncludeFileIsFoundByEveryFormOfItsName) {
  const char* includes[] = {"\t%include\t'sub/INC.ASM'\n", "\t%INCLUDE <inc.asm> ; the list\n",
                            "\t%INCLUDE \"inc.asm\"\n"};
  for (const char* line : includes) {
    fs::create_directories(dir_ / "src");
    // main.asm includes inc.asm too and could be the answer instead. From the second pass on it is
    // already gone, which remove() does not treat as an error.
    fs::remove(path("main.asm"));
    write("src/prog.asm", std::string(line) + "\tEND\n");
    EXPECT_EQ(find_includer(dir_.string(), path("inc.asm")), path("src/prog.asm")) << line;
  }
}

// A source named in the settings needs no open document to run, and closing it does not take it
// away. The last two steps separate settings: a new option makes the run again, while skippedHints
// going from unset to false does not.
TEST_F(Transitions, AConfiguredSourceReadsTheIncludeFileFromTheStart) {
  play({
      {"sources set", [](auto& t) { t.ws_.set_settings(with_main(), {}); }, {"main.asm"}, 1},
      {"include opened: the source reads it", [](auto& t) { t.open("inc.asm", INC); }, {"main.asm"}, 1},
      {"source opened and closed: it stays",
       [](auto& t) {
         // Opened and closed within one step, so a single refresh sees both changes and makes one
         // run.
         t.open("main.asm", MAIN);
         t.close("main.asm");
       },
       {"main.asm"},
       1},
      {"settings changed: every run again",
       [](auto& t) { t.ws_.set_settings(with_main({"DEFINE=X"}), {}); },
       {"main.asm"},
       1},
      {"skippedHints changed: no run",
       [](auto& t) { t.ws_.set_settings(with_main({"DEFINE=X"}, false), {}); },
       {"main.asm"},
       0},
  });
}

TEST_F(Transitions, AChangeOnDiskRerunsTheRunsThatReadTheFile) {
  play({
      {"main opened", [](auto& t) { t.open("main.asm", MAIN); }, {"main.asm"}, 1},
      {"a file no run reads changed",
       [](auto& t) {
         t.write("other.asm", INC);
         t.ws_.changed(t.path("other.asm"));
       },
       {"main.asm"},
       0},
      {"the include changed on disk",
       [](auto& t) {
         t.write("inc.asm", INC_EDITED);
         t.ws_.changed(t.path("inc.asm"));
       },
       {"main.asm"},
       1},
  });
  // inc.asm was not opened in this test, so its text comes from disk, and it must be the edited
  // one after the rerun.
  const TextDocument* inc = ws_.text_of(path("inc.asm"));
  ASSERT_NE(inc, nullptr);
  EXPECT_EQ(inc->text(), INC_EDITED);
}

// The placing of documents as a pure function: `reads` lists what each
// main's run read.
TEST(WantedMains, ConfiguredFirstThenDocumentsNoOtherMainReads) {
  using Reads = std::map<std::string, std::set<std::string>>;
  struct Case {
    const char* what;
    std::vector<std::string> configured, open;
    // A main's set must list the main itself too, as the lookup below does not add it.
    Reads reads;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a document alone", {}, {"a"}, {}, {"a"}},
      {"an include file read by its source", {}, {"inc", "main"}, {{"main", {"main", "inc"}}}, {"main"}},
      {"a chain: only its head", {}, {"a", "b", "c"}, {{"a", {"a", "b", "c"}}, {"b", {"b", "c"}}}, {"a"}},
      {"two that include each other: one of them", {}, {"a", "b"}, {{"a", {"a", "b"}}, {"b", {"b", "a"}}}, {"b"}},
      {"a configured source is kept though a document reads it",
       {"lib"},
       {"main"},
       {{"main", {"main", "lib"}}},
       {"lib", "main"}},
      {"a configured source not run yet reads only itself", {"main"}, {"inc"}, {}, {"main", "inc"}},
      {"a configured source open too is one main", {"main"}, {"main", "inc"}, {{"main", {"main", "inc"}}}, {"main"}},
      {"named twice in the settings", {"main", "main"}, {}, {}, {"main"}},
  };
  for (const Case& c : cases) {
    // A main without an entry stands for one that has not run yet and reads just itself. In the
    // case with main configured and inc open there is no entry for main, so inc is not known to be
    // read and both are expected.
    auto reads = [&](const std::string& main, const std::string& file) {
      auto it = c.reads.find(main);
      return it != c.reads.end() ? it->second.count(file) > 0 : main == file;
    };
    // The order counts as well as the members. For a and b that include each other the answer is b
    // alone: dropping both because each is read by the other would leave neither document with a
    // run.
    EXPECT_EQ(wanted_mains(c.configured, c.open, reads), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace mxp::lsp
