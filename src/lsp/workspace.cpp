#include "lsp/workspace.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "lsp/uri.h"

namespace mxp::lsp {

void Workspace::set_settings(Settings client, Settings project) {
  Settings merged = merge_settings(project, client);
  if (merged == settings_) return;
  settings_ = std::move(merged);
  rerun_all();
}

void Workspace::open(const std::string& path, std::string uri, int64_t version, std::string text) {
  open_[path] = OpenDocument{std::move(uri), version, TextDocument(std::move(text))};
  changed(path);
}

void Workspace::close(const std::string& path) {
  if (open_.erase(path)) changed(path);
}

OpenDocument* Workspace::document(const std::string& path) {
  auto it = open_.find(path);
  return it == open_.end() ? nullptr : &it->second;
}

void Workspace::changed(const std::string& path) {
  disk_.erase(path);
  for (const auto& r : runs_)
    if (r->reads(path) || r->has_missing_includes()) dirty_.push_back(r->main());
  // A document no run reads gets a run of its own at the refresh.
}

void Workspace::rerun_all() {
  all_dirty_ = true;
  disk_.clear();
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
  return std::make_unique<RunModel>(main, analyze(in), root_);
}

bool Workspace::refresh() {
  std::vector<std::string> mains = configured_mains();
  bool ran = false;
  std::vector<std::unique_ptr<RunModel>> kept;
  // The settings' mains first, then the runs of documents still open.
  auto take = [&](std::unique_ptr<RunModel>& r) {
    if (!r) return;
    bool wanted = std::find(mains.begin(), mains.end(), r->main()) != mains.end() || open_.count(r->main());
    if (!wanted) return;
    bool dirty = all_dirty_ || std::find(dirty_.begin(), dirty_.end(), r->main()) != dirty_.end();
    if (dirty) {
      r = run(r->main());
      ran = true;
    }
    kept.push_back(std::move(r));
  };
  for (const std::string& m : mains) {
    auto it = std::find_if(runs_.begin(), runs_.end(), [&](const auto& r) { return r && r->main() == m; });
    if (it != runs_.end()) {
      take(*it);
    } else {
      kept.push_back(run(m));
      ran = true;
    }
  }
  for (auto& r : runs_) take(r);
  runs_ = std::move(kept);
  dirty_.clear();
  all_dirty_ = false;

  // Every open document read by some run.
  for (const auto& doc : open_) {
    const std::string& path = doc.first;
    bool read = std::any_of(runs_.begin(), runs_.end(), [&](const auto& r) { return r->reads(path); });
    if (!read) {
      runs_.push_back(run(path));
      ran = true;
    }
  }
  // A document's own run goes when another run reads it.
  std::vector<std::unique_ptr<RunModel>> final_runs;
  for (auto& r : runs_) {
    bool configured = std::find(mains.begin(), mains.end(), r->main()) != mains.end();
    bool read_elsewhere = false;
    for (const auto& other : runs_)
      if (other && other != r && other->reads(r->main())) read_elsewhere = true;
    if (!configured && read_elsewhere) {
      r.reset();
      continue;
    }
    final_runs.push_back(std::move(r));
  }
  runs_ = std::move(final_runs);
  return ran;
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
