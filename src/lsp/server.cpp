/*
 * Turns batches of JSON-RPC message bodies into the bodies to send back. handle_batch parses the
 * whole batch, then passes each message to dispatch, which sorts it into a request or a
 * notification. Handlers of changes update the workspace and set pending_publish_; publish then
 * refreshes the runs and sends the diagnostics and regions that differ from those last sent.
 * Feature requests publish first, so they answer from the changed text. What goes out is collected
 * in out_, in order, and handed over at the end of the batch.
 */
#include "lsp/server.h"

#include <fstream>
#include <sstream>

#include "lsp/convert.h"
#include "lsp/protocol.h"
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
// The files watched for changes on disk, where the client registers
// watchers: the sources (of any case: MS-DOS names) and the project file.
constexpr const char* WATCHED_FILES[] = {"**/*.{asm,inc,mac,mxp,ASM,INC,MAC,MXP}", "**/mxp-lsp.json"};
constexpr const char* WATCH_REGISTRATION = "mxp-lsp/watched-files";

// The dump keeps the types apart: the number 7 gives 7 and the string "7" keeps its quotes, so
// cancelling one leaves the other alone.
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
  // Static, since the caller gets a reference to it. Any other result refers into j, which must
  // outlive it.
  static const json null_value;
  const json* at = &j;
  // A missing key or a value that is no object ends the walk with null instead of an exception, so
  // a client may leave out any level.
  for (const char* k : keys) {
    if (!at->is_object()) return null_value;
    auto it = at->find(k);
    if (it == at->end()) return null_value;
    at = &*it;
  }
  return *at;
}

// A document's version; one that is no integer leaves it as it was.
int64_t version_of(const json& td, int64_t old) {
  auto it = td.find("version");
  return it != td.end() && it->is_number_integer() ? it->get<int64_t>() : old;
}

}  // namespace

Server::Server(ServerHost host) : host_(std::move(host)) { ws_.set_include_env(host_.include_env); }

void Server::send(const json& message) { out_.push_back(dump(message)); }

void Server::reply(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// The result is JSON text already and is spliced in without being parsed; nothing here checks it,
// so a handler has to return one complete JSON value.
void Server::reply_text(const json& id, const std::string& result) {
  out_.push_back(R"({"jsonrpc":"2.0","id":)" + dump(id) + R"(,"result":)" + result + "}");
}

void Server::error(const json& id, ErrorCode code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", number(code)}, {"message", message}}}});
}

void Server::log(const std::string& text, MessageType type) {
  send({{"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", {{"type", number(type)}, {"message", text}}}});
}

std::vector<std::string> Server::bad_frame(const std::string& why) {
  out_.clear();
  error(nullptr, ErrorCode::INVALID_REQUEST, why);
  return std::move(out_);
}

// Takes two passes, since a cancel can stand after its request: with request 7 and then a
// $/cancelRequest for 7, the first pass puts 7 into cancelled and the second answers the request
// with REQUEST_CANCELLED. Bodies that are no JSON are answered in the first pass, ahead of the
// replies.
std::vector<std::string> Server::handle_batch(const std::vector<std::string>& bodies) {
  out_.clear();
  std::vector<json> messages;
  std::set<std::string> cancelled;
  for (const std::string& body : bodies) {
    json m = json::parse(body, nullptr, false);
    if (m.is_discarded()) {
      error(nullptr, ErrorCode::PARSE_ERROR, "the message is no JSON");
      continue;
    }
    // The object test comes first because value() throws on other types, and this pass runs
    // outside the try block of dispatch.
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

// Sorts a message by its id: an integer or a string makes a request, none or null a notification.
// Any other id, such as 1.5 or an object, is refused with an error whose own id is null.
void Server::dispatch(const json& m, const std::set<std::string>& cancelled) {
  if (!m.is_object()) {
    error(nullptr, ErrorCode::INVALID_REQUEST, "a message is a JSON object");
    return;
  }
  auto method_it = m.find("method");
  auto id_it = m.find("id");
  bool has_id = id_it != m.end() && (id_it->is_number_integer() || id_it->is_string());
  if (id_it != m.end() && !has_id && !id_it->is_null()) {
    error(nullptr, ErrorCode::INVALID_REQUEST, "a request's id is a number or a string");
    return;
  }
  json id = has_id ? *id_it : json();
  if (method_it == m.end()) {
    // A response to a request of ours (client/registerCapability): nothing to do.
    if (has_id && (m.contains("result") || m.contains("error"))) return;
    error(id, ErrorCode::INVALID_REQUEST, "a message without a method");
    return;
  }
  if (!method_it->is_string()) {
    error(id, ErrorCode::INVALID_REQUEST, "the method is no string");
    return;
  }
  const std::string method = method_it->get<std::string>();
  const json params = m.value("params", json());
  // Handlers read params with at() and get(), which throw on a missing key or a wrong type; here
  // that becomes INVALID_PARAMS, or a log line for a notification, which may have no reply.
  // json::exception derives from std::exception, so its clause has to come first.
  try {
    if (!has_id) {
      notification(method, params);
    } else if (cancelled.count(id_key(id))) {
      error(id, ErrorCode::REQUEST_CANCELLED, "cancelled");
    } else {
      request(id, method, params);
    }
  } catch (const json::exception& e) {
    if (has_id) error(id, ErrorCode::INVALID_PARAMS, std::string("bad params: ") + e.what());
    else log(method + ": bad params: " + e.what(), MessageType::ERROR);
  } catch (const std::exception& e) {
    if (has_id) error(id, ErrorCode::INTERNAL_ERROR, e.what());
    else log(method + ": " + e.what(), MessageType::ERROR);
  }
}

void Server::request(const json& id, const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) return error(id, ErrorCode::INVALID_REQUEST, "initialize was sent before");
    return reply(id, initialize(params));
  }
  if (!initialized_) return error(id, ErrorCode::SERVER_NOT_INITIALIZED, "the server is not initialized");
  if (shutdown_) return error(id, ErrorCode::INVALID_REQUEST, "the server is shut down");
  if (method == "shutdown") {
    publish();  // what the changes before it made
    shutdown_ = true;
    return reply(id, nullptr);
  }
  const RequestRow* row = find_request(method);
  if (!row) return error(id, ErrorCode::METHOD_NOT_FOUND, "unknown method " + method);
  if (!params.is_object()) return error(id, ErrorCode::INVALID_PARAMS, "params are no object");
  // Brings the runs up to date before the handler reads them. Diagnostics sent by this stand in
  // out_ ahead of the reply.
  publish();
  Context cx{ws_, caps_};
  reply_text(id, row->handler(cx, params));
}

void Server::notification(const std::string& method, const json& params) {
  // Tested before the state checks below, so that exit also works before initialize and after
  // shutdown.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "initialized") initialized();
  else if (method == "textDocument/didOpen") did_open(params);
  else if (method == "textDocument/didChange") did_change(params);
  else if (method == "textDocument/didClose") did_close(params);
  else if (method == "textDocument/didSave") did_save(params);
  else if (method == "workspace/didChangeConfiguration") did_change_configuration(params);
  else if (method == "workspace/didChangeWatchedFiles") did_change_watched_files(params);
  // $/cancelRequest (seen in the batch), $/setTrace and the
  // other $/ notifications need nothing; other unknown notifications are
  // dropped, as the protocol asks.
}

// The order matters: the root is set before read_project_file, which looks for the file there, and
// client_settings_ is filled before it too, since it hands both sets of settings to the workspace.
json Server::initialize(const json& params) {
  initialized_ = true;
  const json& caps = params.value("capabilities", json::object());
  const json& encodings = dig(caps, {"general", "positionEncodings"});
  // UTF-8 is taken only from a client that does not offer UTF-16: ["utf-8"] selects it, ["utf-16",
  // "utf-8"] leaves caps_.enc at its default.
  if (has_string(encodings, "utf-8") && !has_string(encodings, "utf-16")) caps_.enc = Encoding::UTF8;
  caps_.markdown = has_string(dig(caps, {"textDocument", "hover", "contentFormat"}), "markdown");
  // Compared with true rather than read as a bool, since a missing path gives null, which is
  // merely unequal to true.
  caps_.inactive_regions = dig(caps, {"textDocument", "inactiveRegionsCapabilities", "inactiveRegions"}) == true;
  caps_.unnecessary_tag = has_number(dig(caps, {"textDocument", "publishDiagnostics", "tagSupport", "valueSet"}),
                                     number(DiagnosticTag::UNNECESSARY));
  caps_.related_information = dig(caps, {"textDocument", "publishDiagnostics", "relatedInformation"}) == true;
  caps_.watch_files = dig(caps, {"workspace", "didChangeWatchedFiles", "dynamicRegistration"}) == true;

  // The first workspace folder is tried first, then rootUri, then the plain path in rootPath. A
  // URI that uri_to_path cannot turn into a path leaves root empty, and the next one is tried.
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
  for (const std::string& p : problems) log("initializationOptions: " + p, MessageType::WARNING);
  read_project_file();

  json capabilities = {
      {"positionEncoding", caps_.enc == Encoding::UTF8 ? "utf-8" : "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", number(SyncKind::INCREMENTAL)}, {"save", {{"includeText", false}}}}},
      {"inactiveRegionsProvider", true},
  };
  for (const RequestRow& row : request_table()) capabilities[std::string(row.capability)] = json::parse(row.options);
  return {{"capabilities", capabilities}, {"serverInfo", {{"name", SERVER_NAME}, {"version", SERVER_VERSION}}}};
}

void Server::initialized() {
  if (!caps_.watch_files) return;
  json watchers = json::array();
  for (const char* glob : WATCHED_FILES) watchers.push_back({{"globPattern", glob}});
  json registration = {{"id", WATCH_REGISTRATION},
                       {"method", "workspace/didChangeWatchedFiles"},
                       {"registerOptions", {{"watchers", watchers}}}};
  send({{"jsonrpc", "2.0"},
        {"id", WATCH_REGISTRATION},
        {"method", "client/registerCapability"},
        {"params", {{"registrations", {registration}}}}});
}

// Starts from empty settings, so a project file that is gone, empty or broken takes its earlier
// settings away. On each path the workspace gets both sets and a publish is due. did_change does
// not come here, so typing in the project file does not apply every half-written state.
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
      // The text is cut at 1 << 20 = 1,048,576 bytes; when the cut falls inside the JSON object,
      // the file is told as "not JSON".
      text = s.str().substr(0, PROJECT_FILE_MAX);
    }
    if (!text.empty()) {
      json j = json::parse(text, nullptr, false);
      std::vector<std::string> problems;
      if (j.is_discarded()) problems.push_back("not JSON");
      else project_settings_ = settings_from_json(j, problems);
      for (const std::string& p : problems) log(std::string(PROJECT_FILE) + ": " + p, MessageType::WARNING);
    }
  }
  ws_.set_settings(client_settings_, project_settings_);
  pending_publish_ = true;
}

void Server::did_open(const json& params) {
  const json& td = params.at("textDocument");
  std::string uri = td.at("uri").get<std::string>();
  auto path = uri_to_path(uri);
  if (!path) return log("not a file: " + uri, MessageType::WARNING);
  ws_.open(*path, uri, version_of(td, 0), td.at("text").get<std::string>());
  touched_.insert(uri);
  pending_publish_ = true;
  // Comes after open, so that read_project_file finds the new document and takes its text rather
  // than the disk's.
  if (*path == normal_path(PROJECT_FILE, ws_.root())) read_project_file();
}

void Server::did_change(const json& params) {
  const json& td = params.at("textDocument");
  auto path = uri_to_path(td.at("uri").get<std::string>());
  OpenDocument* d = path ? ws_.document(*path) : nullptr;
  if (!d) return log("change of a document that is not open: " + td.at("uri").get<std::string>(), MessageType::WARNING);
  // The changes apply in turn, each range counted in the text the ones before it left. A dropped
  // change does not stop those after it.
  for (const json& change : params.at("contentChanges")) {
    std::optional<Range> range;
    // Keeps a malformed range apart from a missing one. Both leave range empty, and in the
    // protocol a change without a range replaces the whole text, so without this flag a bad range
    // would pass for a full replacement.
    bool in_range = true;
    if (change.contains("range")) {
      range = range_of(change["range"]);
      in_range = range.has_value();
    }
    if (!in_range || !d->doc.apply(range, change.at("text").get<std::string>(), caps_.enc))
      log("a change outside the document was dropped: " + d->uri, MessageType::WARNING);
  }
  d->version = version_of(td, d->version);
  ws_.changed(*path);
  touched_.insert(d->uri);
  pending_publish_ = true;
}

void Server::did_close(const json& params) {
  auto path = uri_to_path(params.at("textDocument").at("uri").get<std::string>());
  if (!path) return;
  // Diagnostics are not cleared here: the next publish works them out again if a run still reads
  // the file, and otherwise sends an empty list in place of any sent before.
  ws_.close(*path);
  pending_publish_ = true;
}

void Server::did_save(const json& params) {
  auto path = uri_to_path(params.at("textDocument").at("uri").get<std::string>());
  if (path && *path == normal_path(PROJECT_FILE, ws_.root())) read_project_file();
}

void Server::did_change_configuration(const json& params) {
  json settings = params.value("settings", json());
  // Takes the settings bare or under their section: {"mxp": {"include": "inc"}} and {"include":
  // "inc"} mean the same. Assigning a child to its parent works because json's operator= takes its
  // argument by value.
  if (settings.is_object() && settings.contains("mxp")) settings = settings["mxp"];
  std::vector<std::string> problems;
  // Replaces the client's settings as a whole, those from initializationOptions included: a key
  // left out now is unset, and null unsets them all.
  client_settings_ = settings_from_json(settings, problems);
  for (const std::string& p : problems) log("settings: " + p, MessageType::WARNING);
  ws_.set_settings(client_settings_, project_settings_);
  pending_publish_ = true;
}

void Server::did_change_watched_files(const json& params) {
  for (const json& change : params.at("changes")) {
    auto path = uri_to_path(change.at("uri").get<std::string>());
    if (!path) continue;
    if (*path == normal_path(PROJECT_FILE, ws_.root())) {
      read_project_file();
    } else if (!ws_.document(*path)) {
      // An open document stands for the file whatever the disk holds.
      ws_.changed(*path);
    }
  }
  pending_publish_ = true;
}

// The map now must hold every URI whose last value has to be withdrawn, as one found only in sent
// is forgotten without a message. With [x] sent for a, and now holding [] for a and b, a gets a
// message with [], b gets none, and sent ends empty.
void Server::send_changed(const char* method, Sent now, Sent& sent, const std::set<std::string>& always,
                          const std::function<json(const std::string& uri, json value)>& params) {
  for (auto& [uri, value] : now) {
    auto old = sent.find(uri);
    bool same = old != sent.end() ? old->second == value : value.empty();
    if (same && !always.count(uri)) continue;
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params(uri, value)}});
  }
  sent.clear();
  // Empty values are not kept, which lets a missing entry count as empty above and stops closed
  // files from piling up.
  for (auto& [uri, value] : now)
    if (!value.empty()) sent[uri] = std::move(value);
}

// Does nothing unless a handler has set pending_publish_, so it can be called before every
// request; any number of changes in between cost one refresh.
void Server::publish() {
  if (!pending_publish_) return;
  pending_publish_ = false;
  ws_.refresh();
  Context cx{ws_, caps_};
  std::set<std::string> files;
  for (const auto& r : ws_.runs())
    for (const std::string& f : r->files()) files.insert(f);
  for (const auto& [path, d] : ws_.documents()) files.insert(path);

  Sent diagnostics;
  for (const std::string& f : files) {
    json list = json::array();
    const TextDocument* doc = ws_.text_of(f);
    for (const Diagnostic& d : file_diagnostics(cx, f)) list.push_back(diagnostic_json(cx, doc, d));
    diagnostics[ws_.uri_of(f)] = std::move(list);
  }
  // Files no run reads any more lose their diagnostics.
  for (const auto& [uri, old] : published_)
    if (!diagnostics.count(uri)) diagnostics[uri] = json::array();
  send_changed("textDocument/publishDiagnostics", std::move(diagnostics), published_, touched_,
               [](const std::string& uri, json list) {
                 return json{{"uri", uri}, {"diagnostics", std::move(list)}};
               });
  touched_.clear();

  if (caps_.inactive_regions) {
    Sent regions;
    // Only open documents get regions. The set of forced URIs is empty here, so a file with no
    // inactive lines, and none sent before, gets no message.
    for (const auto& [path, d] : ws_.documents()) {
      json list = json::array();
      for (const ByteRange& r : inactive_ranges(cx, path)) list.push_back(range_json(&d.doc, r, caps_.enc));
      regions[d.uri] = std::move(list);
    }
    send_changed("textDocument/inactiveRegions", std::move(regions), published_inactive_, {},
                 [](const std::string& uri, json list) {
                   return json{{"textDocument", {{"uri", uri}}}, {"regions", std::move(list)}};
                 });
  }
}

}  // namespace mxp::lsp
