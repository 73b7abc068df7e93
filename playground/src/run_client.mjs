// The page's side of the worker: the latest job wins. A job sent while a
// run is busy waits for it, unless that run is taking long, when the worker
// is ended and a new one takes the job. A run that passes RUN_TIME_MAX_MS is
// ended too.
// The module is compiled once, so a new worker needs no compiling.

// A run this old gives way to a newer job.
export const SUPERSEDE_AFTER_MS = 200;
// No run within the playground's bounds takes this long on a plain machine.
export const RUN_TIME_MAX_MS = 10000;
// The worker's script holds the module's glue and runner too: one request.
const WORKER_URL = 'worker.js';

export class RunClient {
  // handlers: {ready(), result(msg), failed(text)}; now() the clock in
  // milliseconds.
  constructor(handlers, now = () => performance.now()) {
    this.handlers = handlers;
    this.now = now;
    this.wasm = null;
    this.worker = null;
    this.ready = false;
    this.busy = null;  // {id, since} of the run in the worker
    this.next = null;  // the job that waits
    this.lastId = 0;
    this.watchdog = null;
    this.early = null;  // a worker started before the module was compiled
  }

  // Compiles the module and starts a worker (early, when the page started
  // one already); resolves once it is compiled. The worker's script loads
  // meanwhile.
  async load(wasmUrl, early = null) {
    this.early = early || new Worker(WORKER_URL);
    const response = fetch(wasmUrl);
    let wasm;
    try {
      wasm = await WebAssembly.compileStreaming(response);
    } catch {
      // A server that does not call it application/wasm.
      wasm = await WebAssembly.compile(await (await fetch(wasmUrl)).arrayBuffer());
    }
    this.start(wasm);
  }

  // Starts a worker on a compiled module.
  start(wasm) {
    this.wasm = wasm;
    this.spawn();
  }

  spawn() {
    this.ready = false;
    this.worker = this.early || new Worker(WORKER_URL);
    this.early = null;
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => this.fail(`The module's worker failed: ${event.message || 'no reason given'}.`);
    this.worker.postMessage({type: 'init', wasm: this.wasm});
  }

  // Ends the worker and its run, if any.
  stop() {
    this.worker.terminate();
    clearTimeout(this.watchdog);
    this.busy = null;
  }

  restart() {
    this.stop();
    this.spawn();
  }

  fail(text) {
    this.handlers.failed(text);
    this.restart();
  }

  // job: {files, args, include, limits}. Returns its id.
  submit(job) {
    const id = ++this.lastId;
    this.next = {...job, id};
    if (this.busy && this.now() - this.busy.since > SUPERSEDE_AFTER_MS) this.restart();
    this.pump();
    return id;
  }

  pump() {
    if (!this.ready || this.busy || !this.next) return;
    const job = this.next;
    this.next = null;
    this.busy = {id: job.id, since: this.now()};
    this.watchdog = setTimeout(() => {
      this.fail(`The run took longer than ${RUN_TIME_MAX_MS / 1000} s and was stopped.`);
    }, RUN_TIME_MAX_MS);
    this.worker.postMessage({type: 'run', ...job});
  }

  receive(msg) {
    if (msg.type === 'ready') {
      this.ready = true;
      this.handlers.ready();
    } else if (msg.type === 'result') {
      clearTimeout(this.watchdog);
      this.busy = null;
      this.handlers.result(msg);
    } else if (msg.type === 'crash') {
      this.fail(`The module failed (${msg.message}) and was started again.`);
      return;
    }
    this.pump();
  }
}
