// The playground in headless Chromium, driven by the pinned puppeteer-core,
// as a person uses it: editing (browser_editing.mjs), the screens it is
// seen on (browser_screens.mjs), and loading, updating and going offline
// (browser_loading.mjs), in that order. Takes the README's screenshot and
// one of each screen size beside it, and prints how soon the first
// expansion shows.
//
// Usage: node browser_test.mjs SITE_DIR NODE_MODULES SCREENSHOT
// Exits 77 when Chromium (CHROMIUM, default /usr/bin/chromium), the built
// site or puppeteer-core is missing, unless MXP_PLAYGROUND_REQUIRED is set,
// as in CI, where that fails the test. DEBUG=1 prints each failure's stack;
// ONLY=text runs the checks whose names hold text (or one of a|b|c).

import {dirname, resolve} from 'node:path';

import {checks as editing} from './browser_editing.mjs';
import {checks as loading} from './browser_loading.mjs';
import {checks as screens} from './browser_screens.mjs';
import {launchBrowser, openPage} from './page_driver.mjs';
import {serve} from './static_server.mjs';

const [siteDir, nodeModules, screenshot] = process.argv.slice(2).map((p) => p && resolve(p));
if (!screenshot) {
  console.error('usage: node browser_test.mjs SITE_DIR NODE_MODULES SCREENSHOT');
  process.exit(2);
}

const only = process.env.ONLY ? process.env.ONLY.split('|') : null;
const checks = [...editing, ...screens, ...loading].filter((c) => !only || only.some((text) => c.name.includes(text)));
const browser = await launchBrowser(siteDir, nodeModules);
const server = await serve(siteDir);
let failed = 0;
try {
  const page = await openPage(browser.defaultBrowserContext(), server.url);
  const context = {page, browser, server, url: server.url, siteDir, screenshot, shotDir: dirname(screenshot)};
  for (const {name, fn} of checks) {
    try {
      await fn(context);
      console.log(`ok   ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${name}\n  ${e.message}`);
      if (process.env.DEBUG) console.log(e.stack);
    }
  }
} finally {
  await browser.close();
  await server.close();
}
console.log(`${checks.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
