// The playground's runs, away from the page, so that a long run never keeps
// the page from answering; the page ends a worker whose run it no longer
// wants and starts another from the module it compiled once. The build
// makes one plain script of the module's glue (createMxpModule), its runner
// (MxpRunner) and this, so that a worker starts with one request.
//
// In: {type: 'init', wasm} once, then {type: 'run', id, files, args,
// include, limits}. Out: {type: 'ready'}; {type: 'result', id, status,
// stdout, stderr, files, ms} for each run; then {type: 'marked', id, maps}
// with the map of each expansion file to its source lines (packMap), made
// from the same run with TARGET=NASM; {type: 'crash', id, message} when the
// module failed.
import {mapLines, packMap, splitLines} from './linemap.mjs';

const decoder = new TextDecoder();
let runner = null;

function buffersOf(files) {
  return files.map(([, bytes]) => bytes.buffer);
}

function lineMaps(files, marked) {
  const markedText = new Map(marked.map(([name, bytes]) => [name, decoder.decode(bytes)]));
  const maps = [];
  for (const [name, bytes] of files) {
    if (!markedText.has(name)) continue;
    const map = mapLines(splitLines(decoder.decode(bytes)), splitLines(markedText.get(name)));
    if (map) maps.push([name, packMap(map)]);
  }
  return maps;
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
    // Copies go to the page; the map needs the bytes here.
    const files = r.files.map(([name, bytes]) => [name, bytes.slice()]);
    self.postMessage({type: 'result', id: msg.id, status: r.status, stdout: r.stdout, stderr: r.stderr, files, ms},
                     [r.stdout.buffer, r.stderr.buffer, ...buffersOf(files)]);
    const marked = runner.run({...job, args: [...job.args, 'TARGET=NASM']});
    const maps = lineMaps(r.files, marked.files);
    self.postMessage({type: 'marked', id: msg.id, maps},
                     maps.flatMap(([, m]) => [m.path.buffer, m.line.buffer, m.generated.buffer]));
  } catch (e) {
    self.postMessage({type: 'crash', id: msg.id, message: String(e && e.message || e)});
  }
};
