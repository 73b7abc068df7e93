// Runs mxp in the module that createMxpModule makes: lays out a job's files
// in a fresh directory of the module's in-memory file system, runs there as
// the program would in its working directory, and hands back the status,
// the console bytes, every file the run wrote or changed, and the module's
// account of the run (src/analysis/report_json.h).
// A plain script: a browser worker loads it with importScripts, node with
// require; both use the same calls.
'use strict';

(function (root) {
  const WORK_DIR = '/work';
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // Console bytes as they arrive, one at a time from the module's devices.
  class ByteSink {
    constructor() { this.reset(); }
    reset() {
      this.bytes = new Uint8Array(4096);
      this.size = 0;
    }
    push(byte) {
      if (this.size === this.bytes.length) {
        const grown = new Uint8Array(this.bytes.length * 2);
        grown.set(this.bytes);
        this.bytes = grown;
      }
      this.bytes[this.size++] = byte & 0xff;  // the devices pass signed bytes
    }
    take() { return this.bytes.slice(0, this.size); }
  }

  function asBytes(data) {
    return typeof data === 'string' ? encoder.encode(data) : data;
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // Makes a module from a compiled WebAssembly.Module (compiled once by the
  // caller, so that a restarted worker starts at once) and returns its
  // runner: run(job) and nothing else.
  async function createRunner(createMxpModule, wasmModule) {
    const out = new ByteSink();
    const err = new ByteSink();
    const mod = await createMxpModule({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => done(instance, wasmModule));
        return {};
      },
      stdin: () => null,
      stdout: (byte) => out.push(byte),
      stderr: (byte) => err.push(byte),
    });
    const FS = mod.FS;

    function removeTree(path) {
      const stat = FS.lstat(path);
      if (!FS.isDir(stat.mode)) {
        FS.unlink(path);
        return;
      }
      for (const name of FS.readdir(path)) {
        if (name !== '.' && name !== '..') removeTree(path + '/' + name);
      }
      FS.rmdir(path);
    }

    function makeParents(path) {
      const parts = path.split('/');
      let dir = '';
      for (let i = 0; i + 1 < parts.length; ++i) {
        dir += (i ? '/' : '') + parts[i];
        if (dir && !FS.analyzePath(dir).exists) FS.mkdir(dir);
      }
    }

    // Every regular file below dir, as [path relative to WORK_DIR, bytes].
    function listFiles(dir, prefix, found) {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const stat = FS.lstat(path);
        if (FS.isDir(stat.mode)) listFiles(path, prefix + name + '/', found);
        else if (FS.isFile(stat.mode)) found.push([prefix + name, FS.readFile(path)]);
      }
      return found;
    }

    function layOut(files) {
      const given = new Map();
      for (const file of files) {
        makeParents(file.path);
        if (file.dir) {
          if (!FS.analyzePath(file.path).exists) FS.mkdir(file.path);
        } else if (file.symlink !== undefined) {
          FS.symlink(file.symlink, file.path);
        } else {
          const data = asBytes(file.data);
          FS.writeFile(file.path, data);
          given.set(file.path, data);
        }
      }
      return given;
    }

    // Copies bytes into the module's memory, NUL-terminated; the caller frees.
    function copyIn(bytes) {
      const ptr = mod._malloc(bytes.length + 1);
      mod.HEAPU8.set(bytes, ptr);
      mod.HEAPU8[ptr + bytes.length] = 0;
      return ptr;
    }

    // The latest run's report, each file given its path in the job (null
    // for one outside it), and the bytes its line map is of.
    function lastReport() {
      const [reportAt, reportSize, expansionAt, expansionSize] = new Uint32Array(mod.HEAPU8.buffer, mod._mxp_play_last(), 4);
      if (!reportSize) return {report: null, expansion: new Uint8Array(0)};
      const report = JSON.parse(decoder.decode(mod.HEAPU8.subarray(reportAt, reportAt + reportSize)));
      for (const file of report.files) {
        file.path = file.host.startsWith(WORK_DIR + '/') ? file.host.slice(WORK_DIR.length + 1) : null;
      }
      return {report, expansion: mod.HEAPU8.subarray(expansionAt, expansionAt + expansionSize)};
    }

    // job: files [{path, data (string or bytes) | symlink | dir}], args
    // (the source name, then option words and flags), include (the value
    // of INCLUDE, or null for none), maxOutput and maxLines (0: no bound).
    // Returns {status, stdout, stderr, files: [[path, bytes]], report,
    // expansion}: report is the account of the run (null when the module
    // ran out of memory making it), expansion the path of the file written
    // that its line map is of (null when the expansion went to no file of
    // the job: CON, NUL, or nothing written).
    function run(job) {
      FS.chdir('/');
      if (FS.analyzePath(WORK_DIR).exists) removeTree(WORK_DIR);
      FS.mkdir(WORK_DIR);
      FS.chdir(WORK_DIR);
      const given = layOut(job.files);
      const words = job.args.map(asBytes);
      const block = new Uint8Array(words.reduce((n, w) => n + w.length + 1, 0));
      let at = 0;
      for (const word of words) {
        block.set(word, at);
        at += word.length + 1;
      }
      out.reset();
      err.reset();
      const argsPtr = copyIn(block);
      const includePtr = job.include == null ? 0 : copyIn(asBytes(job.include));
      let status;
      try {
        status = mod._mxp_play_run(argsPtr, block.length, includePtr, job.maxOutput || 0, job.maxLines || 0);
      } finally {
        mod._free(argsPtr);
        if (includePtr) mod._free(includePtr);
      }
      const written = listFiles(WORK_DIR, '', []).filter(
          ([path, data]) => !given.has(path) || !sameBytes(given.get(path), data));
      const {report, expansion} = lastReport();
      const expanded = written.find(([, data]) => sameBytes(data, expansion));
      return {status, stdout: out.take(), stderr: err.take(), files: written, report,
              expansion: report && expanded ? expanded[0] : null};
    }

    return {run};
  }

  const api = {createRunner};
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.MxpRunner = api;
})(typeof self !== 'undefined' ? self : this);
