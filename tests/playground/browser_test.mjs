// The playground in headless Chromium, driven by the pinned puppeteer-core,
// as a person uses it: typing, tabs, diagnostics, links, examples, bad
// input, and offline. Takes the README's screenshot and prints how soon
// the first expansion shows after the module has loaded.
//
// Usage: node browser_test.mjs SITE_DIR NODE_MODULES SCREENSHOT
// Exits 77 when Chromium (CHROMIUM, default /usr/bin/chromium), the built
// site or puppeteer-core is missing, unless MXP_PLAYGROUND_REQUIRED is set,
// as in CI, where that fails the test. DEBUG=1 prints each failure's stack.

import {existsSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join, resolve} from 'node:path';

import {serve} from './static_server.mjs';

const SKIP = 77;
const STEP_TIMEOUT_MS = 20000;
const TIMING_LOADS = 5;
// Sanity bounds: the README gives the figures measured on a quiet machine.
const FIRST_EXPANSION_MAX_MS = 1000;
const PAGE_STALL_MAX_MS = 600;
const HUGE_PASTE_LINES = 200000;  // about 2 MB
const VIEWPORT = {width: 1100, height: 600};
const CLICK_INTO_LINE_PX = 24;

const [siteDir, nodeModules, screenshot] = process.argv.slice(2).map((p) => p && resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

function missing(what) {
  console.log(`${what}: ${process.env.MXP_PLAYGROUND_REQUIRED ? 'failed' : 'skipped'}`);
  process.exit(process.env.MXP_PLAYGROUND_REQUIRED ? 1 : SKIP);
}
if (!screenshot) {
  console.error('usage: node browser_test.mjs SITE_DIR NODE_MODULES SCREENSHOT');
  process.exit(2);
}
if (!existsSync(chromium)) missing(`no Chromium at ${chromium}`);
if (!existsSync(join(siteDir, 'index.html'))) missing(`no playground built in ${siteDir} (playground/build.sh)`);
let puppeteer;
try {
  puppeteer = createRequire(join(nodeModules, 'package.json'))('puppeteer-core');
} catch {
  missing(`no puppeteer-core in ${nodeModules} (playground/install_npm.sh)`);
}

// ---- Helpers on the page

const hooks = (page, expr) => page.evaluate(`window.mxpPlayground.${expr}`);

async function waitFor(page, fn, ...args) {
  return page.waitForFunction(fn, {timeout: STEP_TIMEOUT_MS, polling: 20}, ...args);
}

async function started(page) {
  await waitFor(page, () => window.mxpPlayground && window.mxpPlayground.timings.firstExpansion !== null);
}

async function openPage(context, url) {
  const page = await context.newPage();
  await page.setViewport(VIEWPORT);
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(url);
  await started(page);
  return page;
}

async function selectAll(page) {
  await page.click('#source .cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
}

// Replaces the text of the file in the editor key by key: Tab indents,
// Enter keeps the line's indentation.
async function typeSource(page, text) {
  await selectAll(page);
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// Replaces it as an input method does, in one piece, newlines and all.
async function setSource(page, text) {
  await selectAll(page);
  await page.keyboard.sendCharacter(text);
}

async function outputHas(page, text) {
  await waitFor(page, (t) => window.mxpPlayground.outputText().includes(t), text);
}

async function statusHas(page, text) {
  await waitFor(page, (t) => document.getElementById('status').textContent.includes(t), text);
}

async function noticeHas(page, text) {
  await waitFor(page, (t) => !document.getElementById('notice').hidden &&
                             document.getElementById('notice-text').textContent.includes(t), text);
}

// Clicks near the start of line (1-based) of an editor pane ("source" or
// "output"), as a person does: where it is, without scrolling anything.
async function clickLine(page, pane, line) {
  const handle = await waitFor(page, (p, n) => {
    const lines = document.querySelectorAll(`#${p} .cm-line`);
    return lines.length >= n && lines[n - 1];
  }, pane, line);
  const box = await handle.boundingBox();
  await page.mouse.click(box.x + CLICK_INTO_LINE_PX, box.y + box.height / 2);
}

async function tabNames(page) {
  return page.$$eval('#file-tabs .tab-name', (tabs) => tabs.map((t) => t.textContent));
}

async function tabOf(page, name) {
  for (const tab of await page.$$('#file-tabs .tab')) {
    if ((await tab.$eval('.tab-name', (t) => t.textContent)) === name) return tab;
  }
  throw new Error(`no tab ${name}`);
}

async function clickTab(page, name, count = 1) {
  await (await (await tabOf(page, name)).$('.tab-name')).click({count});
}

// The longest time the page's own thread did not answer while fn ran.
async function longestStall(page, fn) {
  await page.evaluate(() => {
    window.stall = {last: performance.now(), most: 0};
    window.stallTimer = setInterval(() => {
      const now = performance.now();
      window.stall.most = Math.max(window.stall.most, now - window.stall.last);
      window.stall.last = now;
    }, 10);
  });
  await fn();
  return page.evaluate(() => {
    clearInterval(window.stallTimer);
    return window.stall.most;
  });
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// ---- The checks, in order: later ones use the work that earlier ones left.

// Typed: the lines after the second keep its tab.
const MACRO_KEYS = 'TWICE %MACRO X\n\tmov ax, X\nadd ax, X\n%ENDM\nTWICE 7\nEND\n';
const checks = [];
const check = (name, fn) => checks.push({name, fn});
let linkOfWork = null;

check('typing a macro and a call shows its expansion, and each side marks the other', async ({page}) => {
  await typeSource(page, MACRO_KEYS);
  const typed = 'TWICE %MACRO X\n\tmov ax, X\n\tadd ax, X\n\t%ENDM\n\tTWICE 7\n\tEND\n\t';
  assert(await hooks(page, 'sourceText()') === typed, 'the source as typed');
  await outputHas(page, '\tmov ax, 7');
  await outputHas(page, '\tadd ax, 7');
  await statusHas(page, 'Exit status 0.');
  // The call line became the call, the listing controls and two lines.
  await clickLine(page, 'source', 5);
  await waitFor(page, () => document.querySelectorAll('#output .cm-mapped').length === 5);
  const mapped = await page.$$eval('#output .cm-mapped', (ls) => ls.map((l) => l.textContent));
  assert(mapped[0].includes(';TWICE 7') && mapped[2].includes('mov ax, 7'), `marked: ${JSON.stringify(mapped)}`);
  // And back: a line of the expansion marks its body line and the call.
  await clickLine(page, 'output', 1);
  await clickLine(page, 'output', 8);
  await waitFor(page, () => [...document.querySelectorAll('#source .cm-mapped')].map((l) => l.textContent).join('|') ===
                            '\tadd ax, X|\tTWICE 7');
});

check('an error is listed, marked at its line, and a click on it goes there', async ({page}) => {
  await setSource(page, '\tnop\nX\tEQU\t1/0\n\tEND\n');
  await waitFor(page, () => document.querySelector('#diagnostics li.error'));
  const listed = await page.$eval('#diagnostics li.error', (li) => li.textContent);
  assert(listed === 'prog.asm:2 Error   P2017: Division by zero', `listed: ${listed}`);
  const marked = await page.$$eval('#source .cm-diagnostic-error', (ls) => ls.map((l) => l.textContent));
  assert(marked.length === 1 && marked[0] === 'X\tEQU\t1/0', `marked: ${JSON.stringify(marked)}`);
  await outputHas(page, '-----> prog.asm:2 Error   P2017: Division by zero');
  await clickLine(page, 'source', 3);
  await page.click('#diagnostics li.error button');
  await waitFor(page, () => window.mxpPlayground.cursorLine() === 2);
});

check('a file added in a tab is included, and its lines lead back to it', async ({page}) => {
  await page.click('#add-file');
  const input = await waitFor(page, () => document.querySelector('.tab-rename'));
  await input.evaluate((i) => i.select());
  await page.keyboard.type('defs.inc\n');
  await waitFor(page, () => window.mxpPlayground.activeFile() === 'defs.inc');
  await setSource(page, 'VALUE\tEQU\t42\n');
  await clickTab(page, 'prog.asm');
  await setSource(page, '\t%INCLUDE defs.inc\n\tDW\tVALUE\n\tEND\n');
  await outputHas(page, 'VALUE\tEQU\t42');
  await outputHas(page, '$RESETLN');
  assert(JSON.stringify(await tabNames(page)) === '["prog.asm","defs.inc"]', 'tabs');
  await clickLine(page, 'output', 2);
  await waitFor(page, () => window.mxpPlayground.activeFile() === 'defs.inc');
  await clickTab(page, 'prog.asm');
});

check('a file is not renamed to a name taken, and a deleted one comes back with Undo', async ({page}) => {
  const text = await page.evaluate(() => window.mxpPlayground.outputText());
  await clickTab(page, 'defs.inc', 2);
  const input = await waitFor(page, () => document.querySelector('.tab-rename'));
  await input.evaluate((i) => i.select());
  await page.keyboard.type('PROG.ASM\n');
  await noticeHas(page, 'There is a file "PROG.ASM" already.');
  await page.keyboard.press('Escape');
  assert(JSON.stringify(await tabNames(page)) === '["prog.asm","defs.inc"]', 'tabs after the clash');
  await (await (await tabOf(page, 'defs.inc')).$('.tab-delete')).click();
  await noticeHas(page, 'Deleted defs.inc.');
  await outputHas(page, "P2000: Can't open include file 'DEFS.INC'");
  await page.click('#notice-action');
  await waitFor(page, (t) => window.mxpPlayground.outputText() === t, text);
  assert(JSON.stringify(await tabNames(page)) === '["prog.asm","defs.inc"]', 'tabs after the undo');
  await clickTab(page, 'prog.asm');
});

check('a shared link brings back every file in a fresh browser', async ({page, browser}) => {
  await page.click('#share');
  await noticeHas(page, 'Link');
  linkOfWork = await page.$eval('#link', (box) => box.value);
  assert(linkOfWork.includes('#s='), `link: ${linkOfWork}`);
  const expected = await hooks(page, 'outputText()');
  const fresh = await browser.createBrowserContext();
  const other = await openPage(fresh, linkOfWork);
  await outputHas(other, 'VALUE\tEQU\t42');
  assert(JSON.stringify(await tabNames(other)) === '["prog.asm","defs.inc"]', 'tabs of the link');
  assert(await hooks(other, 'outputText()') === expected, 'the same expansion');
  await fresh.close();
});

check('a link that does not decode says so and keeps the work', async ({page, browser, url}) => {
  const work = await hooks(page, 'sourceText()');
  await new Promise((r) => setTimeout(r, 500));  // the work is saved
  for (const bad of ['#s=bm90IGEgbGluaw', '#s=%%%', linkOfWork.split('#')[1].slice(0, -40)]) {
    const other = await openPage(browser.defaultBrowserContext(), url + (bad.startsWith('#') ? bad : '#' + bad));
    await noticeHas(other, 'This link cannot be opened: ');
    assert(await hooks(other, 'sourceText()') === work, `the work after ${bad}`);
    assert(JSON.stringify(await tabNames(other)) === '["prog.asm","defs.inc"]', 'tabs kept');
    await other.close();
  }
});

check('a source that expands without end stops at the bound, and the page keeps answering', async ({page}) => {
  const endless = '\t%REPT 30000\n\t%REPT 30000\n\tnop\n\t%ENDREPT\n\t%ENDREPT\n\tEND\n';
  const stall = await longestStall(page, async () => {
    await setSource(page, endless);
    await statusHas(page, 'Stopped after 1,000,000 lines');
    // The block's closing line marks where its expansion begins.
    await clickLine(page, 'source', 5);
    await waitFor(page, () => document.querySelectorAll('#output .cm-mapped').length > 10);
  });
  assert(stall < PAGE_STALL_MAX_MS, `the page stalled ${stall.toFixed(0)} ms`);
  assert(await hooks(page, 'sourceText()') === endless, 'the source as typed');
  await setSource(page, '\tnop\n\tEND\n');
  await statusHas(page, 'Exit status 0.');
  console.log(`  longest stall while it ran and its closing line was marked: ${stall.toFixed(0)} ms`);
});

check('a huge paste is kept whole and expanded; it is too large for a link, and says so', async ({page}) => {
  const lines = [];
  for (let i = 0; i < HUGE_PASTE_LINES; ++i) lines.push(`\tDB\t${i}`);
  const huge = lines.join('\n') + '\n\tEND\n';
  await selectAll(page);
  const started = Date.now();
  const stall = await longestStall(page, async () => {
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.querySelector('#source .cm-content').dispatchEvent(
          new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
    }, huge);
    await outputHas(page, `\tDB\t${HUGE_PASTE_LINES - 1}\n\tEND`);
  });
  console.log(`  ${(huge.length / 1e6).toFixed(1)} MB pasted and expanded in ${Date.now() - started} ms; ` +
              `longest stall ${stall.toFixed(0)} ms`);
  assert(await page.evaluate((n) => window.mxpPlayground.sourceText().length === n, huge.length), 'the paste whole');
  await page.click('#share');
  await noticeHas(page, 'Too large for a link');
  await setSource(page, '\tnop\n\tEND\n');
  await statusHas(page, 'Exit status 0.');
});

check('an example from the menu replaces the work, which comes back at a click', async ({page}) => {
  const work = await hooks(page, 'sourceText()');
  const titles = await page.$$eval('#examples option', (os) => os.map((o) => o.textContent));
  const manual = titles.indexOf('Manual: A source that uses a macro, a block and a condition') - 1;
  assert(manual >= 0 && titles.includes('examples/hello.asm'), `menu: ${JSON.stringify(titles)}`);
  await page.select('#examples', String(manual));
  await outputHas(page, '        push    bx');
  await noticeHas(page, 'Your previous work is kept.');
  await page.click('#notice-action');
  await waitFor(page, (t) => window.mxpPlayground.sourceText() === t, work);
  assert(JSON.stringify(await tabNames(page)) === '["prog.asm","defs.inc"]', 'tabs back');
});

check('the first expansion follows the module at once', async ({browser, url}) => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, url);
  const gaps = [];
  for (let i = 0; i < TIMING_LOADS; ++i) {
    await page.reload();
    await started(page);
    const t = await hooks(page, 'timings');
    gaps.push(t.firstExpansion - t.moduleLoaded);
  }
  await context.close();
  gaps.sort((a, b) => a - b);
  const median = gaps[Math.floor(gaps.length / 2)];
  console.log(`  first expansion after the module loaded: median ${median.toFixed(1)} ms of ${TIMING_LOADS} loads ` +
              `(${gaps.map((g) => g.toFixed(1)).join(', ')})`);
  assert(median < FIRST_EXPANSION_MAX_MS, `median ${median} ms`);
});

check('the screenshot: hello.asm with its macro call marked on both sides', async ({browser, url}) => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, url);
  const titles = await page.$$eval('#examples option', (os) => os.map((o) => o.textContent));
  await page.select('#examples', String(titles.indexOf('examples/hello.asm') - 1));
  await outputHas(page, "MSG\tDB\t'Hello, world!'".replace('MSG', '??0000'));
  await clickLine(page, 'source', 22);  // %ENDREPT: the block's expansion
  await waitFor(page, () => document.querySelectorAll('#output .cm-mapped').length > 3);
  await page.click('#notice-close');
  await page.screenshot({path: screenshot});
  await context.close();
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

// ---- Run

const server = await serve(siteDir);
const browser = await puppeteer.launch({executablePath: chromium, headless: true, args: ['--no-sandbox']});
let failed = 0;
try {
  const page = await openPage(browser.defaultBrowserContext(), server.url);
  for (const {name, fn} of checks) {
    try {
      await fn({page, browser, server, url: server.url});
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
