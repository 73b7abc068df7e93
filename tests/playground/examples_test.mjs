// The menu of examples against the manual page it is read from: every
// example of the page is in the menu, each is a complete program that runs
// through the module clean (status 0, no diagnostic), one that defines a
// macro or a block shows its expansion, and the one whose expansion the
// page shows expands to exactly that.
// Usage: node examples_test.mjs MODULE_DIR
// Exits 77 when the module is missing, unless MXP_PLAYGROUND_REQUIRED is set.

import {existsSync, readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {manualExamples, readExamples} from '../../playground/examples.mjs';
import {optionWords} from '../../playground/src/state.mjs';

const SKIP = 77;
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const moduleDir = resolve(process.argv[2] || '');
if (!existsSync(join(moduleDir, 'mxp_play.wasm'))) {
  console.log(`no module in ${moduleDir}: ${process.env.MXP_PLAYGROUND_REQUIRED ? 'failed' : 'skipped'}`);
  process.exit(process.env.MXP_PLAYGROUND_REQUIRED ? 1 : SKIP);
}
const require = createRequire(import.meta.url);
const {createRunner} = require('../../playground/wasm/runner.js');
const runner = await createRunner(require(join(moduleDir, 'mxp_play.js')),
                                  await WebAssembly.compile(readFileSync(join(moduleDir, 'mxp_play.wasm'))));

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) ++passed;
  else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok || !detail ? '' : '\n  ' + detail}`);
}

// Every .EX block of LANGUAGE and EXAMPLES is an example or the expansion
// of one.
const roff = readFileSync(join(root, 'doc/mxp.1'), 'latin1');
const sections = roff.split(/^\.SH /m).filter((s) => /^(LANGUAGE|EXAMPLES)\n/.test(s));
const blocks = sections.reduce((n, s) => n + (s.match(/^\.EX$/gm) || []).length, 0);
const manual = manualExamples(roff);
const expansions = manual.filter((e) => e.expected).length;
check(`the menu holds the manual's ${blocks - expansions} examples and ${expansions} expansion`,
      blocks > 0 && manual.length + expansions === blocks && manual.every((e) => e.title),
      `${blocks} blocks, ${manual.length} examples: ${manual.map((e) => e.title).join('; ')}`);

// A source that defines one of these expands it where it is used.
const BLOCK_OR_MACRO = /^\S*\s+%(MACRO|REPT|FOR)\b/im;
const decode = (bytes) => Buffer.from(bytes).toString('latin1');
for (const example of readExamples(root)) {
  const r = runner.run({
    files: example.files.map((f) => ({path: f.name, data: Buffer.from(f.text, 'latin1')})),
    args: [example.files[0].name, ...optionWords(example.options)],
    include: example.include || null,
  });
  const stderr = decode(r.stderr);
  check(`${example.title}: runs clean`, r.status === 0 && stderr === '', `status ${r.status}: ${stderr}`);
  const expansion = r.files.find(([name]) => /\.mxp$/i.test(name));
  if (example.files.some((f) => BLOCK_OR_MACRO.test(f.text))) {
    // An expansion is written between listing controls, spelt for nasm with TARGET=NASM.
    check(`${example.title}: shows an expansion`, expansion && /^(\tlistoff|\[list -\])$/m.test(decode(expansion[1])),
          expansion ? decode(expansion[1]) : 'no expansion file');
  }
  if (example.expected) {
    const written = r.files.length === 1 ? decode(r.files[0][1]).replace(/\r\n/g, '\n') : '';
    // The page writes a tab as \t.
    const shown = example.expected.replace(/\\t/g, '\t');
    check(`${example.title}: expands as the manual shows`, written === shown, JSON.stringify(written));
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
