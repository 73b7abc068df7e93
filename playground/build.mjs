// Builds the playground's page into OUT_DIR, a folder of plain files that
// any static server serves: the page's scripts bundled and minified with
// the pinned editor, the module, the service worker that keeps them all
// for offline use, and the licences of what the bundle holds. Prints each
// file's size, raw and compressed (gzip -9), and writes them to sizes.json.
// Usage: node build.mjs MODULE_DIR NODE_MODULES OUT_DIR

import {copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

import {readExamples} from './examples.mjs';
import {PAGE_FILES, writeServiceWorker} from './service_worker.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const src = join(here, 'src');
const [moduleDir, nodeModules, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!outDir) {
  console.error('usage: node build.mjs MODULE_DIR NODE_MODULES OUT_DIR');
  process.exit(2);
}
const esbuild = createRequire(join(nodeModules, 'package.json'))('esbuild');

// The menu's examples, built in as the module 'mxp:examples'.
const examplesPlugin = {
  name: 'mxp-examples',
  setup(build) {
    build.onResolve({filter: /^mxp:examples$/}, () => ({path: 'examples', namespace: 'mxp'}));
    build.onLoad({filter: /.*/, namespace: 'mxp'}, () => ({
      contents: JSON.stringify(readExamples(root).map(({expected, ...example}) => example)),
      loader: 'json',
    }));
  },
};

rmSync(outDir, {recursive: true, force: true});
mkdirSync(outDir, {recursive: true});

const bundled = await esbuild.build({
  entryPoints: [join(src, 'main.mjs')],
  bundle: true,
  minify: true,
  format: 'esm',
  target: 'es2020',
  outfile: join(outDir, 'app.js'),
  nodePaths: [nodeModules],
  plugins: [examplesPlugin],
  metafile: true,
  logLevel: 'warning',
});
await esbuild.build({entryPoints: [join(src, 'style.css')], minify: true, outfile: join(outDir, 'app.css'), logLevel: 'warning'});
// The worker is one plain script: the module's glue, its runner, then the
// worker's own code, which uses both.
const workerCode = await esbuild.build({
  entryPoints: [join(src, 'worker.js')], bundle: true, minify: true, format: 'iife', target: 'es2020',
  write: false, logLevel: 'warning',
});
const {code: runner} = await esbuild.transform(readFileSync(join(here, 'wasm', 'runner.js'), 'utf8'), {minify: true, target: 'es2020'});
writeFileSync(join(outDir, 'worker.js'), [
  readFileSync(join(moduleDir, 'mxp_play.js'), 'utf8'), runner, workerCode.outputFiles[0].text,
].join('\n'));
copyFileSync(join(src, 'index.html'), join(outDir, 'index.html'));
copyFileSync(join(moduleDir, 'mxp_play.wasm'), join(outDir, 'mxp_play.wasm'));

writeServiceWorker(join(src, 'sw.js'), outDir);

// The licence of every package in the bundle.
const packages = new Set();
for (const input of Object.keys(bundled.metafile.inputs)) {
  const m = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
  if (m) packages.add(m[1]);
}
const licences = [...packages].sort().map((name) => {
  const dir = join(nodeModules, name);
  const meta = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
  const file = readdirSync(dir).find((f) => /^licen[cs]e/i.test(f));
  return `${name} ${meta.version} (${meta.license})\n\n${file ? readFileSync(join(dir, file), 'utf8').trim() : ''}\n`;
});
writeFileSync(join(outDir, 'licenses.txt'), 'The page bundles these packages.\n\n' + licences.join('\n----\n\n'));

const sizes = {files: {}, raw: 0, gzip: 0};
for (const name of [...PAGE_FILES, 'sw.js']) {
  const bytes = readFileSync(join(outDir, name));
  const gzip = gzipSync(bytes, {level: 9}).length;
  sizes.files[name] = {raw: bytes.length, gzip};
  sizes.raw += bytes.length;
  sizes.gzip += gzip;
  console.log(`${name.padEnd(16)} ${String(bytes.length).padStart(8)} ${String(gzip).padStart(8)}`);
}
console.log(`${'total'.padEnd(16)} ${String(sizes.raw).padStart(8)} ${String(sizes.gzip).padStart(8)} bytes (raw, gzip -9)`);
writeFileSync(join(outDir, 'sizes.json'), JSON.stringify(sizes, null, 2) + '\n');
