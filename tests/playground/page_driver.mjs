// Driving the playground in headless Chromium with the pinned puppeteer-core,
// as a person does: what the browser test and the typing benchmark share.

import {existsSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join} from 'node:path';

export const SKIP = 77;
export const STEP_TIMEOUT_MS = 20000;
export const VIEWPORT = {width: 1100, height: 600};
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

// Ends the process: skipped, or failed when every part is required (CI).
export function missing(what) {
  console.log(`${what}: ${process.env.MXP_PLAYGROUND_REQUIRED ? 'failed' : 'skipped'}`);
  process.exit(process.env.MXP_PLAYGROUND_REQUIRED ? 1 : SKIP);
}

// Chromium with puppeteer-core from nodeModules, once the site is there.
export async function launchBrowser(siteDir, nodeModules) {
  if (!existsSync(CHROMIUM)) missing(`no Chromium at ${CHROMIUM}`);
  if (!existsSync(join(siteDir, 'index.html'))) missing(`no playground built in ${siteDir} (playground/build.sh)`);
  let puppeteer;
  try {
    puppeteer = createRequire(join(nodeModules, 'package.json'))('puppeteer-core');
  } catch {
    missing(`no puppeteer-core in ${nodeModules} (playground/install_npm.sh)`);
  }
  return puppeteer.launch({executablePath: CHROMIUM, headless: true, args: ['--no-sandbox']});
}

export const hooks = (page, expr) => page.evaluate(`window.mxpPlayground.${expr}`);

// Waits until fn(...args) holds in the page; a failure says what for.
export async function waitFor(page, fn, ...args) {
  try {
    return await page.waitForFunction(fn, {timeout: STEP_TIMEOUT_MS, polling: 20}, ...args);
  } catch (e) {
    const what = fn.toString().replace(/\s+/g, ' ').slice(0, 160);
    throw new Error(`${e.message} waiting for ${what}${args.length ? ` with ${JSON.stringify(args).slice(0, 160)}` : ''}`);
  }
}

export async function started(page) {
  await waitFor(page, () => window.mxpPlayground && window.mxpPlayground.timings.firstExpansion !== null);
}

export async function openPage(context, url, viewport = VIEWPORT) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(url);
  await started(page);
  return page;
}

// Selects the whole text of the editor. Focused, not clicked: a click in
// the middle of a long line may land beyond the pane.
export async function selectAll(page) {
  await page.focus('#source .cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
}

// Replaces the text of the file in the editor as an input method does, in
// one piece, newlines and all.
export async function setSource(page, text) {
  await selectAll(page);
  await page.keyboard.sendCharacter(text);
}

// Replaces it as a paste does, which a huge text needs.
export async function pasteSource(page, text) {
  await selectAll(page);
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.querySelector('#source .cm-content').dispatchEvent(
        new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  }, text);
}

export async function outputHas(page, text) {
  await waitFor(page, (t) => window.mxpPlayground.outputText().includes(t), text);
}

export async function statusHas(page, text) {
  await waitFor(page, (t) => document.getElementById('status').textContent.includes(t), text);
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

export async function noticeHas(page, text) {
  await waitFor(page, (t) => !document.getElementById('notice').hidden &&
                             document.getElementById('notice-text').textContent.includes(t), text);
}

// Clicks near the start of line (1-based) of an editor pane ("source" or
// "output"), as a person does: where it is, without scrolling anything.
const CLICK_INTO_LINE_PX = 24;
export async function clickLine(page, pane, line) {
  const handle = await waitFor(page, (p, n) => {
    const lines = document.querySelectorAll(`#${p} .cm-line`);
    return lines.length >= n && lines[n - 1];
  }, pane, line);
  const box = await handle.boundingBox();
  await page.mouse.click(box.x + CLICK_INTO_LINE_PX, box.y + box.height / 2);
}

// Loads the example of the menu titled title.
export async function chooseExample(page, title) {
  const titles = await page.$$eval('#examples option', (os) => os.map((o) => o.textContent));
  const at = titles.indexOf(title);
  if (at < 1) throw new Error(`no example "${title}" in ${JSON.stringify(titles)}`);
  await page.select('#examples', String(at - 1));
  return String(at - 1);
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// A browser test's checks, in order: check(name, fn) adds one; fn gets
// {page, browser, server, url, siteDir, shotDir}.
export function checkList() {
  const checks = [];
  return {checks, check: (name, fn) => checks.push({name, fn})};
}
