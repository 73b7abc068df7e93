#include "lsp/workspace.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "lsp/includer.h"
#include "lsp/uri.h"

namespace mxp::lsp {

void Workspace::set_settings(Settings client, Settings project) {
  Settings merged = merge_settings(project, client);
  // skippedHints changes what is published, not the runs.
  bool same_runs =
      merged.options == settings_.options && merged.include == settings_.include && merged.sources == settings_.sources;
  settings_ = std::move(merged);
  project_ = std::move(project);
  if (!same_runs) rerun_all();
}

void Workspace::open(const std::string& path, std::string uri, int64_t version, std::string text) {
  open_[path] = OpenDocument{std::move(uri), version, TextDocument(std::move(text))};
  if (!includers_.count(path)) includers_[path] = find_includer(root_, path);
  changed(path);
}

void Workspace::close(const std::string& path) {
  includers_.erase(path);
  if (open_.erase(path)) changed(path);
}

OpenDocument* Workspace::document(const std::string& path) {
  auto it = open_.find(path);
  return it == open_.end() ? nullptr : &it->second;
}

void Workspace::changed(const std::string& path) {
  disk_.erase(path);
  for (const auto& r : runs_)
    if (r->reads(path) || r->has_missing_includes()) dirty_.insert(r->main());
  // A document no run reads gets a run of its own at the refresh.
}

void Workspace::rerun_all() {
  all_dirty_ = true;
  disk_.clear();
}

std::vector<std::string> wanted_mains(const std::vector<std::string>& configured, const std::vector<std::string>& open,
                                      const ReadsFile& reads) {
  std::vector<std::string> candidates;
  auto add = [&](const std::string& path) {
    if (std::find(candidates.begin(), candidates.end(), path) == candidates.end()) candidates.push_back(path);
  };
  for (const std::string& path : configured) add(path);
  size_t kept = candidates.size();  // the configured ones are kept whoever reads them
  for (const std::string& path : open) add(path);
  std::vector<bool> left_out(candidates.size());
  for (size_t i = kept; i < candidates.size(); ++i)
    for (size_t j = 0; j < candidates.size() && !left_out[i]; ++j)
      left_out[i] = j != i && !left_out[j] && reads(candidates[j], candidates[i]);
  std::vector<std::string> out;
  for (size_t i = 0; i < candidates.size(); ++i)
    if (!left_out[i]) out.push_back(candidates[i]);
  return out;
}

std::vector<std::string> Workspace::configured_mains() const {
  std::vector<std::string> out;
  for (const std::string& s : settings_.sources) {
    std::string p = normal_path(s, root_);
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

std::unique_ptr<RunModel> Workspace::run(const std::string& main) const {
  AnalysisInput in;
  in.args = {"-q", main};
  std::vector<std::string> words = run_words(settings_.options);
  in.args.insert(in.args.end(), words.begin(), words.end());
  in.include_env = settings_.include ? settings_.include : include_env_;
  for (const auto& [path, d] : open_) in.documents[path] = d.doc.text();
  in.limits.max_lines = RUN_MAX_LINES;
  in.limits.max_output = RUN_MAX_OUTPUT;
  return std::make_unique<RunModel>(main, analyze(in));
}

size_t Workspace::refresh() {
  std::vector<std::string> configured = configured_mains();
  // The sources that include open documents come before the documents,
  // so that a document they read is not run on its own.
  std::vector<std::string> open;
  std::set<std::pair<std::string, std::string>> found_for;  // includer, document
  for (const auto& [path, found] : includers_) {
    if (!found || !open_.count(path) || open_.count(*found)) continue;
    open.push_back(*found);
    found_for.insert({*found, path});
  }
  for (const auto& [path, d] : open_) open.push_back(path);
  std::map<std::string, std::unique_ptr<RunModel>> runs;
  for (auto& r : runs_) runs[r->main()] = std::move(r);
  runs_.clear();

  size_t made = 0;
  std::set<std::string> fresh;
  auto bring_up_to_date = [&](const std::string& main) {
    std::unique_ptr<RunModel>& r = runs[main];
    if (r && (!is_dirty(main) || fresh.count(main))) return;
    r = run(main);
    fresh.insert(main);
    ++made;
  };
  auto reads = [&](const std::string& main, const std::string& file) {
    auto it = runs.find(main);
    // Not run yet: it reads itself, and the document it was found for.
    return it != runs.end() && it->second ? it->second->reads(file) : main == file || found_for.count({main, file});
  };
  // The configured mains are run whatever the others read: first, so that
  // the documents are placed by what they read.
  for (const std::string& m : configured) bring_up_to_date(m);
  // A run made may read a document that has a run of its own, or no longer
  // read one: place the documents again until no run is made. Each main is
  // run once at most, so this ends.
  std::vector<std::string> mains;
  for (size_t before = made + 1; before != made;) {
    before = made;
    mains = wanted_mains(configured, open, reads);
    for (const std::string& m : mains) bring_up_to_date(m);
  }
  for (const std::string& m : mains) runs_.push_back(std::move(runs[m]));
  dirty_.clear();
  all_dirty_ = false;
  return made;
}

const RunModel* Workspace::run_for(const std::string& path) const {
  for (const auto& r : runs_)
    if (r->reads(path)) return r.get();
  return nullptr;
}

const TextDocument* Workspace::text_of(const std::string& path) {
  if (auto it = open_.find(path); it != open_.end()) return &it->second.doc;
  if (auto it = disk_.find(path); it != disk_.end()) return it->second.get();
  std::unique_ptr<TextDocument> doc;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::string text;
    char buf[65536];
    while (in && text.size() < DISK_TEXT_MAX) {
      in.read(buf, sizeof buf);
      text.append(buf, static_cast<size_t>(in.gcount()));
    }
    doc = std::make_unique<TextDocument>(std::move(text));
  }
  const TextDocument* out = doc.get();
  disk_[path] = std::move(doc);
  return out;
}

std::string Workspace::uri_of(const std::string& path) const {
  if (auto it = open_.find(path); it != open_.end()) return it->second.uri;
  return path_to_uri(path);
}

}  // namespace mxp::lsp
