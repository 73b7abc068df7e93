// Builds the playground's page into OUT_DIR, a folder of plain files that
// any static server serves: the page's scripts bundled and minified with
// the pinned editor, the module, the service worker that keeps them all
// for offline use, and the licences of what the bundle holds. Prints each
// file's size, raw and compressed (gzip -9), and writes them to sizes.json.
// Usage: node build.mjs MODULE_DIR NODE_MODULES OUT_DIR

import {createHash} from 'node:crypto';
import {copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

import {readExamples} from './examples.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const src = join(here, 'src');
const [moduleDir, nodeModules, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!outDir) {
  console.error('usage: node build.mjs MODULE_DIR NODE_MODULES OUT_DIR');
  process.exit(2);
}
const esbuild = createRequire(join(nodeModules, 'package.json'))('esbuild');

// What the page loads, in the order a first visit needs it. The service
// worker keeps them all; './' is the page by the folder's own address.
const PAGE_FILES = ['index.html', 'app.css', 'app.js', 'worker.js', 'mxp_play.js', 'runner.js', 'mxp_play.wasm'];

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
// The worker is a plain script (it loads the module's with importScripts).
await esbuild.build({
  entryPoints: [join(src, 'worker.js')], bundle: true, minify: true, format: 'iife', target: 'es2020',
  outfile: join(outDir, 'worker.js'), logLevel: 'warning',
});
const {code} = await esbuild.transform(readFileSync(join(here, 'wasm', 'runner.js'), 'utf8'), {minify: true, target: 'es2020'});
writeFileSync(join(outDir, 'runner.js'), code);
copyFileSync(join(src, 'index.html'), join(outDir, 'index.html'));
for (const name of ['mxp_play.js', 'mxp_play.wasm']) copyFileSync(join(moduleDir, name), join(outDir, name));

// The service worker names its cache after the files it keeps.
const hash = createHash('sha256');
for (const name of PAGE_FILES) hash.update(readFileSync(join(outDir, name)));
const version = hash.digest('hex').slice(0, 12);
writeFileSync(join(outDir, 'sw.js'), readFileSync(join(src, 'sw.js'), 'utf8')
    .replace('@VERSION@', version)
    .replace('@FILES@', JSON.stringify(['./', ...PAGE_FILES])));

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
