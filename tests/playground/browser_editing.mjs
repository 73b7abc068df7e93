// The browser test's checks of editing, in order on one page: later ones
// use the work that earlier ones left. Typing, tabs, diagnostics, links,
// bad input, the examples menu, the output tabs and the status.

import {
  assert, checkList, chooseExample, clickLine, hooks, noticeHas, outputHas, openPage, pasteSource, selectAll, setSource,
  statusHas, waitFor,
} from './page_driver.mjs';

const PAGE_STALL_MAX_MS = 600;
const HUGE_PASTE_LINES = 200000;  // about 2 MB

// ---- Helpers on the page

// Replaces the text of the file in the editor key by key: Tab types a tab,
// Enter starts the next line at column 1 or the first tab stop.
async function typeSource(page, text) {
  await selectAll(page);
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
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

// ---- The checks

// Typed: Enter under an indented line starts at the first tab stop.
const MACRO_KEYS = 'TWICE %MACRO X\n\tmov ax, X\nadd ax, X\n%ENDM\nTWICE 7\nEND\n';
const {checks, check} = checkList();
export {checks};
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

// A run that reads its million lines slowly (each a sum of a hundred
// terms) and writes little: a second or so.
const SLOW_SOURCE = `\t%REPT 30000\n\t%REPT 30000\n\t%IF ${Array(100).fill('1').join('+')} GT 0\n\t%ENDIF\n` +
                    '\t%ENDREPT\n\t%ENDREPT\n\tEND\n';

check('while a run takes long the page says it is updating and marks the output as older than the source', async ({page}) => {
  // Each status the page shows, and whether the output is marked meanwhile.
  await page.evaluate(() => {
    window.statuses = [];
    const note = () => window.statuses.push([document.getElementById('status').textContent,
                                             document.getElementById('output').classList.contains('stale')]);
    new MutationObserver(note).observe(document.getElementById('status'), {childList: true, characterData: true, subtree: true});
  });
  await setSource(page, SLOW_SOURCE);
  await statusHas(page, 'Stopped after 1,000,000 lines');
  const statuses = await page.evaluate(() => window.statuses);
  assert(JSON.stringify(statuses.map(([text, stale]) => [text.split(' ')[0], stale])) === '[["Updating…",true],["Stopped",false]]',
         `the statuses: ${JSON.stringify(statuses)}`);
  await setSource(page, '\tnop\n\tEND\n');
  await statusHas(page, 'Exit status 0.');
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
  const begun = Date.now();
  const stall = await longestStall(page, async () => {
    await pasteSource(page, huge);
    await outputHas(page, `\tDB\t${HUGE_PASTE_LINES - 1}\n\tEND`);
  });
  console.log(`  ${(huge.length / 1e6).toFixed(1)} MB pasted and expanded in ${Date.now() - begun} ms; ` +
              `longest stall ${stall.toFixed(0)} ms`);
  assert(await page.evaluate((n) => window.mxpPlayground.sourceText().length === n, huge.length), 'the paste whole');
  await page.click('#share');
  await noticeHas(page, 'Too large for a link');
  await setSource(page, '\tnop\n\tEND\n');
  await statusHas(page, 'Exit status 0.');
});

check('an example from the menu replaces the work, the menu shows it, and the work comes back at a click', async ({page}) => {
  const work = await hooks(page, 'sourceText()');
  const title = 'Manual: A source that uses a macro, a block and a condition';
  const chosen = await chooseExample(page, title);
  await outputHas(page, '        push    bx');
  await noticeHas(page, 'Your previous work is kept.');
  const shown = await page.$eval('#examples', (menu) => [menu.value, menu.selectedOptions[0].textContent]);
  assert(shown[0] === chosen && shown[1] === title, `the menu shows ${JSON.stringify(shown)}`);
  await page.click('#notice-action');
  await waitFor(page, (t) => window.mxpPlayground.sourceText() === t, work);
  assert(JSON.stringify(await tabNames(page)) === '["prog.asm","defs.inc"]', 'tabs back');
  assert(await page.$eval('#examples', (menu) => menu.selectedOptions[0].textContent) === 'Your own work',
         'the menu after the work came back');
});

// The keys of a person who types a Tab between fields and before each
// statement, and Enter after each line. Where Enter carried the indentation
// along, START: ended five tabs in, no label, and the call was never made.
const STAIRCASE_KEYS = [
  ['SWAP', '%MACRO', 'A, B'], ['', 'push', 'A'], ['', 'push', 'B'], ['', 'pop', 'A'], ['', 'pop', 'B'],
  ['', '%ENDM'], [], ['START:', 'SWAP', 'ax, bx'], ['', 'END'],
];
// Enter under an indented line starts at the first tab stop, so a Tab
// typed there makes two; a line left blank starts the next at column 1.
const STAIRCASE_TYPED = 'SWAP\t%MACRO\tA, B\n\tpush\tA\n\t\tpush\tB\n\t\tpop\tA\n\t\tpop\tB\n\t\t%ENDM\n\n' +
                        'START:\tSWAP\tax, bx\n\tEND\n\t';

check('typing with Tab between fields and Enter after lines keeps labels in column 1: the call is made', async ({page}) => {
  await selectAll(page);
  await page.keyboard.press('Backspace');
  for (const fields of STAIRCASE_KEYS) {
    for (const [i, field] of fields.entries()) {
      if (i > 0) await page.keyboard.press('Tab');
      await page.keyboard.type(field);
    }
    await page.keyboard.press('Enter');
  }
  const typed = await hooks(page, 'sourceText()');
  assert(typed === STAIRCASE_TYPED, `typed: ${JSON.stringify(typed)}`);
  await outputHas(page, 'START:\t;SWAP\tax, bx');
  await outputHas(page, '\t\tpop\tbx');
  await statusHas(page, 'Exit status 0.');
  assert(await page.$$eval('#diagnostics li', (items) => items.length) === 0, 'no diagnostics');
});

check('the editor says how to leave it by keyboard, and Escape then Tab does', async ({page}) => {
  const hint = await page.$eval('#editor-hint', (p) => ({text: p.textContent, height: p.getBoundingClientRect().height}));
  assert(hint.height > 0 && /Esc.*then.*Tab/.test(hint.text), `hint: ${JSON.stringify(hint)}`);
  const describedBy = await page.$eval('#source .cm-content', (c) => c.getAttribute('aria-describedby'));
  assert(describedBy === 'editor-hint', `the editor is described by ${describedBy}`);
  await clickLine(page, 'source', 1);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  const inEditor = await page.evaluate(() => document.querySelector('#source .cm-editor').contains(document.activeElement));
  assert(!inEditor, 'focus stayed in the editor');
  assert(await hooks(page, 'sourceText()') === STAIRCASE_TYPED, 'the source changed');
});

// Records what the live region says from now on, in window.spoken.
async function listenToSpoken(page) {
  await page.evaluate(() => {
    window.spoken = [];
    new MutationObserver(() => window.spoken.push(document.getElementById('status-spoken').textContent))
        .observe(document.getElementById('status-spoken'), {childList: true, characterData: true, subtree: true});
  });
}
// Longer than the page waits before it speaks an outcome.
const SPOKEN_SETTLED_MS = 1500;
const settled = () => new Promise((r) => setTimeout(r, SPOKEN_SETTLED_MS));
const shownOutputTab = (page) => page.$eval('#output-tabs [aria-selected=true]', (t) => t.textContent);

check('an option typed a letter at a time passes through fatal runs: the expansion comes back, only outcomes that stay are spoken',
      async ({page}) => {
        await listenToSpoken(page);
        // Typed quickly: TARGET=N, NA and NAS are fatal (no expansion), the
        // whole word is not.
        await page.click('#options');
        await page.keyboard.type('TARGET=NASM', {delay: 40});
        await outputHas(page, '%line ');
        assert(await shownOutputTab(page) === 'prog.mxp', 'the expansion is shown again');
        const label = await page.$eval('#output .cm-content', (c) => c.getAttribute('aria-label'));
        assert(label === 'Output: prog.mxp', `the viewer's name: ${label}`);
        await settled();
        const typedQuickly = await page.evaluate(() => window.spoken.splice(0));
        assert(!typedQuickly.some((text) => /Fatal/.test(text)), `spoken while typing: ${JSON.stringify(typedQuickly)}`);
        // A pause on a fatal prefix is spoken, then the outcome typed after it.
        for (let i = 0; i < 3; ++i) await page.keyboard.press('Backspace');
        await statusHas(page, 'Fatal error P8014');
        assert(await shownOutputTab(page) === 'Console', 'the console shown for a run without expansion');
        await settled();
        await page.keyboard.type('ASM', {delay: 40});
        await outputHas(page, '%line ');
        await settled();
        const spoken = await page.evaluate(() => window.spoken);
        assert(spoken.length === 2 && /^Fatal error P8014/.test(spoken[0]) && spoken[1] === 'Exit status 0.',
               `spoken: ${JSON.stringify(spoken)}`);
        // The console, once chosen, stays whatever the runs.
        await page.click('#output-tabs .tab:last-child [role=tab]');
        await outputHas(page, '(exit status 0)');
        await page.click('#options', {count: 3});
        await page.keyboard.press('Backspace');
        await statusHas(page, 'Exit status 0.');
        await outputHas(page, '(exit status 0)');
        assert(await shownOutputTab(page) === 'Console', 'the console kept');
        await page.click('#output-tabs .tab:first-child [role=tab]');
        await outputHas(page, 'START:\t;SWAP\tax, bx');
      });

check('file tabs are tabs: one selected, F2 renames, and focus comes back to the tab', async ({page}) => {
  const roles = await page.$$eval('#file-tabs [role=tab]', (tabs) => tabs.map((t) => [t.textContent, t.getAttribute('aria-selected'), t.tabIndex]));
  assert(JSON.stringify(roles) === '[["prog.asm","true",0],["defs.inc","false",-1]]', `tabs: ${JSON.stringify(roles)}`);
  assert(await page.$eval('#source .cm-content', (c) => c.getAttribute('aria-label')) === 'Source: prog.asm', 'the editor\'s name');
  await page.focus('#file-tabs [aria-selected=true]');
  await page.keyboard.press('ArrowRight');
  await waitFor(page, () => window.mxpPlayground.activeFile() === 'defs.inc');
  await page.keyboard.press('F2');
  await waitFor(page, () => document.activeElement && document.activeElement.classList.contains('tab-rename'));
  await page.keyboard.press('End');
  await page.keyboard.type('2\n');
  await waitFor(page, () => document.activeElement && document.activeElement.getAttribute('role') === 'tab');
  const focused = await page.evaluate(() => document.activeElement.textContent);
  assert(focused === 'defs.inc2', `focus on ${focused}`);
  assert(await page.$eval('#source .cm-content', (c) => c.getAttribute('aria-label')) === 'Source: defs.inc2', 'renamed editor');
  await page.keyboard.press('F2');
  await waitFor(page, () => document.activeElement && document.activeElement.classList.contains('tab-rename'));
  await page.keyboard.press('End');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Home');
  await waitFor(page, () => window.mxpPlayground.activeFile() === 'prog.asm');
  assert(JSON.stringify(await tabNames(page)) === '["prog.asm","defs.inc"]', 'tabs after the rename back');
});
