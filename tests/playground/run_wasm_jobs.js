// Runs jobs through the playground's WebAssembly module, as its worker does.
// Usage: node run_wasm_jobs.js MODULE_DIR < jobs.json > results.json
// A job: {files: [{path, data (base64) | symlink | dir}], args, include}.
// A result: {status, stdout, stderr (base64), files: {path: base64}}, or
// {crash: message} when the module failed (the page restarts its worker).
'use strict';
const fs = require('fs');
const path = require('path');

const moduleDir = process.argv[2];
const {createRunner} = require(path.resolve(__dirname, '../../playground/wasm/runner.js'));
const createMxpModule = require(path.resolve(moduleDir, 'mxp_play.js'));
const b64 = (bytes) => Buffer.from(bytes).toString('base64');

async function main() {
  const jobs = JSON.parse(fs.readFileSync(0, 'utf8'));
  const wasm = await WebAssembly.compile(fs.readFileSync(path.join(moduleDir, 'mxp_play.wasm')));
  let runner = await createRunner(createMxpModule, wasm);
  const results = [];
  for (const job of jobs) {
    const files = job.files.map((f) => (f.data === undefined ? f : {path: f.path, data: Buffer.from(f.data, 'base64')}));
    try {
      const r = runner.run({files, args: job.args, include: job.include});
      results.push({status: r.status, stdout: b64(r.stdout), stderr: b64(r.stderr),
                    files: Object.fromEntries(r.files.map(([p, d]) => [p, b64(d)]))});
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
