// The service worker as the build writes it beside the page: its cache is
// named after a hash of the content of the files it keeps, so that any
// change of any of them makes a new version that replaces the old.

import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

// What the page loads, in the order a first visit needs it. The service
// worker keeps them all; './' is the page by the folder's own address.
export const PAGE_FILES = ['index.html', 'app.css', 'app.js', 'worker.js', 'mxp_play.wasm'];

// Writes siteDir/sw.js from the template; returns its version.
export function writeServiceWorker(template, siteDir) {
  const hash = createHash('sha256');
  for (const name of PAGE_FILES) hash.update(name).update(readFileSync(join(siteDir, name)));
  const version = hash.digest('hex').slice(0, 12);
  writeFileSync(join(siteDir, 'sw.js'), readFileSync(template, 'utf8')
      .replace('@VERSION@', version)
      .replace('@FILES@', JSON.stringify(['./', ...PAGE_FILES])));
  return version;
}
