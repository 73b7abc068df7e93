// The language server without its transport: it takes the bodies of
// JSON-RPC messages and returns the bodies to send back, so that tests and
// the fuzz target drive it without pipes.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/features.h"
#include "lsp/workspace.h"

namespace mxp::lsp {

using nlohmann::json;

// What the server asks of the process it runs in.
struct ServerHost {
  // Makes dir the current directory, where runs take relative names from.
  std::function<void(const std::string& dir)> change_directory;
  // The INCLUDE variable of the server's environment.
  std::optional<std::string> include_env;
};

class Server {
 public:
  explicit Server(ServerHost host = {});

  // Handles messages that arrived together: a $/cancelRequest among them
  // cancels a request before it, changes are run once before the first
  // request that needs them and at the end, and their diagnostics go out
  // once.
  std::vector<std::string> handle_batch(const std::vector<std::string>& bodies);
  std::vector<std::string> handle(std::string_view body) { return handle_batch({std::string(body)}); }
  // A frame the transport could not read.
  std::vector<std::string> bad_frame(const std::string& why);

  bool exited() const { return exited_; }
  // 0 after shutdown then exit, 1 after an exit without shutdown.
  int exit_code() const { return shutdown_ ? 0 : 1; }

 private:
  // What was last sent for each URI, to send only what changed.
  using Sent = std::map<std::string, json>;

  void dispatch(const json& message, const std::set<std::string>& cancelled);
  void request(const json& id, const std::string& method, const json& params);
  void notification(const std::string& method, const json& params);
  void reply(const json& id, json result);
  void reply_text(const json& id, const std::string& result);
  void error(const json& id, ErrorCode code, const std::string& message);
  void send(const json& message);
  // Runs what changed and publishes what differs from what was published.
  void publish();
  // Sends a notification for each URI whose value differs from what was
  // sent (nothing sent counts as empty), or that `always` names.
  void send_changed(const char* method, Sent now, Sent& sent, const std::set<std::string>& always,
                    const std::function<json(const std::string& uri, json value)>& params);

  json initialize(const json& params);
  void initialized();
  void did_open(const json& params);
  void did_change(const json& params);
  void did_close(const json& params);
  void did_save(const json& params);
  void did_change_configuration(const json& params);
  void did_change_watched_files(const json& params);
  void read_project_file();
  void log(const std::string& text, MessageType type = MessageType::INFO);

  ServerHost host_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  ClientCaps caps_;
  Workspace ws_;
  Settings client_settings_, project_settings_;
  bool pending_publish_ = false;
  std::set<std::string> touched_;  // documents opened or changed: published even when the same
  Sent published_;                 // the diagnostics last sent
  Sent published_inactive_;        // the inactive regions last sent
  std::vector<std::string> out_;
};

}  // namespace mxp::lsp
