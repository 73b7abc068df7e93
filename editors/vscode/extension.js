// Starts mxp-lsp for mxp documents. The grammar works without it; the
// client library comes from this folder's package-lock.json
// (npm ci --omit=dev in this folder installs it).
'use strict';
const vscode = require('vscode');
const manifest = require('./package.json');

// The settings of the section "mxp" that the server reads, by its names.
const SERVER_SETTINGS = ['options', 'include', 'sources', 'skippedHints'];

// Where a value the user set shows in config.inspect; a key with none of
// these is at its default.
const SET_VALUES = [
  'globalValue', 'workspaceValue', 'workspaceFolderValue',
  'globalLanguageValue', 'workspaceLanguageValue', 'workspaceFolderLanguageValue',
];

// Besides the language's own extensions, the files a run reads: assembly
// sources and include files, which other languages may claim in VS Code.
const SOURCE_EXTENSIONS = ['asm', 'inc', 'mac'];

const PROJECT_FILE_GLOB = '**/mxp-lsp.json';

let client;

// Only what the user set: a key left out lets the server take the project
// file's value, which a default (an empty list) would replace.
function serverSettings() {
  const config = vscode.workspace.getConfiguration('mxp');
  const out = {};
  for (const key of SERVER_SETTINGS) {
    const inspected = config.inspect(key);
    if (inspected && SET_VALUES.some((where) => inspected[where] !== undefined)) {
      out[key] = config.get(key);
    }
  }
  return out;
}

// The answer to workspace/configuration for "mxp" or "mxp.KEY"; undefined
// for a section that is not the server's.
function configurationAnswer(section) {
  if (section === 'mxp') return serverSettings();
  const key = typeof section === 'string' && section.startsWith('mxp.') ? section.slice(4) : '';
  if (!SERVER_SETTINGS.includes(key)) return undefined;
  const set = serverSettings();
  return key in set ? set[key] : null;
}

// The sources' glob from the language's extensions and SOURCE_EXTENSIONS,
// and the patterns that files.associations gives the language.
function sourceGlobs() {
  const language = manifest.contributes.languages.find((l) => l.id === 'mxp');
  const extensions = (language.extensions || []).map((e) => e.replace(/^\./, ''));
  const watched = [...new Set([...extensions, ...SOURCE_EXTENSIONS])];
  const globs = [`**/*.{${watched.join(',')}}`];
  const associations = vscode.workspace.getConfiguration('files').get('associations') || {};
  for (const [pattern, id] of Object.entries(associations)) {
    const extension = /^\*\.([^*?{}[\]/]+)$/.exec(pattern);
    if (id !== 'mxp' || (extension && watched.includes(extension[1]))) continue;
    const glob = pattern.includes('/') ? pattern : `**/${pattern}`;
    if (!globs.includes(glob)) globs.push(glob);
  }
  return globs;
}

function activate(context) {
  const command = vscode.workspace.getConfiguration('mxp').get('server.path', 'mxp-lsp');
  if (!command) return undefined;
  let lsp;
  try {
    lsp = require('vscode-languageclient/node');
  } catch (e) {
    vscode.window.showWarningMessage(
      `mxp: the language client is not installed; run "npm ci --omit=dev" in ${context.extensionPath}`);
    return undefined;
  }
  const watchers = [PROJECT_FILE_GLOB, ...sourceGlobs()].map((glob) => {
    const watcher = vscode.workspace.createFileSystemWatcher(glob);
    context.subscriptions.push(watcher);
    return watcher;
  });
  const serverOptions = { command, args: [] };
  const clientOptions = {
    documentSelector: [{ scheme: 'file', language: 'mxp' }],
    initializationOptions: serverSettings(),
    synchronize: { configurationSection: 'mxp', fileEvents: watchers },
    middleware: {
      workspace: {
        // The library's own notification would carry every key's default.
        didChangeConfiguration: async () => client && client.sendNotification(
          'workspace/didChangeConfiguration', { settings: { mxp: serverSettings() } }),
        configuration: async (params, token, next) => {
          const answers = await next(params, token);
          if (!Array.isArray(answers)) return answers;
          return params.items.map((item, i) => {
            const own = configurationAnswer(item.section);
            return own === undefined ? answers[i] : own;
          });
        },
      },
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
