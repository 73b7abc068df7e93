// Checks the manifest of the VS Code extension: the language and grammar
// wiring, the language configuration, which first lines claim a file that
// no extension claims, the settings handed to the server, and that the
// README's folder name for the extension carries its version.
// Usage: node check_vscode_manifest.js EXTENSION_DIR
'use strict';
const fs = require('fs');
const path = require('path');

const dir = process.argv[2];
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const readJson = (file) => JSON.parse(fs.readFileSync(path.join(dir, file), 'utf8'));

const manifest = readJson('package.json');
const language = (manifest.contributes.languages || []).find((l) => l.id === 'mxp');
const grammar = (manifest.contributes.grammars || []).find((g) => g.language === 'mxp');
check(language, 'no language "mxp"');
check(grammar, 'no grammar for "mxp"');

if (language) {
  // .asm and .inc are shared with other assemblers: opt-in only.
  check(JSON.stringify(language.extensions) === '[".mxp"]',
        `extensions ${JSON.stringify(language.extensions)}, expected [".mxp"]`);

  const config = readJson(language.configuration);
  check(config.comments && config.comments.lineComment === ';', 'line comment is not ";"');
  for (const pair of [['<', '>'], ['(', ')']]) {
    check(config.brackets.some((b) => b[0] === pair[0] && b[1] === pair[1]),
          `brackets lack ${pair.join('')}`);
  }
  new RegExp(config.wordPattern);

  const firstLine = new RegExp(language.firstLine);
  const cases = [
    ['PRINT\t%MACRO\tTEXT', true],
    ['print: %macro', true],
    ['X%MACRO A,B', true],
    ['\t%INCLUDE <macros.inc>', true],
    ['%include macros.inc', true],
    ['; hello.asm -- greets the world', false],
    ['%macro print 1', false],
    ['\tMOV\tAX, %MACRO', false],
    ['PRINT %MACROS', false],
    ['\t%INCLUDED', false],
  ];
  for (const [line, want] of cases) {
    check(firstLine.test(line) === want,
          `firstLine ${want ? 'misses' : 'claims'} ${JSON.stringify(line)}`);
  }
}

if (grammar) {
  const rules = readJson(grammar.path);
  check(rules.scopeName === grammar.scopeName,
        `grammar scope ${rules.scopeName}, manifest says ${grammar.scopeName}`);
}

// The settings the server reads, with their kinds and defaults.
const properties = manifest.contributes.configuration.properties;
const SETTINGS = [
  ['mxp.options', 'array', []],
  ['mxp.include', 'string,array', []],
  ['mxp.sources', 'array', []],
  ['mxp.skippedHints', 'boolean', true],
];
for (const [key, type, fallback] of SETTINGS) {
  const property = properties[key];
  check(property && [].concat(property.type).join(',') === type, `${key} is not of type ${type}`);
  check(property && JSON.stringify(property.default) === JSON.stringify(fallback),
        `${key} has not the default ${JSON.stringify(fallback)}`);
}

const readme = path.resolve(dir, '..', '..', 'README.md');
if (fs.existsSync(readme)) {
  const folder = `${manifest.publisher}.${manifest.name}-${manifest.version}`;
  const named = fs.readFileSync(readme, 'utf8').match(/mxp\.mxp-language-[0-9.]*[0-9]/g) || [];
  check(named.length > 0 && named.every((n) => n === folder),
        `README names the folder ${[...new Set(named)].join(', ')}, the manifest ${folder}`);
}

for (const failure of failures) console.log(`manifest: ${failure}`);
process.exit(failures.length ? 1 : 0);
