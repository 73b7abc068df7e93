// The browser test's checks of what the page looks like: a phone, a small
// laptop and a desktop screen (by screenshot and by the boxes of its
// parts), the focus shown, the colours in light and dark, and the README's
// screenshot. Each check opens its own page.

import {join} from 'node:path';

import {assert, checkList, chooseExample, clickLine, openPage, outputHas, setSource, statusHas, waitFor} from './page_driver.mjs';

const {checks, check} = checkList();
export {checks};

// A source with three problems (two errors, a warning) and an expansion
// longer than any screen, whose last line is END.
const LONG_SOURCE = ['; a long expansion and three problems', 'X\tEQU\t1/0', 'M\t%MACRO\tA', '\tdb\tA', '\t%ENDM',
                     '\tM\t1, 2', '\t%REPT\t80', '\tnop', '\t%ENDREPT', '\t%IF\tUNDEFINED', '\t%ENDIF', '\tdb\t1',
                     '\tEND'].join('\n') + '\n';
const LAST_LINE = '\tEND';
const PROBLEMS = 3;

const SCREENS = [
  {name: '390x844', viewport: {width: 390, height: 844, isMobile: true, hasTouch: true}, narrow: true},
  {name: '1024x768', viewport: {width: 1024, height: 768}, narrow: false},
  {name: '1440x900', viewport: {width: 1440, height: 900}, narrow: false},
];
const MIN_CONTRAST = 4.5;

// The boxes of the page's parts, null for one not shown, and the page's size.
function boxes() {
  const box = (selector) => {
    const e = document.querySelector(selector);
    if (!e || e.getClientRects().length === 0) return null;
    const r = e.getBoundingClientRect();
    return {top: r.top + scrollY, bottom: r.bottom + scrollY, left: r.left, right: r.right};
  };
  return {
    header: box('header'), views: box('#views'), source: box('#source-section'), output: box('#output-section'),
    footer: box('footer'), status: box('#status'), problems: box('#diagnostics'),
    page: {width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight},
    screen: {width: innerWidth, height: innerHeight},
  };
}

const overlap = (a, b) => a && b && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// Scrolls the output pane and the page to the end: the last line must then
// be on the screen, inside its pane.
async function lastLineReachable(page) {
  await page.$eval('#output .cm-scroller', (s) => {
    s.scrollTop = s.scrollHeight;
  });
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await page.$eval('#output-section', (s) => s.scrollIntoView({block: 'end'}));
  return waitFor(page, (last) => {
    // After END's line end, an empty line.
    const lines = [...document.querySelectorAll('#output .cm-line')];
    const line = lines[lines.length - 2];
    if (!line || line.textContent !== last || lines[lines.length - 1].textContent !== '') return false;
    const r = line.getBoundingClientRect();
    const pane = document.querySelector('#output .cm-scroller').getBoundingClientRect();
    return r.top >= pane.top && r.bottom <= pane.bottom + 1 && r.top >= 0 && r.bottom <= innerHeight;
  }, LAST_LINE);
}

for (const screen of SCREENS) {
  check(`at ${screen.name} every part has its own place, the page scrolls where it must, the last line is reachable`,
        async ({browser, url, shotDir}) => {
          const context = await browser.createBrowserContext();
          const page = await openPage(context, url, screen.viewport);
          await setSource(page, LONG_SOURCE);
          await waitFor(page, (n) => document.querySelectorAll('#diagnostics li').length === n, PROBLEMS);
          await page.click('#notice-close').catch(() => {});
          await page.evaluate(() => window.scrollTo(0, 0));
          await page.screenshot({path: join(shotDir, `playground-${screen.name}.png`)});
          let b = await page.evaluate(boxes);
          assert(b.page.width <= b.screen.width, `the page is ${b.page.width} px wide on a ${b.screen.width} px screen`);
          if (screen.narrow) {
            assert(b.views && b.source && !b.output && !b.problems, `one pane, the source: ${JSON.stringify(b)}`);
            assert(b.views.bottom <= b.source.top && b.source.bottom <= b.footer.top, `in order: ${JSON.stringify(b)}`);
            await page.click('#views .tab:nth-child(2) [role=tab]');
            b = await page.evaluate(boxes);
            assert(b.output && !b.source && b.output.bottom <= b.status.top, `one pane, the output: ${JSON.stringify(b)}`);
            await lastLineReachable(page);
            await page.screenshot({path: join(shotDir, `playground-${screen.name}-output.png`)});
            await page.click('#views .tab:nth-child(3) [role=tab]');
            b = await page.evaluate(boxes);
            assert(b.problems && !b.source && !b.output, `the problems alone: ${JSON.stringify(b)}`);
            const tab = await page.$eval('#views [aria-selected=true]', (t) => t.textContent);
            assert(tab === `Problems (${PROBLEMS})`, `the problems tab: ${tab}`);
            // A problem leads to its line, in the source pane.
            await page.click('#diagnostics li.error button');
            await waitFor(page, () => document.body.dataset.view === 'source' &&
                                      document.querySelector('#source .cm-editor').getClientRects().length > 0);
          } else {
            assert(!b.views && b.source && b.output && !overlap(b.source, b.output) && b.source.right <= b.output.left,
                   `the panes side by side: ${JSON.stringify(b)}`);
            for (const part of ['source', 'output']) {
              assert(!overlap(b[part], b.footer) && !overlap(b[part], b.header), `${part} overlaps: ${JSON.stringify(b)}`);
            }
            assert(b.page.height <= b.screen.height && b.footer.bottom <= b.screen.height,
                   `the page fits the screen: ${JSON.stringify(b)}`);
            await lastLineReachable(page);
          }
          await context.close();
        });
}

// The contrast of every text of the page against the background it is
// drawn on (WCAG's formula), the least of them, and where.
function leastContrast() {
  const rgb = (text) => (text.match(/[\d.]+/g) || []).map(Number);
  const luminance = ([r, g, b]) => {
    const channel = (v) => {
      v /= 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const backgroundOf = (e) => {
    for (; e; e = e.parentElement) {
      const c = rgb(getComputedStyle(e).backgroundColor);
      if (c.length === 3 || (c.length === 4 && c[3] === 1)) return c.slice(0, 3);
    }
    return [255, 255, 255];
  };
  let least = {ratio: Infinity};
  const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = texts.nextNode(); node; node = texts.nextNode()) {
    const e = node.parentElement;
    if (!node.textContent.trim() || e.closest('[hidden], .visually-hidden') || e.getClientRects().length === 0) continue;
    const [l1, l2] = [luminance(rgb(getComputedStyle(e).color)), luminance(backgroundOf(e))].sort((a, b) => b - a);
    const ratio = (l1 + 0.05) / (l2 + 0.05);
    if (ratio < least.ratio) least = {ratio, text: node.textContent.slice(0, 40), where: e.className || e.tagName};
  }
  return least;
}

for (const scheme of ['light', 'dark']) {
  check(`in the ${scheme} scheme every text contrasts at least ${MIN_CONTRAST}:1, and focus is shown`,
        async ({browser, url}) => {
          const context = await browser.createBrowserContext();
          const page = await context.newPage();
          await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
          await page.setViewport({width: 1200, height: 800});
          await page.goto(url);
          await waitFor(page, () => window.mxpPlayground && window.mxpPlayground.timings.firstExpansion !== null);
          await setSource(page, LONG_SOURCE);
          await waitFor(page, (n) => document.querySelectorAll('#diagnostics li').length === n, PROBLEMS);
          await clickLine(page, 'source', 2);  // an active line with a diagnostic's tint
          const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
          const dark = /rgb\((\d+), (\d+), (\d+)\)/.exec(background).slice(1).every((v) => Number(v) < 64);
          assert(dark === (scheme === 'dark'), `the page's background in the ${scheme} scheme: ${background}`);
          const least = await page.evaluate(leastContrast);
          assert(least.ratio >= MIN_CONTRAST, `${least.ratio.toFixed(2)}:1 for "${least.text}" (${least.where})`);
          // Focus moved by keyboard is drawn.
          await page.click('#include');
          await page.keyboard.press('Tab');
          const outline = await page.evaluate(() => {
            const style = getComputedStyle(document.activeElement);
            return [document.activeElement.id, style.outlineStyle, parseFloat(style.outlineWidth)];
          });
          assert(outline[0] === 'share' && outline[1] !== 'none' && outline[2] >= 2, `focus: ${JSON.stringify(outline)}`);
          await context.close();
        });
}

check('the screenshot: hello.asm with its block marked on both sides', async ({browser, url, screenshot}) => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, url);
  await chooseExample(page, 'examples/hello.asm');
  await outputHas(page, "??0000\tDB\t'Hello, world!'");
  await statusHas(page, 'Exit status 0.');
  await clickLine(page, 'source', 22);  // %ENDREPT: the block's expansion
  await waitFor(page, () => document.querySelectorAll('#output .cm-mapped').length > 3);
  await page.click('#notice-close');
  await page.screenshot({path: screenshot});
  await context.close();
});
