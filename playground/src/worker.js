// The playground's runs, away from the page, so that a long run never keeps
// the page from answering; the page ends a worker whose run it no longer
// wants and starts another from the module it compiled once. The build
// makes one plain script of the module's glue (createMxpModule), its runner
// (MxpRunner) and this, so that a worker starts with one request.
//
// In: {type: 'init', wasm} once, then {type: 'run', id, files, args,
// include, limits}. Out: {type: 'ready'}; {type: 'result', id, status,
// stdout, stderr, files, report, map, expansion, ms} for each run (report,
// map and expansion below); {type: 'crash', id, message} when the module
// failed.
import {mapOf} from './linemap.mjs';

let runner = null;

// What the page reads of the module's account of the run: how it ended,
// its files and its diagnostics, and the line map in typed arrays. Its
// macros, symbols, labels and the rest stay here: on a large source the
// page would take longer to receive them than the run takes.
function pageReport(report) {
  if (!report) return {report: null, map: null};
  const {outcome, status, files, diagnostics, end, stopped} = report;
  return {report: {outcome, status, files, diagnostics, end, stopped}, map: mapOf(report)};
}

self.onmessage = async (event) => {
  const msg = event.data;
  if (msg.type === 'init') {
    runner = await self.MxpRunner.createRunner(self.createMxpModule, msg.wasm);
    self.postMessage({type: 'ready'});
    return;
  }
  const job = {
    files: msg.files.map((f) => ({path: f.name, data: f.text})),
    args: msg.args,
    include: msg.include,
    maxOutput: msg.limits.maxOutput,
    maxLines: msg.limits.maxLines,
  };
  try {
    const started = performance.now();
    const r = runner.run(job);
    const ms = performance.now() - started;
    const {report, map} = pageReport(r.report);
    const transfer = [r.stdout.buffer, r.stderr.buffer, ...r.files.map(([, bytes]) => bytes.buffer)];
    if (map) transfer.push(map.spans.buffer, map.expansions.buffer);
    self.postMessage({type: 'result', id: msg.id, status: r.status, stdout: r.stdout, stderr: r.stderr,
                      files: r.files, report, map, expansion: r.expansion, ms}, transfer);
  } catch (e) {
    self.postMessage({type: 'crash', id: msg.id, message: String(e && e.message || e)});
  }
};
