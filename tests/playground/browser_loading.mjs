// The browser test's checks of loading: the first load asks for its files
// together, the first expansion follows the module at once, a new version
// reaches a page that had the old one, and a loaded page works offline
// (last: it ends the server).

import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {writeServiceWorker} from '../../playground/service_worker.mjs';
import {assert, checkList, hooks, median, noticeHas, openPage, started, waitFor} from './page_driver.mjs';
import {serve} from './static_server.mjs';

const {checks, check} = checkList();
export {checks};

const SW_TEMPLATE = resolve(dirname(fileURLToPath(import.meta.url)), '../../playground/src/sw.js');
const TIMING_LOADS = 5;
// Sanity bounds: doc/playground.md gives the figures measured on a quiet machine.
const FIRST_EXPANSION_MAX_MS = 1000;
// How long a host lets the browser keep a file, in the check of a new version.
const HOST_MAX_AGE_S = 3600;
// How late the page's script comes, in the check of the first load.
const SLOW_SCRIPT_MS = 500;

check('the first load asks for the module and the worker while the script is on its way, each once',
      async ({browser, siteDir}) => {
        const server = await serve(siteDir, {delays: {'app.js': SLOW_SCRIPT_MS}});
        const context = await browser.createBrowserContext();
        try {
          const page = await context.newPage();
          const events = [];
          page.on('request', (r) => events.push(`asked ${new URL(r.url()).pathname.slice(1)}`));
          page.on('requestfinished', (r) => events.push(`got ${new URL(r.url()).pathname.slice(1)}`));
          await page.goto(server.url);
          await started(page);
          const timings = await hooks(page, 'timings');
          const asked = events.filter((e) => e.startsWith('asked ') && e !== 'asked sw.js').sort();
          assert(JSON.stringify(asked) === '["asked ","asked app.css","asked app.js","asked mxp_play.wasm","asked worker.js"]',
                 `asked for: ${JSON.stringify(events)}`);
          const scriptArrived = events.indexOf('got app.js');
          for (const file of ['mxp_play.wasm', 'worker.js']) {
            assert(events.indexOf(`asked ${file}`) < scriptArrived, `${file} waited for the script: ${JSON.stringify(events)}`);
          }
          console.log(`  first load with the script ${SLOW_SCRIPT_MS} ms late: module compiled at ` +
                      `${timings.moduleLoaded.toFixed(0)} ms, first expansion at ${timings.firstExpansion.toFixed(0)} ms`);
        } finally {
          await context.close();
          await server.close();
        }
      });

check('the first expansion follows the module at once', async ({browser, url}) => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, url);
  const gaps = [];
  const fromStart = [];
  for (let i = 0; i < TIMING_LOADS; ++i) {
    await page.reload();
    await started(page);
    const t = await hooks(page, 'timings');
    gaps.push(t.firstExpansion - t.moduleLoaded);
    fromStart.push(t.firstExpansion);
  }
  await context.close();
  console.log(`  first expansion after the module loaded: median ${median(gaps).toFixed(1)} ms of ${TIMING_LOADS} loads ` +
              `(${gaps.map((g) => g.toFixed(1)).join(', ')}); from navigation: median ${median(fromStart).toFixed(0)} ms`);
  assert(median(gaps) < FIRST_EXPANSION_MAX_MS, `median ${median(gaps)} ms`);
});

check('a new version served reaches a page that had the old one, however long the host lets files be kept',
      async ({browser, siteDir}) => {
        const dir = mkdtempSync(join(tmpdir(), 'mxp-playground-'));
        cpSync(siteDir, dir, {recursive: true});
        const server = await serve(dir, {maxAge: HOST_MAX_AGE_S});
        const context = await browser.createBrowserContext();
        try {
          const page = await openPage(context, server.url);
          await page.evaluate(() => navigator.serviceWorker.ready);
          await waitFor(page, () => navigator.serviceWorker.controller !== null);
          const oldTitle = await page.title();
          // A new build: a changed page, and the service worker that names it.
          const newTitle = `${oldTitle} (new)`;
          const html = join(dir, 'index.html');
          writeFileSync(html, readFileSync(html, 'utf8').replace(`<title>${oldTitle}</title>`, `<title>${newTitle}</title>`));
          const version = writeServiceWorker(SW_TEMPLATE, dir);
          // A reload finds the new worker, which takes the page and reloads it.
          await page.reload();
          await waitFor(page, (t) => document.title === t, newTitle);
          await started(page);
          await noticeHas(page, 'updated to its new version');
          const caches = await page.evaluate(async () => {
            const names = await self.caches.keys();
            const page = await (await self.caches.open(names[0])).match('index.html');
            return {names, title: /<title>(.*)<\/title>/.exec(await page.text())[1]};
          });
          assert(JSON.stringify(caches.names) === JSON.stringify([`mxp-playground-${version}`]), `caches: ${caches.names}`);
          assert(caches.title === newTitle, `the cache keeps the page titled ${caches.title}`);
        } finally {
          await context.close();
          await server.close();
          rmSync(dir, {recursive: true, force: true});
        }
      });

check('once loaded, the page works with its server gone', async ({page, server}) => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await waitFor(page, () => navigator.serviceWorker.controller !== null);
  const before = await hooks(page, 'outputText()');
  await server.close();
  await page.reload();
  await started(page);
  assert(await hooks(page, 'outputText()') === before, 'the same expansion as before');
});
