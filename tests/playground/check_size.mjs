// The page, its scripts and the module together stay under the size the
// playground promises, compressed as a server would send them (gzip -9).
// Usage: node check_size.mjs SITE_DIR
// Exits 77 when the site is not built, unless MXP_PLAYGROUND_REQUIRED is set.

import {existsSync, readFileSync, readdirSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

const SKIP = 77;
const SIZE_MAX = 400 * 1024;
// What the page does not load: the licences, the build's own report.
const NOT_LOADED = new Set(['licenses.txt', 'sizes.json']);

const site = resolve(process.argv[2] || '');
if (!existsSync(join(site, 'index.html'))) {
  console.log(`no playground built in ${site}: ${process.env.MXP_PLAYGROUND_REQUIRED ? 'failed' : 'skipped'}`);
  process.exit(process.env.MXP_PLAYGROUND_REQUIRED ? 1 : SKIP);
}
let total = 0;
for (const name of readdirSync(site).sort()) {
  if (NOT_LOADED.has(name)) continue;
  const size = gzipSync(readFileSync(join(site, name)), {level: 9}).length;
  total += size;
  console.log(`${name.padEnd(16)} ${String(size).padStart(8)}`);
}
const ok = total < SIZE_MAX;
console.log(`${'total'.padEnd(16)} ${String(total).padStart(8)} bytes compressed, at most ${SIZE_MAX}`);
console.log(`${ok ? 1 : 0} passed, ${ok ? 0 : 1} failed`);
process.exit(ok ? 0 : 1);
