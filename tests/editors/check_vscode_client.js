// Loads the VS Code extension's client with stubs of the vscode module and
// of vscode-languageclient, activates it and checks what it hands the
// client: the server's command from the settings (mxp-lsp by default), the
// mxp documents, the settings as initialization options, the project file
// watched; and that deactivation stops the client.
// Usage: node check_vscode_client.js EXTENSION_DIR
'use strict';
const Module = require('module');
const path = require('path');

const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

let made = null;
let stopped = 0;
const watched = [];
function stubVscode(values) {
  return {
    workspace: {
      getConfiguration: (section) => ({
        get: (key, fallback) => (`${section}.${key}` in values ? values[`${section}.${key}`] : fallback),
      }),
      createFileSystemWatcher: (glob) => { watched.push(glob); return { glob }; },
    },
    window: { showWarningMessage: (m) => failures.push(`warning shown: ${m}`) },
  };
}
const languageClient = {
  TransportKind: { stdio: 0 },
  LanguageClient: class {
    constructor(id, name, serverOptions, clientOptions) {
      made = { id, name, serverOptions, clientOptions };
    }
    start() { return Promise.resolve(); }
    stop() { stopped += 1; return Promise.resolve(); }
  },
};

function load(values) {
  const stubs = { vscode: stubVscode(values), 'vscode-languageclient/node': languageClient };
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    return request in stubs ? request : resolve.call(this, request, ...rest);
  };
  for (const [name, exports] of Object.entries(stubs)) {
    require.cache[name] = { id: name, filename: name, loaded: true, exports };
  }
  const file = path.resolve(process.argv[2], 'extension.js');
  delete require.cache[file];
  return require(file);
}

(async () => {
  const extension = load({ 'mxp.options': ['TARGET=NASM'], 'mxp.include': ['inc'] });
  const context = { subscriptions: [], extensionPath: process.argv[2] };
  await extension.activate(context);
  check(made, 'no language client made');
  if (made) {
    check(made.serverOptions.command === 'mxp-lsp', `command ${made.serverOptions.command}`);
    const selector = JSON.stringify(made.clientOptions.documentSelector);
    check(selector === '[{"scheme":"file","language":"mxp"}]', `documents ${selector}`);
    const init = JSON.stringify(made.clientOptions.initializationOptions);
    check(init === '{"options":["TARGET=NASM"],"include":["inc"],"sources":[]}', `initialization options ${init}`);
    check(made.clientOptions.synchronize.configurationSection === 'mxp', 'configuration section');
    check(JSON.stringify(watched) === '["**/mxp-lsp.json"]', `watched ${JSON.stringify(watched)}`);
  }
  await extension.deactivate();
  check(stopped === 1, `stopped ${stopped} times`);

  made = null;
  const other = load({ 'mxp.server.path': '/opt/mxp/bin/mxp-lsp' });
  await other.activate({ subscriptions: [], extensionPath: process.argv[2] });
  check(made && made.serverOptions.command === '/opt/mxp/bin/mxp-lsp', 'server.path not taken');

  for (const f of failures) console.log(`client: ${f}`);
  console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
  process.exit(failures.length ? 1 : 0);
})();
