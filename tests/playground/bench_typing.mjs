// How fast the page answers typing, on sources of 1,000 and 20,000 lines:
// for each keystroke, the time to the next paint (the key shown in the
// editor, by the browser's Event Timing) and to the paint of the first
// expansion that holds it, and the page's long tasks (over 50 ms) while
// typing. Prints medians, 90th percentiles and maxima. A benchmark, not a
// test: it fails nothing.
//
// Usage: node bench_typing.mjs SITE_DIR NODE_MODULES [LINES...]

import {resolve} from 'node:path';

import {hooks, launchBrowser, median, openPage, pasteSource, waitFor} from './page_driver.mjs';
import {serve} from './static_server.mjs';

const KEYS = 'abcdefghijklmnopqrstuvwxyz0123';
const KEY_INTERVAL_MS = 120;
const SETTLE_MS = 1500;
const EVENT_TIMING_MIN_MS = 16;  // the least threshold the browser takes
const SIZES = [1000, 20000];
const MARK = '; typed here: ';

// A source of about `lines` lines in groups of 14: a macro with a local
// label, a macro with a %FOR, %IF/%ELSE and %REPT blocks, plain lines; a
// comment line to type into before END.
function generatedSource(lines) {
  const head = [
    'COPY\t%MACRO\tDST, SRC', '\t%LOCAL\tAGAIN', 'AGAIN:\tmov\tDST, SRC', '\tloop\tAGAIN', '\t%ENDM',
    'PUSHALL\t%MACRO\tREGS', '\t%FOR\tR IN REGS', '\tpush\tR', '\t%ENDFOR', '\t%ENDM',
  ];
  const out = [...head];
  for (let g = 0; out.length + 14 <= lines - 2; ++g) {
    out.push(`; group ${g}`, `L${g}:\tnop`, `\tCOPY\tax, ${g}`, '\tPUSHALL\t<ax, bx, cx>',
             `\t%IF\t${g} AND 1`, `\tdb\t${g}`, '\t%ELSE', `\tdw\t${g}`, '\t%ENDIF',
             '\t%REPT\t2', '\tnop', '\t%ENDREPT', `\tmov\tax, ${g}`, '\tadd\tax, bx');
  }
  while (out.length < lines - 2) out.push('\tnop');
  out.push(MARK, '\tEND');
  return out.join('\n') + '\n';
}

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const ms = (v) => (Number.isFinite(v) ? `${v.toFixed(0)} ms` : 'n/a');

// Records, in the page, each keydown's time, its time to the next paint
// by the browser's own account (Event Timing, which names only the keys
// that took 16 ms or more), and the long tasks; each call starts anew.
function instrument(threshold) {
  const fresh = !window.bench;
  window.bench = {keys: [], longTasks: [], paints: []};
  if (!fresh) return;
  document.addEventListener('keydown', (event) => window.bench.keys.push(event.timeStamp), true);
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.bench.longTasks.push({at: e.startTime, ms: e.duration});
  }).observe({type: 'longtask'});
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === 'keydown') window.bench.paints.push(e.duration);
  }).observe({type: 'event', durationThreshold: threshold});
}

async function measure(page, lines) {
  await pasteSource(page, generatedSource(lines));
  await waitFor(page, () => window.mxpPlayground.status().startsWith('Exit status'));
  // The cursor at the end of the comment line before END, by keys.
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('End');
  await new Promise((r) => setTimeout(r, SETTLE_MS));
  await page.evaluate(instrument, EVENT_TIMING_MIN_MS);
  const begin = await page.evaluate(() => performance.now());
  await page.keyboard.type(KEYS, {delay: KEY_INTERVAL_MS});
  await new Promise((r) => setTimeout(r, SETTLE_MS));
  await waitFor(page, (mark, keys) => window.mxpPlayground.outputText().includes(mark + keys), MARK, KEYS);
  const {keys, longTasks, paints} = await page.evaluate(() => window.bench);
  const shown = await hooks(page, 'timings.shown');
  const submitted = await hooks(page, 'timings.submitted');
  // A key's expansion: the first shown from a run asked for after the key.
  const toExpansion = keys.map((at) => {
    const job = submitted.find((s) => s.at >= at);
    const seen = job && shown.find((s) => s.id >= job.id);
    return seen ? seen.at - at : NaN;
  }).filter(Number.isFinite);
  // The keys that Event Timing leaves out took less than its threshold.
  const toPaint = [...paints, ...Array(Math.max(0, keys.length - paints.length)).fill(EVENT_TIMING_MIN_MS)];
  const typing = longTasks.filter((t) => t.at >= begin);
  const figures = (values) => `median ${ms(median(values))}, p90 ${ms(percentile(values, 0.9))}, max ${ms(Math.max(...values))}`;
  console.log(`${String(lines).padStart(6)} lines: key to paint ${figures(toPaint)} ` +
              `(${keys.length - paints.length} of ${keys.length} keys under ${EVENT_TIMING_MIN_MS} ms); ` +
              `key to expansion painted ${figures(toExpansion)}; long tasks while typing ${typing.length}` +
              (typing.length ? `, the longest ${ms(Math.max(...typing.map((t) => t.ms)))}` : ''));
}

const [siteDir, nodeModules] = process.argv.slice(2, 4).map((p) => p && resolve(p));
if (!nodeModules) {
  console.error('usage: node bench_typing.mjs SITE_DIR NODE_MODULES [LINES...]');
  process.exit(2);
}
const sizes = process.argv.length > 4 ? process.argv.slice(4).map(Number) : SIZES;
const server = await serve(siteDir);
const browser = await launchBrowser(siteDir, nodeModules);
try {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, server.url);
  for (const lines of sizes) await measure(page, lines);
} finally {
  await browser.close();
  await server.close();
}
