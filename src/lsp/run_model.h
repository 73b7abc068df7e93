// One run of mxp over a main source, and the questions the features ask of
// it: which file an %INCLUDE opened, which macro or symbol definition is in
// force at a line, what a call line expanded to, which lines were skipped.
//
// "In force at a line" follows the order of the run: a file's lines in
// order, and an include file's lines where its %INCLUDE stands. A line's
// place in that order is its key: the %INCLUDE lines that led to its file
// (from the main source down), then its own line.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis.h"

namespace mxp::lsp {

using OrderKey = std::vector<uint32_t>;

class RunModel {
 public:
  // The report is taken as it is: its places are absolute and normal, its
  // names upper case.
  RunModel(std::string main, Analysis analysis);

  const std::string& main() const { return main_; }
  const Analysis& analysis() const { return a_; }
  // Every file the run read, the main source first, in the order opened.
  const std::vector<std::string>& files() const { return files_; }
  bool reads(const std::string& path) const { return file_set_.count(path) != 0; }
  bool has_missing_includes() const { return !a_.missing.empty(); }
  const RunOutcome& outcome() const { return a_.outcome; }

  std::optional<OrderKey> key(const std::string& file, uint32_t line) const;

  // The definitions in force at a line (1-based): the last before it in the
  // run's order; at_or_before takes one on the line itself too.
  const ObservedMacro* macro_at(const std::string& name, const std::string& file, uint32_t line) const;
  const ObservedSymbol* symbol_at(const std::string& name, const std::string& file, uint32_t line,
                                  bool at_or_before) const;
  // Any definition of the name, the last of the run; nullptr when none.
  const ObservedMacro* any_macro(const std::string& name) const;
  const ObservedSymbol* any_symbol(const std::string& name) const;
  // Macros and symbols defined before a line (the last definition of each).
  std::vector<const ObservedMacro*> macros_before(const std::string& file, uint32_t line) const;
  std::vector<const ObservedSymbol*> symbols_before(const std::string& file, uint32_t line) const;

  // The macro whose body holds a file line (between its %MACRO and %ENDM).
  const ObservedMacro* macro_around(const std::string& file, uint32_t line) const;

  // The expansions of the statement on a line, in run order: the calls of
  // a call line (also where it is a line of a block or a body), or the
  // passes of the %REPT / %FOR block it opens.
  std::vector<const ObservedExpansion*> expansions_of(const std::string& file, uint32_t line) const;

  // The innermost %FOR block around a line (its opening line to its
  // closing one) whose variable is `key`; any %FOR block when key is empty.
  const ObservedBlock* for_block_at(const std::string& key, const std::string& file, uint32_t line) const;
  // The %FOR variables of the blocks around a line, innermost first.
  std::vector<const ObservedBlock*> for_blocks_around(const std::string& file, uint32_t line) const;

  // The labels defined by a name, in run order.
  std::vector<const ObservedLabel*> labels_named(const std::string& key) const;
  // One definition of each label.
  std::vector<const ObservedLabel*> all_labels() const;
  // The symbols given by options.
  std::vector<const ObservedSymbol*> option_symbols() const;

  // The file an %INCLUDE line opened, or the paths it tried.
  const ObservedFile* include_at(const std::string& file, uint32_t line) const;
  const ObservedMissing* missing_at(const std::string& file, uint32_t line) const;

  // Lines of a file the run did not process: skipped by a condition or a
  // case, and the lines after the END that ended the run (in its file and
  // in the files that included it), 1-based, first..last.
  struct LineSpan {
    uint32_t first, last;
    bool after_end;
  };
  std::vector<LineSpan> inactive(const std::string& file, uint32_t line_count) const;

 private:
  bool before(const Place& p, const OrderKey& k, bool or_equal) const;

  std::string main_;
  Analysis a_;
  std::vector<std::string> files_;
  std::set<std::string> file_set_;
  std::map<std::string, OrderKey> chain_;  // a file's key prefix, from its first opening
  std::map<std::string, std::vector<size_t>> macros_by_name_, symbols_by_name_, labels_by_name_;
};

}  // namespace mxp::lsp
