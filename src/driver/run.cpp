/*
 * Carries out one preprocessor run from the command words to an exit status. The option words are
 * applied first, then the source is opened and the expansion file created, and statements are read
 * and dispatched until end_seen is set. The steps share one Run, owned by run_mxp, which turns a
 * FatalError from any of them into status 1.
 */
#include "driver/run.h"

#include <algorithm>
#include <new>

#include "driver/dispatch.h"
#include "driver/options.h"
#include "driver/run_main.h"
#include "output/writer.h"
#include "platform/paths.h"

namespace mxp {
namespace {

constexpr const char* BANNER =
    "Morvex Macro Preprocessor, V1.11\n"
    "Copyright (c) 2026 the mxp developers\n";
constexpr const char* PROGRESS_NOTICE = "Processing ... One dot ('.') signifies ten lines.\n";
constexpr const char* SOURCE_EXT = ".asm";
constexpr const char* EXPANSION_EXT = ".mxp";

void statement_loop(Run& run) {
  while (!run.end_seen) dispatch_statement(run, statement_head(run));
}

int preprocess(Run& run, const std::vector<std::string>& args, const char* include_env) {
  // Applied before anything reads run.opt: verbose decides on the banner and macfile goes into the
  // expansion name.
  for (size_t i = 1; i < args.size(); ++i) parse_option(run, args[i]);
  if (include_env) {
    run.include_dir = include_env;
    // An empty value counts as already ended, so it stays empty instead of becoming "\"; "inc"
    // becomes "inc\".
    char last = run.include_dir.empty() ? '\\' : run.include_dir.back();
    if (last != '\\' && last != '/') run.include_dir += '\\';
  }
  if (run.opt.verbose) run.console.out(BANNER);
  if (args.empty()) fatal_err(run, E_NO_INPUT);

  PathParts source = split_path(args[0]);
  // "prog" is read as "prog.asm" only when no file named "prog" exists.
  if (source.ext.empty() && !file_exists(args[0])) source.ext = SOURCE_EXT;
  run.cur_name = join_path(source);
  run.out_name = make_mxp_name(source.name, EXPANSION_EXT, run.opt.macfile);

  run.cur_file = open_source(run, run.cur_name);
  if (!run.opt.quiet)
    run.console.out("\nPreprocessing  : " + run.cur_name + "\nMacro expansion: " + run.out_name + "\n\n");
  if (!run.cur_file) fatal_err(run, E_OPEN_INPUT | ERR_TEXT, run.cur_name.c_str());
  // Creating the expansion file over the source would destroy it.
  if (same_file(run.out_name, run.cur_name) || !run.out.create(run.out_name))
    fatal_err(run, E_CREATE_OUTPUT | ERR_TEXT, run.out_name.c_str());

  run.stack.init(run);
  run.end_seen = false;
  run.line_no = 0;
  if (run.opt.verbose) run.console.out(PROGRESS_NOTICE);

  statement_loop(run);

  run.release_file(run.cur_file);
  run.cur_file = nullptr;
  if (!run.out.close()) fatal_err(run, E_WRITE_OUTPUT | ERR_TEXT, run.out_name.c_str());
  flush_errs(run);
  if (!run.opt.quiet) run.console.out("\n");
  return 0;
}

}  // namespace

Run::~Run() {
  for (SourceFile* f : open_files) close_source(f);
}

void Run::release_file(SourceFile* f) {
  if (!f) return;
  // Taken off the list before closing, or the destructor would close the file a second time.
  open_files.erase(std::remove(open_files.begin(), open_files.end(), f), open_files.end());
  close_source(f);
}

int run_mxp(const std::vector<std::string>& args, const char* include_env, Console& console,
            const RunLimits& limits) {
  Run run(console);
  run.line_budget = limits.max_lines;
  run.out.set_limit(limits.max_output);
  try {
    // The inner try is needed because fatal_err throws from the bad_alloc handler, and handlers of
    // the same try would not catch that.
    try {
      return preprocess(run, args, include_env);
    } catch (const std::bad_alloc&) {
      fatal_err(run, E_OUT_OF_MEMORY);
    }
  } catch (const FatalError&) {
    run.out.close();  // keep what was written; a second failure changes nothing
    return 1;
  }
}

}  // namespace mxp
