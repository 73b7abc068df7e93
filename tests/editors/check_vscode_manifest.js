// Checks the manifest of the VS Code extension: the language and grammar
// wiring, the language configuration, and which first lines claim a file
// that no extension claims.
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

for (const failure of failures) console.log(`manifest: ${failure}`);
process.exit(failures.length ? 1 : 0);
