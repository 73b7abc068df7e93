// The open documents, the settings, and the runs of mxp over them.
//
// Every open document is read by some run: a main source named in the
// settings, a source in the workspace that includes it (found when it is
// opened), or the document itself run as a main source when no run reads
// it. A document run on its own is dropped as soon as another run reads it
// (an include file opened before the source that includes it). A change
// reruns the runs that read the changed file, or that missed an include
// file (the change may have made it).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lsp/run_model.h"
#include "lsp/settings.h"
#include "lsp/text_document.h"

namespace mxp::lsp {

// Bounds on one run: a source that loops or expands without end stops at
// them with a fatal error, as a build would under these bounds.
constexpr uint64_t RUN_MAX_LINES = 2'000'000;
constexpr uint64_t RUN_MAX_OUTPUT = uint64_t{64} << 20;
// Files not open are read from disk up to this size for their lines.
constexpr uint64_t DISK_TEXT_MAX = uint64_t{32} << 20;

// Whether a main source's run read a file: its last run's files; a main
// not run yet reads itself.
using ReadsFile = std::function<bool(const std::string& main, const std::string& file)>;

// The main sources to run, in the order their runs answer for a file: the
// configured ones, then the open documents (in path order) that no other
// main still wanted reads. Deciding in that order, a document read only by
// documents left out already keeps its run: of documents that include one
// another, one is run.
std::vector<std::string> wanted_mains(const std::vector<std::string>& configured, const std::vector<std::string>& open,
                                      const ReadsFile& reads);

struct OpenDocument {
  std::string uri;
  int64_t version = 0;
  TextDocument doc;
};

class Workspace {
 public:
  // The directory runs work in: relative names in %INCLUDE, the INCLUDE
  // value and the settings' sources are taken from it.
  void set_root(std::string root) { root_ = std::move(root); }
  const std::string& root() const { return root_; }
  // The settings of the client and of the project file.
  void set_settings(Settings client, Settings project);
  const Settings& settings() const { return settings_; }
  // The project file's own settings (before the client's are merged in).
  const Settings& project_settings() const { return project_; }
  void set_include_env(std::optional<std::string> value) { include_env_ = std::move(value); }

  void open(const std::string& path, std::string uri, int64_t version, std::string text);
  void close(const std::string& path);
  OpenDocument* document(const std::string& path);
  const std::map<std::string, OpenDocument>& documents() const { return open_; }
  // A file's text changed on disk or in the editor.
  void changed(const std::string& path);
  // Everything may have changed (the settings, files on disk).
  void rerun_all();

  // Brings the runs up to date; the number of runs it made.
  size_t refresh();
  const std::vector<std::unique_ptr<RunModel>>& runs() const { return runs_; }
  // The run that answers for a file: the first that read it.
  const RunModel* run_for(const std::string& path) const;

  // The text of a file: the open document, else the file on disk (kept
  // until the next refresh); nullptr when it cannot be read.
  const TextDocument* text_of(const std::string& path);
  // The URI the client knows a file by.
  std::string uri_of(const std::string& path) const;

 private:
  std::unique_ptr<RunModel> run(const std::string& main) const;
  std::vector<std::string> configured_mains() const;
  bool is_dirty(const std::string& main) const { return all_dirty_ || dirty_.count(main); }

  std::string root_;
  Settings settings_, project_;
  std::optional<std::string> include_env_;
  std::map<std::string, OpenDocument> open_;
  std::vector<std::unique_ptr<RunModel>> runs_;
  std::set<std::string> dirty_;  // mains to run again
  bool all_dirty_ = true;
  std::map<std::string, std::unique_ptr<TextDocument>> disk_;
  std::map<std::string, std::optional<std::string>> includers_;  // of the open documents, found at their opening
};

}  // namespace mxp::lsp
