// The playground's runs, away from the page, so that a long run never keeps
// the page from answering; the page ends a worker whose run it no longer
// wants and starts another from the module it compiled once.
//
// In: {type: 'init', wasm} once, then {type: 'run', id, files, args,
// include, limits}. Out: {type: 'ready'}; {type: 'result', id, status,
// stdout, stderr, files, ms} for each run; then {type: 'marked', id, files}
// from the same run with TARGET=NASM, whose line markers map the expansion
// to its source lines; {type: 'crash', id, message} when the module failed.
'use strict';
importScripts('mxp_play.js', 'runner.js');

let runner = null;

function transferable(files) {
  return files.map(([, bytes]) => bytes.buffer);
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
    self.postMessage({type: 'result', id: msg.id, status: r.status, stdout: r.stdout, stderr: r.stderr, files: r.files, ms},
                     [r.stdout.buffer, r.stderr.buffer, ...transferable(r.files)]);
    const marked = runner.run({...job, args: [...job.args, 'TARGET=NASM']});
    self.postMessage({type: 'marked', id: msg.id, files: marked.files}, transferable(marked.files));
  } catch (e) {
    self.postMessage({type: 'crash', id: msg.id, message: String(e && e.message || e)});
  }
};
