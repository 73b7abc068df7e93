#include "lsp/server.h"

#include <fstream>
#include <sstream>

#include "lsp/uri.h"

namespace mxp::lsp {

namespace {

constexpr const char* SERVER_NAME = "mxp-lsp";
#ifdef MXP_VERSION
constexpr const char* SERVER_VERSION = MXP_VERSION;
#else
constexpr const char* SERVER_VERSION = "";
#endif
// The project file is read up to this size.
constexpr size_t PROJECT_FILE_MAX = 1 << 20;

std::string id_key(const json& id) { return dump(id); }

bool has_string(const json& list, const char* wanted) {
  if (!list.is_array()) return false;
  for (const json& item : list)
    if (item.is_string() && item.get<std::string>() == wanted) return true;
  return false;
}

bool has_number(const json& list, int wanted) {
  if (!list.is_array()) return false;
  for (const json& item : list)
    if (item.is_number_integer() && item.get<int>() == wanted) return true;
  return false;
}

// The value at a path of keys, or null.
const json& dig(const json& j, std::initializer_list<const char*> keys) {
  static const json null_value;
  const json* at = &j;
  for (const char* k : keys) {
    if (!at->is_object()) return null_value;
    auto it = at->find(k);
    if (it == at->end()) return null_value;
    at = &*it;
  }
  return *at;
}

}  // namespace

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

Server::Server(ServerHost host) : host_(std::move(host)) { ws_.set_include_env(host_.include_env); }

void Server::send(const json& message) { out_.push_back(dump(message)); }

void Server::reply(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::error(const json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::log(const std::string& text, int type) {
  send({{"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", {{"type", type}, {"message", text}}}});
}

std::vector<std::string> Server::bad_frame(const std::string& why) {
  out_.clear();
  error(nullptr, INVALID_REQUEST, why);
  return std::move(out_);
}

std::vector<std::string> Server::handle_batch(const std::vector<std::string>& bodies) {
  out_.clear();
  std::vector<json> messages;
  std::set<std::string> cancelled;
  for (const std::string& body : bodies) {
    json m = json::parse(body, nullptr, false);
    if (m.is_discarded()) {
      error(nullptr, PARSE_ERROR, "the message is no JSON");
      continue;
    }
    if (m.is_object() && m.value("method", json()) == "$/cancelRequest") {
      const json& id = dig(m, {"params", "id"});
      if (!id.is_null()) cancelled.insert(id_key(id));
    }
    messages.push_back(std::move(m));
  }
  for (const json& m : messages) {
    if (exited_) break;
    dispatch(m, cancelled);
  }
  if (!exited_) publish();
  return std::move(out_);
}

void Server::dispatch(const json& m, const std::set<std::string>& cancelled) {
  if (!m.is_object()) {
    error(nullptr, INVALID_REQUEST, "a message is a JSON object");
    return;
  }
  auto method_it = m.find("method");
  auto id_it = m.find("id");
  bool has_id = id_it != m.end() && (id_it->is_number_integer() || id_it->is_string());
  if (id_it != m.end() && !has_id && !id_it->is_null()) {
    error(nullptr, INVALID_REQUEST, "a request's id is a number or a string");
    return;
  }
  json id = has_id ? *id_it : json();
  if (method_it == m.end()) {
    // A response to a request of ours (client/registerCapability): nothing to do.
    if (has_id && (m.contains("result") || m.contains("error"))) return;
    error(id, INVALID_REQUEST, "a message without a method");
    return;
  }
  if (!method_it->is_string()) {
    error(id, INVALID_REQUEST, "the method is no string");
    return;
  }
  const std::string method = method_it->get<std::string>();
  const json params = m.value("params", json());
  try {
    if (!has_id) {
      notification(method, params);
    } else if (cancelled.count(id_key(id))) {
      error(id, REQUEST_CANCELLED, "cancelled");
    } else {
      request(id, method, params);
    }
  } catch (const json::exception& e) {
    if (has_id) error(id, INVALID_PARAMS, std::string("bad params: ") + e.what());
    else log(method + ": bad params: " + e.what(), 1);
  } catch (const std::exception& e) {
    if (has_id) error(id, INTERNAL_ERROR, e.what());
    else log(method + ": " + e.what(), 1);
  }
}

void Server::request(const json& id, const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) return error(id, INVALID_REQUEST, "initialize was sent before");
    return reply(id, initialize(params));
  }
  if (!initialized_) return error(id, SERVER_NOT_INITIALIZED, "the server is not initialized");
  if (shutdown_) return error(id, INVALID_REQUEST, "the server is shut down");
  if (method == "shutdown") {
    publish();  // what the changes before it made
    return reply(id, shutdown(params));
  }

  static const std::map<std::string, json (*)(Context&, const json&)> features = {
      {"textDocument/definition", definition},
      {"textDocument/references", references},
      {"textDocument/documentHighlight", document_highlight},
      {"textDocument/hover", hover},
      {"textDocument/completion", completion},
      {"textDocument/signatureHelp", signature_help},
      {"textDocument/documentSymbol", document_symbols},
      {"workspace/symbol", workspace_symbols},
      {"textDocument/foldingRange", folding_ranges},
  };
  auto it = features.find(method);
  if (it == features.end()) return error(id, METHOD_NOT_FOUND, "unknown method " + method);
  if (!params.is_object()) return error(id, INVALID_PARAMS, "params are no object");
  publish();
  reply(id, with_context(it->second, params));
}

json Server::with_context(json (*feature)(Context&, const json&), const json& params) {
  Context cx{ws_, enc_, caps_};
  return feature(cx, params);
}

void Server::notification(const std::string& method, const json& params) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") did_open(params);
  else if (method == "textDocument/didChange") did_change(params);
  else if (method == "textDocument/didClose") did_close(params);
  else if (method == "textDocument/didSave") did_save(params);
  else if (method == "workspace/didChangeConfiguration") did_change_configuration(params);
  else if (method == "workspace/didChangeWatchedFiles") did_change_watched_files(params);
  // initialized, $/cancelRequest (seen in the batch), $/setTrace and the
  // other $/ notifications need nothing; other unknown notifications are
  // dropped, as the protocol asks.
}

json Server::initialize(const json& params) {
  initialized_ = true;
  const json& caps = params.value("capabilities", json::object());
  if (has_string(dig(caps, {"general", "positionEncodings"}), "utf-8") &&
      !has_string(dig(caps, {"general", "positionEncodings"}), "utf-16"))
    enc_ = Encoding::UTF8;
  caps_.markdown = has_string(dig(caps, {"textDocument", "hover", "contentFormat"}), "markdown");
  caps_.inactive_regions = dig(caps, {"textDocument", "inactiveRegionsCapabilities", "inactiveRegions"}) == true;
  caps_.unnecessary_tag = has_number(dig(caps, {"textDocument", "publishDiagnostics", "tagSupport", "valueSet"}), 1);

  std::optional<std::string> root;
  const json& folders = params.value("workspaceFolders", json());
  if (folders.is_array() && !folders.empty() && folders[0].is_object() && folders[0].value("uri", json()).is_string())
    root = uri_to_path(folders[0]["uri"].get<std::string>());
  if (!root && params.value("rootUri", json()).is_string()) root = uri_to_path(params["rootUri"].get<std::string>());
  if (!root && params.value("rootPath", json()).is_string()) root = params["rootPath"].get<std::string>();
  if (root) {
    ws_.set_root(*root);
    if (host_.change_directory) host_.change_directory(*root);
  }
  std::vector<std::string> problems;
  client_settings_ = settings_from_json(params.value("initializationOptions", json()), problems);
  for (const std::string& p : problems) log("initializationOptions: " + p, 2);
  read_project_file();

  json sync = {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}};
  json capabilities = {
      {"positionEncoding", enc_ == Encoding::UTF8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", sync},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", {"%"}}}},
      {"signatureHelpProvider", {{"triggerCharacters", {" ", ","}}, {"retriggerCharacters", {","}}}},
      {"documentSymbolProvider", true},
      {"workspaceSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"inactiveRegionsProvider", true},
  };
  return {{"capabilities", capabilities}, {"serverInfo", {{"name", SERVER_NAME}, {"version", SERVER_VERSION}}}};
}

json Server::shutdown(const json&) {
  shutdown_ = true;
  return nullptr;
}

void Server::read_project_file() {
  project_settings_ = {};
  if (!ws_.root().empty()) {
    std::string path = normal_path(PROJECT_FILE, ws_.root());
    std::string text;
    if (const OpenDocument* d = ws_.document(path)) {
      text = d->doc.text();
    } else if (std::ifstream in{path, std::ios::binary}) {
      std::ostringstream s;
      s << in.rdbuf();
      text = s.str().substr(0, PROJECT_FILE_MAX);
    }
    if (!text.empty()) {
      json j = json::parse(text, nullptr, false);
      std::vector<std::string> problems;
      if (j.is_discarded()) problems.push_back("not JSON");
      else project_settings_ = settings_from_json(j, problems);
      for (const std::string& p : problems) log(std::string(PROJECT_FILE) + ": " + p, 2);
    }
  }
  ws_.set_settings(client_settings_, project_settings_);
  pending_publish_ = true;
}

void Server::did_open(const json& params) {
  const json& td = params.at("textDocument");
  std::string uri = td.at("uri").get<std::string>();
  auto path = uri_to_path(uri);
  if (!path) return log("not a file: " + uri, 2);
  ws_.open(*path, uri, td.value("version", 0), td.at("text").get<std::string>());
  touched_.insert(uri);
  pending_publish_ = true;
  if (*path == normal_path(PROJECT_FILE, ws_.root())) read_project_file();
}

void Server::did_change(const json& params) {
  const json& td = params.at("textDocument");
  auto path = uri_to_path(td.at("uri").get<std::string>());
  OpenDocument* d = path ? ws_.document(*path) : nullptr;
  if (!d) return log("change of a document that is not open: " + td.at("uri").get<std::string>(), 2);
  for (const json& change : params.at("contentChanges")) {
    std::optional<Range> range;
    if (change.contains("range")) {
      const json& r = change["range"];
      range = Range{{r.at("start").at("line").get<uint32_t>(), r.at("start").at("character").get<uint32_t>()},
                    {r.at("end").at("line").get<uint32_t>(), r.at("end").at("character").get<uint32_t>()}};
    }
    if (!d->doc.apply(range, change.at("text").get<std::string>(), enc_))
      log("a change outside the document was dropped: " + d->uri, 2);
  }
  d->version = td.value("version", d->version);
  ws_.changed(*path);
  touched_.insert(d->uri);
  pending_publish_ = true;
}

void Server::did_close(const json& params) {
  auto path = uri_to_path(params.at("textDocument").at("uri").get<std::string>());
  if (!path) return;
  ws_.close(*path);
  pending_publish_ = true;
}

void Server::did_save(const json& params) {
  auto path = uri_to_path(params.at("textDocument").at("uri").get<std::string>());
  if (path && *path == normal_path(PROJECT_FILE, ws_.root())) read_project_file();
}

void Server::did_change_configuration(const json& params) {
  json settings = params.value("settings", json());
  if (settings.is_object() && settings.contains("mxp")) settings = settings["mxp"];
  std::vector<std::string> problems;
  client_settings_ = settings_from_json(settings, problems);
  for (const std::string& p : problems) log("settings: " + p, 2);
  ws_.set_settings(client_settings_, project_settings_);
  pending_publish_ = true;
}

void Server::did_change_watched_files(const json&) {
  read_project_file();
  ws_.rerun_all();
  pending_publish_ = true;
}

void Server::publish() {
  if (!pending_publish_) return;
  pending_publish_ = false;
  ws_.refresh();
  Context cx{ws_, enc_, caps_};
  std::set<std::string> files;
  for (const auto& r : ws_.runs())
    for (const std::string& f : r->files()) files.insert(f);
  for (const auto& [path, d] : ws_.documents()) files.insert(path);

  std::map<std::string, json> now;
  for (const std::string& f : files) now[ws_.uri_of(f)] = file_diagnostics(cx, f);
  // Files no run reads any more lose their diagnostics.
  for (const auto& [uri, old] : published_)
    if (!now.count(uri)) now[uri] = json::array();
  for (auto& [uri, diagnostics] : now) {
    auto old = published_.find(uri);
    bool same = old != published_.end() ? old->second == diagnostics : diagnostics.empty();
    if (same && !touched_.count(uri)) continue;
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", diagnostics}}}});
  }
  touched_.clear();
  published_.clear();
  for (auto& [uri, diagnostics] : now)
    if (!diagnostics.empty()) published_[uri] = std::move(diagnostics);

  if (caps_.inactive_regions) {
    std::map<std::string, json> regions;
    for (const auto& [path, d] : ws_.documents()) regions[d.uri] = inactive_ranges(cx, path);
    for (auto& [uri, r] : regions) {
      auto old = published_inactive_.find(uri);
      if (old != published_inactive_.end() ? old->second == r : r.empty()) continue;
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/inactiveRegions"},
            {"params", {{"textDocument", {{"uri", uri}}}, {"regions", r}}}});
    }
    published_inactive_ = std::move(regions);
  }
}

}  // namespace mxp::lsp
