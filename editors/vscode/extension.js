// Starts mxp-lsp for mxp documents. The grammar works without it; the
// client library comes from this folder's package-lock.json
// (npm ci --omit=dev in this folder installs it).
'use strict';
const vscode = require('vscode');

let client;

function settings(config) {
  return {
    options: config.get('options', []),
    include: config.get('include', []),
    sources: config.get('sources', []),
  };
}

function activate(context) {
  const config = vscode.workspace.getConfiguration('mxp');
  const command = config.get('server.path', 'mxp-lsp');
  if (!command) return undefined;
  let lsp;
  try {
    lsp = require('vscode-languageclient/node');
  } catch (e) {
    vscode.window.showWarningMessage(
      `mxp: the language client is not installed; run "npm ci --omit=dev" in ${context.extensionPath}`);
    return undefined;
  }
  const serverOptions = { command, args: [] };
  const clientOptions = {
    documentSelector: [{ scheme: 'file', language: 'mxp' }],
    initializationOptions: settings(config),
    synchronize: {
      configurationSection: 'mxp',
      fileEvents: vscode.workspace.createFileSystemWatcher('**/mxp-lsp.json'),
    },
  };
  client = new lsp.LanguageClient('mxp', 'mxp language server', serverOptions, clientOptions);
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  const stopping = client ? client.stop() : undefined;
  client = undefined;
  return stopping;
}

module.exports = { activate, deactivate };
