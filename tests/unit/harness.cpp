/*
 * Lets a test drive a run one statement at a time and look at its state between steps. A source
 * goes into the in-memory file cache, is opened as the main file with an output file, and is then
 * stepped until the run marks its end. A test of the scanner alone can skip all that and place a
 * single line in the buffer. The expansion goes to disk only when captured, in a scratch directory
 * that lives as long as the run.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "diagnostics/error.h"
#include "driver/dispatch.h"
#include "input/line_reader.h"
#include "input/source_files.h"

namespace mxp::test {

namespace fs = std::filesystem;

namespace {

constexpr int STEPS_MAX = 100000;  // a run that never reaches END is a fault

}  // namespace

ScratchDir::ScratchDir() {
  // A name of this process's clock and a counter, made until one is new:
  // create_directory fails on a name that exists, so two tests never share.
  static unsigned made = 0;
  auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int tries = 0; tries < 1000; ++tries) {
    fs::path dir = fs::temp_directory_path() / ("mxp_unit_" + std::to_string(stamp) + "_" + std::to_string(made++));
    std::error_code ec;
    // False covers both a taken name and an error; either way the next try has a new counter
    // value.
    if (fs::create_directory(dir, ec)) {
      path_ = dir;
      return;
    }
  }
  ADD_FAILURE() << "cannot make a scratch directory in " << fs::temp_directory_path();
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // An empty path means the constructor made nothing. The error_code form keeps a failed removal
  // from throwing out of a destructor.
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::string& name, std::string_view bytes) const {
  fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes can be read once the
  // path is returned.
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

std::string ScratchDir::read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CurrentDir::CurrentDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }

// Nested objects must go in reverse order, or the wrong directory is restored.
CurrentDir::~CurrentDir() { fs::current_path(old_); }

// Indexes count from 1, so index 1 reads entry 0; 0 must not be passed.
uint16_t code_of(uint16_t error_index) { return error_table[static_cast<size_t>(error_index - 1)].code; }

TestRun::TestRun() { run_.stack.init(run_); }

void TestRun::set_line(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  // set_buffer_line copies up to a zero byte; a line holding one goes in whole.
  run_.in.line_buf.assign(text.begin(), text.end());
  run_.in.line_buf.push_back(0);
  // The length leaves out the closing zero: "ab" gives 4, in a buffer of 5 bytes.
  run_.in.line_buf_len = text.size();
  use_buffer_line(run_);
}

void TestRun::add_file(const std::string& name, std::string_view text) {
  ASSERT_LE(text.size(), CACHE_FILE_MAX) << name << " is too long to be held in memory";
  run_.in.file_cache.files[name] = {name, std::vector<uint8_t>(text.begin(), text.end())};
}

void TestRun::source(std::string_view text, Expansion out) {
  add_file(MAIN, text);
  open_main(MAIN, out);
}

void TestRun::open_main(const std::string& name, Expansion out) {
  run_.in.cur_name = name;
  run_.in.cur_file = open_source(run_, name);
  ASSERT_NE(run_.in.cur_file, nullptr) << name;
  if (out == Expansion::capture) {
    if (!scratch_) scratch_.emplace();
    expansion_path_ = scratch_->path() / "MAIN.MXP";
    run_.out_name = expansion_path_.string();
  } else {
    run_.out_name = "NUL";
  }
  ASSERT_TRUE(run_.out.create(run_.out_name));
  run_.in.line_no = 0;
}

void TestRun::step() { dispatch_statement(run_, statement_head(run_)); }

void TestRun::step_to_end() {
  for (int i = 0; i < STEPS_MAX && !run_.end_seen; ++i) step();
  EXPECT_TRUE(run_.end_seen) << "no END after " << STEPS_MAX << " statements";
}

std::string TestRun::expansion() {
  EXPECT_FALSE(expansion_path_.empty()) << "the expansion is not captured";
  // The output is still open here, so buffered text must reach the file before it is read back.
  run_.out.flush();
  return ScratchDir::read(expansion_path_);
}

uint16_t TestRun::queued_code() const { return run_.errs.count ? code_of(run_.errs.slots[0].index) : 0; }

std::string TestRun::queued_text() const { return run_.errs.count ? run_.errs.slots[0].text : ""; }

}  // namespace mxp::test
