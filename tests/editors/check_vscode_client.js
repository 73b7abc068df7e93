// Loads the VS Code extension's client with stubs of the vscode module and
// of vscode-languageclient, activates it and checks what it hands the
// client: the server's command from the settings (mxp-lsp by default), the
// mxp documents; the settings the user set, and no others, as
// initialization options, in didChangeConfiguration and in the answer to
// workspace/configuration; the project file and the sources watched; and
// that deactivation stops the client.
// Usage: node check_vscode_client.js EXTENSION_DIR
'use strict';
const Module = require('module');
const path = require('path');

const dir = process.argv[2];
const manifest = require(path.resolve(dir, 'package.json'));
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const json = (v) => JSON.stringify(v);

// What the client was given and did, per activation.
let made;
let stopped;
let watched;
let sent;

// Settings as VS Code keeps them: the manifest's defaults under the user's
// (global) and the workspace's values. get() gives the value in force,
// inspect() each layer.
function stubConfiguration(section, layers) {
  const full = (key) => `${section}.${key}`;
  const defaults = manifest.contributes.configuration.properties;
  const inspect = (key) => ({
    key: full(key),
    defaultValue: defaults[full(key)] ? defaults[full(key)].default : undefined,
    globalValue: (layers.global || {})[full(key)],
    workspaceValue: (layers.workspace || {})[full(key)],
  });
  return {
    inspect,
    get: (key, fallback) => {
      const i = inspect(key);
      for (const v of [i.workspaceValue, i.globalValue, i.defaultValue]) if (v !== undefined) return v;
      return fallback;
    },
  };
}

function stubVscode(layers) {
  return {
    workspace: {
      getConfiguration: (section) => stubConfiguration(section, layers),
      createFileSystemWatcher: (glob) => { watched.push(glob); return { glob, dispose() {} }; },
    },
    window: { showWarningMessage: (m) => failures.push(`warning shown: ${m}`) },
  };
}

const languageClient = {
  LanguageClient: class {
    constructor(id, name, serverOptions, clientOptions) {
      made = { id, name, serverOptions, clientOptions };
    }
    start() { return Promise.resolve(); }
    stop() { stopped += 1; return Promise.resolve(); }
    sendNotification(method, params) { sent.push({ method, params }); return Promise.resolve(); }
  },
};

async function activate(layers) {
  made = null;
  stopped = 0;
  watched = [];
  sent = [];
  const stubs = { vscode: stubVscode(layers), 'vscode-languageclient/node': languageClient };
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    return request in stubs ? request : resolve.call(this, request, ...rest);
  };
  for (const [name, exports] of Object.entries(stubs)) {
    require.cache[name] = { id: name, filename: name, loaded: true, exports };
  }
  const file = path.resolve(dir, 'extension.js');
  delete require.cache[file];
  const extension = require(file);
  const context = { subscriptions: [], extensionPath: dir };
  await extension.activate(context);
  return { extension, context };
}

// The settings set in the user's or the workspace's layer, and what the
// server must be sent: the keys set, each with the value in force.
const SETTINGS_CASES = [
  ['nothing set', {}, {}],
  ['options and include set',
    { global: { 'mxp.options': ['TARGET=NASM'], 'mxp.include': ['inc'] } },
    { options: ['TARGET=NASM'], include: ['inc'] }],
  ['an empty include set on purpose', { workspace: { 'mxp.include': [] } }, { include: [] }],
  ['include as one string', { global: { 'mxp.include': 'inc;lib' } }, { include: 'inc;lib' }],
  ['the workspace over the user',
    { global: { 'mxp.sources': ['a.asm'] }, workspace: { 'mxp.sources': ['b.asm'] } },
    { sources: ['b.asm'] }],
  ['skipped-line hints off', { global: { 'mxp.skippedHints': false } }, { skippedHints: false }],
  ['a client-only setting', { global: { 'mxp.server.path': 'mxp-lsp' } }, {}],
];

async function checkSettings() {
  for (const [name, layers, want] of SETTINGS_CASES) {
    const { extension } = await activate(layers);
    if (!made) { failures.push(`${name}: no language client made`); continue; }
    const options = made.clientOptions;
    check(json(options.initializationOptions) === json(want),
          `${name}: initialization options ${json(options.initializationOptions)}, expected ${json(want)}`);

    const workspace = (options.middleware || {}).workspace || {};
    check(options.synchronize.configurationSection === 'mxp', `${name}: configuration section`);
    if (!workspace.didChangeConfiguration) {
      failures.push(`${name}: didChangeConfiguration is the library's own, which sends defaults`);
    } else {
      await workspace.didChangeConfiguration(['mxp'], () => failures.push(`${name}: the library's sent`));
      const expected = json([{ method: 'workspace/didChangeConfiguration', params: { settings: { mxp: want } } }]);
      check(json(sent) === expected, `${name}: didChangeConfiguration sent ${json(sent)}, expected ${expected}`);
    }

    if (!workspace.configuration) {
      failures.push(`${name}: workspace/configuration is the library's own answer`);
    } else {
      const items = [{ section: 'mxp' }, { section: 'editor' }, { section: 'mxp.include' },
        { section: 'mxp.server.path' }];
      const libraryAnswers = ['lib0', 'lib1', 'lib2', 'lib3'];
      const answers = await workspace.configuration({ items }, {}, async () => libraryAnswers);
      const expected = json([want, 'lib1', 'include' in want ? want.include : null, 'lib3']);
      check(json(answers) === expected, `${name}: workspace/configuration ${json(answers)}, expected ${expected}`);
    }
    await extension.deactivate();
    check(stopped === 1, `${name}: stopped ${stopped} times`);
  }
}

// files.associations given to mxp, and the globs watched: the project file,
// the language's and the sources' extensions, and each association not
// already among them.
const WATCH_CASES = [
  ['no associations', {}, ['**/mxp-lsp.json', '**/*.{mxp,asm,inc,mac}']],
  ['associations',
    { '*.asm': 'mxp', '*.s': 'mxp', 'src/**/*.x': 'mxp', '*.c': 'c' },
    ['**/mxp-lsp.json', '**/*.{mxp,asm,inc,mac}', '**/*.s', 'src/**/*.x']],
];

async function checkWatchers() {
  for (const [name, associations, want] of WATCH_CASES) {
    const { extension, context } = await activate({ global: { 'files.associations': associations } });
    if (!made) { failures.push(`${name}: no language client made`); continue; }
    check(json(watched) === json(want), `${name}: watched ${json(watched)}, expected ${json(want)}`);
    const events = [].concat(made.clientOptions.synchronize.fileEvents || []);
    check(json(events.map((w) => w.glob)) === json(want), `${name}: fileEvents ${json(events)}`);
    check(events.every((w) => context.subscriptions.includes(w)), `${name}: a watcher is never disposed`);
    await extension.deactivate();
  }
}

(async () => {
  await activate({});
  check(made, 'no language client made');
  if (made) {
    check(made.serverOptions.command === 'mxp-lsp', `command ${made.serverOptions.command}`);
    const selector = json(made.clientOptions.documentSelector);
    check(selector === '[{"scheme":"file","language":"mxp"}]', `documents ${selector}`);
  }
  await activate({ global: { 'mxp.server.path': '/opt/mxp/bin/mxp-lsp' } });
  check(made && made.serverOptions.command === '/opt/mxp/bin/mxp-lsp', 'server.path not taken');
  await activate({ global: { 'mxp.server.path': '' } });
  check(made === null, 'a client made with an empty server.path');

  await checkSettings();
  await checkWatchers();

  for (const f of failures) console.log(`client: ${f}`);
  console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
  process.exit(failures.length ? 1 : 0);
})();
