#include "driver/run_mxp.h"

#include <new>

#include "driver/dispatch.h"
#include "driver/flags.h"
#include "driver/options.h"
#include "driver/plain_lines.h"
#include "driver/usage.h"
#include "output/report.h"
#include "output/target.h"
#include "output/writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "state/run.h"

namespace mxp {
namespace {

constexpr const char* BANNER =
    "Morvex Macro Preprocessor, V1.11\n"
    "Copyright (c) 2026 the mxp developers\n";
constexpr const char* PROGRESS_NOTICE = "Processing ... One dot ('.') signifies ten lines.\n";
constexpr const char* SOURCE_EXT = ".asm";
constexpr const char* EXPANSION_EXT = ".mxp";
constexpr int EXIT_ERRORS_REPORTED = 2;  // with STRICT
constexpr const char* VERSION_TEXT = "mxp 1.11\nLicense: MIT\n";

// A directory of the search list ends with a separator.
void add_include_dir(Run& run, std::string dir) {
  if (dir.empty()) return;
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  run.include_dirs.push_back(std::move(dir));
}

// Splits INCLUDE at ';'.
void set_include_dirs(Run& run, const std::string& value) {
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    add_include_dir(run, value.substr(start, end - start));
    start = end + 1;
  }
}

// A make rule: spaces, '#' and '$' escaped as make reads them.
std::string make_escaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// "EXPANSION: SOURCE INCLUDE..." and an empty rule for each include file,
// so that a deleted include file does not break the build.
void write_depfile(Run& run, const std::string& expansion) {
  const std::vector<std::string>& files = run.in.files_read;
  std::string rule = make_escaped(host_path(expansion)) + ":";
  for (const std::string& f : files) rule += " " + make_escaped(f);
  rule += "\n";
  for (size_t i = 1; i < files.size(); ++i) rule += make_escaped(files[i]) + ":\n";
  // A run that fails here leaves no dependency file, not even a partial one.
  if (!write_whole_file(host_path(run.opt.depfile), rule))
    fatal_err(run, E_WRITE_DEPFILE | ERR_TEXT, run.opt.depfile.c_str());
}

// Kept out of line: the hot loop is compiled the same whatever the run's
// set-up around it holds.
[[gnu::noinline, gnu::hot]] void statement_loop(Run& run) {
  while (!run.end_seen) {
    pass_plain_lines(run);
    dispatch_statement(run, next_statement(run));
  }
}

int preprocess(Run& run, const std::vector<std::string>& args, const char* include_env, std::string* in_memory,
               bool write_files) {
  // "/?" is no flag; it asks for the usage text only alone.
  CommandLine line;
  if (args.size() == 1 && args[0] == "/?") line.help = true;
  else line = apply_command_line(run, args);
  if (line.help || line.version) {
    run.console.out(line.help ? usage_text() : VERSION_TEXT);
    return 0;
  }
  if (include_env) set_include_dirs(run, include_env);
  for (const std::string& dir : line.include_dirs) add_include_dir(run, dir);
  if (run.opt.verbose) run.console.out(BANNER);
  if (!line.has_source) fatal_err(run, E_NO_INPUT);
  check_option_choices(run);
  target_from_name(run.opt.target, run.target.kind);  // one of its choices by now

  PathParts source = split_path(line.source);
  if (source.ext.empty() && !file_exists(line.source)) source.ext = SOURCE_EXT;
  run.in.cur_name = join_path(source);
  run.out_name = line.output.empty() ? make_mxp_name(source.name, EXPANSION_EXT, run.opt.macfile) : line.output;
  // -o names the file exactly, devices included; -o - and MACFILE=CON are
  // standard output, for which a dependency file, as a compiler's, names
  // the file the expansion would have by default.
  bool exact_name = !line.output.empty() && !line.output_to_console;
  bool to_console = line.output_to_console || (line.output.empty() && device_name(run.out_name) == "CON");
  std::string dep_target = to_console ? make_mxp_name(source.name, EXPANSION_EXT, "") : run.out_name;
  if (line.depfile_beside_output && run.opt.depfile.empty()) run.opt.depfile = depfile_beside(dep_target);
  run.in.record_files = !run.opt.depfile.empty();

  run.in.cur_file = open_source(run, run.in.cur_name);
  if (!run.opt.quiet)
    run.console.out("\nPreprocessing  : " + run.in.cur_name + "\nMacro expansion: " + run.out_name + "\n\n");
  if (!run.in.cur_file) fatal_err(run, E_OPEN_INPUT | ERR_TEXT, run.in.cur_name.c_str());
  run.in.cur_file->number = run.in.files_opened++;
  if (run.observer) run.observer->file_opened(run.in.cur_name, run.in.cur_file->host, {}, 0);
  if (in_memory && !write_files) {
    run.out.create_in_memory(in_memory);  // and no dependency file either
    run.opt.depfile.clear();
  } else {
    // Creating the expansion file over the source would destroy it; so
    // would a dependency file written over either of them.
    if (same_file(run.out_name, run.in.cur_name)) fatal_err(run, E_CREATE_OUTPUT | ERR_TEXT, run.out_name.c_str());
    if (!run.opt.depfile.empty() &&
        (same_file(run.opt.depfile, run.in.cur_name) || host_path(run.opt.depfile) == host_path(run.out_name)))
      fatal_err(run, E_WRITE_DEPFILE | ERR_TEXT, run.opt.depfile.c_str());
    if (!run.out.create(run.out_name, !exact_name)) fatal_err(run, E_CREATE_OUTPUT | ERR_TEXT, run.out_name.c_str());
    if (in_memory) run.out.copy_to(in_memory);
  }
  start_output(run);
  write_target_start(run);

  run.stack.init(run);
  run.end_seen = false;
  run.in.line_no = 0;
  if (run.opt.verbose) run.console.out(PROGRESS_NOTICE);

  statement_loop(run);
  run.end_place = current_place(run);

  run.release_file(run.in.cur_file);
  run.in.cur_file = nullptr;
  if (!flush_output(run) || !run.out.close()) fatal_err(run, E_WRITE_OUTPUT | ERR_TEXT, run.out_name.c_str());
  flush_errs(run);
  // Last, so that nothing after it can fail the run.
  if (!run.opt.depfile.empty()) write_depfile(run, dep_target);
  if (!run.opt.quiet) run.console.out("\n");
  return run.opt.strict && run.errs.errors_raised ? EXIT_ERRORS_REPORTED : 0;
}

}  // namespace

RunOutcome run_mxp(const std::vector<std::string>& args, const char* include_env, Console& console,
                   const RunLimits& limits, const RunHooks& hooks) {
  Run run(console);
  run.observer = hooks.observer;
  run.documents = hooks.documents;
  run.line_budget = limits.max_lines;
  run.fast_paths = limits.fast_paths;
  run.out.set_limit(limits.max_output);
  // Under a bound the file is fed in its own buffer's steps, so that the
  // bound falls where it always has.
  if (limits.max_output) run.out_block.wanted = OutputFile::BUFFER_SIZE;
  RunOutcome outcome;
  try {
    try {
      outcome.status = preprocess(run, args, include_env, hooks.expansion, hooks.write_files);
      outcome.place = std::move(run.end_place);
      return outcome;
    } catch (const std::bad_alloc&) {
      fatal_err(run, E_OUT_OF_MEMORY);
    }
  } catch (const FatalError&) {
    outcome.status = 1;
    outcome.place = current_place(run);
    if (run.stopped_at_line_bound) {
      outcome.end = RunEnd::LINE_BOUND;
    } else {
      outcome.code = run.fatal_code;
      outcome.end = outcome.code == error_table[E_WRITE_OUTPUT - 1].code && run.out.over_limit() ? RunEnd::OUTPUT_BOUND
                                                                                                : RunEnd::FATAL;
    }
    // Keep what was written; a second failure changes nothing.
    flush_output(run);
    run.out.close();
  }
  return outcome;
}

}  // namespace mxp
