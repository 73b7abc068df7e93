// Runs jobs through the playground's WebAssembly module, as its worker does.
// Usage: node run_wasm_jobs.js MODULE_DIR < jobs.json > results.json
// A job: {files: [{path, data (base64) | symlink | dir}], args, include,
// maxOutput, maxLines, lineMap, page}. A result: {status, stdout, stderr
// (base64), files: {path: base64}, report, expansion}, or {crash: message}
// when the module failed (the page restarts its worker). With lineMap the
// result also holds lineMap: {checked, problems}: the lines of the
// expansion file whose origin in the report was checked against the files,
// and where the report and the expansion file disagree. With page
// ({limits, fromSource: [[file, line]], fromOutput: [line]}) it holds what
// the page's modules read from the report: page: {outcome, diagnostics,
// fromSource, fromOutput}, each of fromOutput with that line's text.
'use strict';
const fs = require('fs');
const path = require('path');
const {pathToFileURL} = require('url');

const moduleDir = process.argv[2];
const {createRunner} = require(path.resolve(__dirname, '../../playground/wasm/runner.js'));
const createMxpModule = require(path.resolve(moduleDir, 'mxp_play.js'));
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');

// The lines of a file as mxp reads them: ended by line feeds, CR dropped.
function splitLines(text) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines.map((line) => line.replace(/\r+$/, ''));
}

// A line written as it stands holds its source line as it was, commented,
// a call line with ';' before the macro name, or an include line after its
// $SETLN.
function fromSource(d, s) {
  return d === s || d === ';' + s || d.replace(';', '') === s || (d.startsWith('$SETLN') && d.endsWith(';' + s)) ||
      rewrittenSymbol(d, s);
}

// For an assembler, an EQU keeps its label and a TEQ becomes %assign of it.
const SYMBOL = /^([A-Za-z_?@][\w?@$]*)\s*:?\s*(EQU|TEQ)\b/i;
function rewrittenSymbol(d, s) {
  const m = SYMBOL.exec(s);
  return m !== null && (d.startsWith(`%assign ${m[1]} `) || d.startsWith(m[1]));
}

// mxp's own lines, which hold no source line: the end of an include file,
// and in a file for an assembler its line markers and diagnostics (yasm's
// %error is followed by an empty line).
const OWN_LINE = /^(\$RESETLN|%line \d+\+\d+ .*|%error .*|%warning .*)$/;
const isOwnLine = (plain, i) => OWN_LINE.test(plain[i]) || (plain[i] === '' && i > 0 && plain[i - 1].startsWith('%error '));
// The END that mxp supplies after a source's last line.
const SUPPLIED_END = /^;?\tEND$/;
// Where mxp writes a diagnostic: its line, or for an assembler the marker
// that opens it.
const DIAGNOSTIC_LINE = /^(-----> |%line )/;

// Checks the report's account of each line of the expansion file against
// that file and the job's files: the report has one origin per line; a
// line outside any expansion holds its source line (or is one of mxp's own
// lines at that place), a line inside one lies in that expansion's lines,
// and each expansion lies inside the one it ran in.
function checkLineMap(linemap, files, run) {
  const problems = [];
  let checked = 0;
  const {report, expansion} = run;
  if (!report) return {checked, problems: ['no report']};
  if (expansion === null) return {checked, problems};  // to CON, to NUL, or no file at all
  // mxp drops the Ctrl-Z that ends a file of MS-DOS.
  const sources = new Map(files.filter((f) => f.data).map(
      (f) => [path.normalize(f.path), splitLines(latin1(f.data).replace(/\x1a+$/, ''))]));
  const plain = splitLines(latin1(new Map(run.files).get(expansion)));
  if (plain.length !== report.lines.count)
    problems.push(`${expansion}: ${plain.length} lines, the report accounts for ${report.lines.count}`);
  const map = new linemap.LineMap(linemap.mapOf(report), report.files.map((f) => f.path));
  const diagnosticLines = new Set(report.diagnostics.map((d) => d.output_line));
  for (const d of report.diagnostics) {
    if (d.output_line && !DIAGNOSTIC_LINE.test(plain[d.output_line - 1] ?? ''))
      problems.push(`${expansion}:${d.output_line} ${JSON.stringify(plain[d.output_line - 1])} is not where P${d.code} was written`);
  }
  const expansions = report.expansions;
  const inside = (n, e) => e >= 0 && n >= expansions[e].first_line && n < expansions[e].end_line;
  expansions.forEach((e, i) => {
    if (e.parent >= 0 && !(inside(e.first_line, e.parent) && (e.end_line <= expansions[e.parent].end_line)))
      problems.push(`expansion ${i} (${e.name || e.kind}) at lines ${e.first_line}-${e.end_line} is not inside its parent's`);
  });
  for (let n = 1; n <= plain.length; ++n) {
    const o = map.origin(n);
    const d = plain[n - 1];
    const lines = o && o.sourceName !== null ? sources.get(path.normalize(o.sourceName)) : undefined;
    if (!o || !lines) continue;  // past the report's lines, a file outside the job
    ++checked;
    const where = `${expansion}:${n} ${JSON.stringify(d)}`;
    if (o.expansion >= 0 && !inside(n, o.expansion)) problems.push(`${where} is not inside its expansion ${o.expansion}`);
    if (diagnosticLines.has(n) || isOwnLine(plain, n - 1)) continue;
    if (o.expansion >= 0) {
      if (o.sourceLine < 1 || o.sourceLine > lines.length + 1) problems.push(`${where} comes from no line of ${o.sourceName}`);
    } else if (o.sourceLine > lines.length ? !SUPPLIED_END.test(d) : !fromSource(d, lines[o.sourceLine - 1])) {
      problems.push(`${where} mapped to ${o.sourceName}:${o.sourceLine} ${JSON.stringify(lines[o.sourceLine - 1])}`);
    }
  }
  return {checked, problems};
}

// What the page's modules read from the report of a run.
function pageView(linemap, diagnostics, run, query) {
  const {report} = run;
  const map = report ? new linemap.LineMap(linemap.mapOf(report), report.files.map((f) => f.path)) : null;
  const plain = run.expansion === null ? [] : splitLines(latin1(new Map(run.files).get(run.expansion)));
  const marked = (lines) => (lines.length > PAGE_LINES_SHOWN ? [...lines.slice(0, PAGE_LINES_SHOWN), '...'] : lines);
  return {
    outcome: diagnostics.runOutcome({status: run.status, report}, query.limits),
    diagnostics: diagnostics.reportDiagnostics(report, query.limits).map(({file, line, severity, code, text, marks}) =>
      ({file, line, severity, code, text, marks: marks.map((m) => [m.file, m.line])})),
    fromSource: query.fromSource.map(([file, line]) => marked(map ? map.linesFrom(file, line) : [])),
    fromOutput: query.fromOutput.map((n) => [plain[n - 1] ?? null, map ? map.sourcesOf(n).map((p) => [p.name, p.line]) : []]),
  };
}
// A case compares the first lines marked: enough for a small source, and a
// block that repeats without end stays short.
const PAGE_LINES_SHOWN = 40;

async function main() {
  const linemap = await import(pathToFileURL(path.resolve(__dirname, '../../playground/src/linemap.mjs')));
  const diagnostics = await import(pathToFileURL(path.resolve(__dirname, '../../playground/src/diagnostics.mjs')));
  const jobs = JSON.parse(fs.readFileSync(0, 'utf8'));
  const wasm = await WebAssembly.compile(fs.readFileSync(path.join(moduleDir, 'mxp_play.wasm')));
  let runner = await createRunner(createMxpModule, wasm);
  const results = [];
  for (const job of jobs) {
    const files = job.files.map((f) => (f.data === undefined ? f : {path: f.path, data: Buffer.from(f.data, 'base64')}));
    try {
      const r = runner.run({files, args: job.args, include: job.include, maxOutput: job.maxOutput, maxLines: job.maxLines});
      const result = {status: r.status, stdout: b64(r.stdout), stderr: b64(r.stderr),
                      files: Object.fromEntries(r.files.map(([p, d]) => [p, b64(d)])),
                      report: r.report, expansion: r.expansion};
      if (job.lineMap) result.lineMap = checkLineMap(linemap, files, r);
      if (job.page) result.page = pageView(linemap, diagnostics, r, job.page);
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
