// Runs jobs through the playground's WebAssembly module, as its worker does.
// Usage: node run_wasm_jobs.js MODULE_DIR < jobs.json > results.json
// A job: {files: [{path, data (base64) | symlink | dir}], args, include,
// lineMap}. A result: {status, stdout, stderr (base64), files: {path:
// base64}}, or {crash: message} when the module failed (the page restarts
// its worker). With lineMap the job runs again with TARGET=NASM, as the
// page does to map lines, and the result also holds lineMap: {checked,
// parts, problems}: the lines whose map was checked against the source,
// whether a map stops early, and what was wrong.
'use strict';
const fs = require('fs');
const path = require('path');
const {pathToFileURL} = require('url');

const moduleDir = process.argv[2];
const {createRunner} = require(path.resolve(__dirname, '../../playground/wasm/runner.js'));
const createMxpModule = require(path.resolve(moduleDir, 'mxp_play.js'));
const b64 = (bytes) => Buffer.from(bytes).toString('base64');

// Every line that the map calls a source line is that line as it was,
// commented, a call line with ';' before the macro name, an include line
// after its $SETLN, or, written for an assembler, an EQU with another
// operand or a TEQ as %assign of its label. A line's own CRs are not
// compared: mxp ends a last line that ends in a lone CR with CR LF.
const DEFINITION = /^([^\s;:]+)(?::[ \t]*|[ \t]+)(EQU|TEQ)\b/i;
function fromSource(d, s) {
  d = d.replace(/\r+$/, '');
  s = s.replace(/\r+$/, '');
  if (d === s || d === ';' + s || d.replace(';', '') === s || (d.startsWith('$SETLN') && d.endsWith(';' + s)))
    return true;
  const def = DEFINITION.exec(s);
  return !!def && (d.startsWith(`%assign ${def[1]} `) || d.startsWith(def[0]));
}

// Line numbers are 16-bit: past that the map cannot tell lines apart.
const LINE_NUMBER_MAX = 65535;
// The END that mxp supplies after the last line, as it is written.
const INSERTED_END = /^;?\tEND$/;

// The console text of a run, less the warning for an inserted END, which
// a run for nasm leaves out.
function consoleOf(run) {
  return Buffer.from(run.stderr).toString('latin1').split('\n').filter((l) => !l.includes(' P1003: ')).join('\n');
}

// Checks the map of each expansion file of plainRun: every line that it
// calls a source line holds that line, and it maps every line unless the
// run for nasm went another way, as its console shows or as a source that
// includes its own expansion file makes it, or the file was written for an
// assembler already.
function checkLineMap(mapLines, splitLines, files, plainRun, nasmRun) {
  const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');
  // mxp drops the Ctrl-Z that ends a file of MS-DOS.
  const sources = new Map(files.filter((f) => f.data).map(
      (f) => [path.normalize(f.path), splitLines(latin1(f.data).replace(/\x1a+$/, ''))]));
  const marked = new Map(nasmRun.files);
  // A source that includes its own expansion file reads, in the run for
  // nasm, what was written for nasm: the two runs part there.
  const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const readsOwnExpansion = [...new Map(plainRun.files).keys()].some((out) => files.some(
      (f) => f.data && new RegExp(`%INCLUDE\\s+['"<]?${escaped(path.basename(out))}`, 'i').test(latin1(f.data))));
  const mayPart = readsOwnExpansion || consoleOf(plainRun) !== consoleOf(nasmRun);
  const problems = [];
  let checked = 0;
  let parts = false;
  for (const [name, data] of plainRun.files) {
    if (!marked.has(name)) continue;
    const plain = splitLines(latin1(data));
    const map = mapLines(plain, splitLines(latin1(marked.get(name))));
    if (!map) continue;  // no expansion file
    const parted = map.indexOf(null);
    parts = parts || parted >= 0;
    if (parted >= 0 && !mayPart && !(plain[0] || '').startsWith('%line '))
      problems.push(`${name}:${parted + 1} ${JSON.stringify(plain[parted])}: the map stops here`);
    map.forEach((at, i) => {
      if (!at || at.generated) return;
      const lines = sources.get(path.normalize(at.path));
      if (!lines || lines.length > LINE_NUMBER_MAX) return;  // a path outside the job
      ++checked;
      const ok = at.line > lines.length ? INSERTED_END.test(plain[i]) : fromSource(plain[i], lines[at.line - 1]);
      if (!ok) problems.push(`${name}:${i + 1} ${JSON.stringify(plain[i])} mapped to ${at.path}:${at.line} ${JSON.stringify(lines[at.line - 1])}`);
    });
  }
  return {checked, parts, problems};
}

async function main() {
  const linemap = await import(pathToFileURL(path.resolve(__dirname, '../../playground/src/linemap.mjs')));
  const jobs = JSON.parse(fs.readFileSync(0, 'utf8'));
  const wasm = await WebAssembly.compile(fs.readFileSync(path.join(moduleDir, 'mxp_play.wasm')));
  let runner = await createRunner(createMxpModule, wasm);
  const results = [];
  for (const job of jobs) {
    const files = job.files.map((f) => (f.data === undefined ? f : {path: f.path, data: Buffer.from(f.data, 'base64')}));
    try {
      const r = runner.run({files, args: job.args, include: job.include});
      const result = {status: r.status, stdout: b64(r.stdout), stderr: b64(r.stderr),
                      files: Object.fromEntries(r.files.map(([p, d]) => [p, b64(d)]))};
      if (job.lineMap) {
        const nasm = runner.run({files, args: [...job.args, 'TARGET=NASM'], include: job.include});
        result.lineMap = checkLineMap(linemap.mapLines, linemap.splitLines, files, r, nasm);
      }
      results.push(result);
    } catch (e) {
      results.push({crash: String(e)});
      runner = await createRunner(createMxpModule, wasm);
    }
  }
  process.stdout.write(JSON.stringify(results));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
