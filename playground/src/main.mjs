// The playground page: the source files in tabs on the left, what mxp made
// of them on the right, its diagnostics below, all updated as one types.

import {
  createView, cursorLine, diagnosticMarks, goToLine, mappedMarks, markedState, renamed, revealLine, sourceState, viewerState,
} from './editors.mjs';
import {DEFAULT_STATE, FILES_MAX, fileNameProblem, newFileName, optionWords} from './state.mjs';
import {fileNamed, reportDiagnostics, runOutcome} from './diagnostics.mjs';
import {keepWorkOf, openLink, replaceWork, save, scheduleSave, share, storageIsFull, storedWork, workSize} from './keeping.mjs';
import {notice, setStatus, setUpdating} from './notice.mjs';
import {LineMap} from './linemap.mjs';
import {RunClient} from './run_client.mjs';
import {showText} from './shown_text.mjs';
import {renderTabs} from './tabs.mjs';
import {keepUpToDate} from './updates.mjs';
import {initViews, setProblemCount, showSourceIfNarrow} from './views.mjs';
import examples from 'mxp:examples';

// The playground's bounds on a run: it stops there like a fatal error.
const LIMITS = {maxLines: 1000000, maxOutput: 4 * 1024 * 1024};
// Larger work is run after a pause in typing, not at every key.
const LARGE_WORK_CHARS = 256 * 1024;
const LARGE_WORK_DELAY_MS = 300;
// A result this late is announced as on its way, not before: most come
// sooner, and the status would flicker.
const UPDATING_AFTER_MS = 150;
// Marking more lines of the expansion than this costs the page seconds.
const MARKED_LINES_MAX = 10000;
// The moments the browser test and the benchmark read, the newest kept.
const TIMINGS_KEPT = 500;
const CONSOLE = '';  // the output tab of the console text

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();
const client = new RunClient({ready: () => {}, result: onResult, failed: onFailed});

// The moments the browser test reads: the module compiled, the first
// expansion shown; each run asked for and each result painted.
const timings = {moduleLoaded: null, firstExpansion: null, submitted: [], shown: []};

// The module compiles and the worker loads (index.html started it) while
// the page sets itself up.
const loaded = client.load('mxp_play.wasm', self.mxpWorker).then(() => {
  timings.moduleLoaded = performance.now();
});
loaded.catch(() => {});  // start() reports it

let files = [];       // [{name, state}]; the first is the source mxp runs
let active = 0;       // the file in the editor
let editor = null;
let viewer = null;
let lastId = 0;       // the newest run asked for
let result = null;    // what the newest finished run gave
let chosen = null;    // the output tab the user chose, if any
let shown = null;     // the output tab shown: a file's name or CONSOLE
let lineMap = null;   // the map of the output shown to the tabs' lines (LineMap), when it has one
let runTimer = null;
let updatingTimer = null;

function names() {
  return files.map((f) => f.name);
}

function currentWork() {
  return {files: files.map((f) => ({name: f.name, text: f.state.doc.toString()})), options: $('options').value, include: $('include').value};
}

function note(list, entry) {
  list.push(entry);
  if (list.length > TIMINGS_KEPT) list.splice(0, list.length - TIMINGS_KEPT);
}

// Calls fn once the browser has painted what was done before.
function afterPaint(fn) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = fn;
    channel.port2.postMessage(null);
  });
}

// ---- Files and tabs

const sourceLabel = (name) => `Source: ${name}`;

function makeFile(name, text) {
  const file = {name, state: null};
  file.state = sourceState(text, sourceLabel(name), (update) => onSourceUpdate(file, update));
  return file;
}

function loadWork(work) {
  files = work.files.map((f) => makeFile(f.name, f.text));
  $('options').value = work.options;
  $('include').value = work.include;
  $('examples').value = '';
  active = 0;
  editor.setState(files[0].state);
  renderFileTabs();
}

function selectFile(i) {
  if (i === active) return;
  active = i;
  editor.setState(files[i].state);
  renderFileTabs();
  showMappedFromSource();
}

function renameFile(i, name) {
  files[i].name = name;
  if (i === active) editor.dispatch(renamed(sourceLabel(name)));
  else files[i].state = files[i].state.update(renamed(sourceLabel(name))).state;
}

function focusFileTab(i) {
  const tab = $('file-tabs').querySelectorAll('[role=tab]')[i];
  if (tab) tab.focus();
}

function renderFileTabs() {
  renderTabs($('file-tabs'), files.map((file, i) => {
    const removable = files.length > 1;
    let extra = null;
    if (removable) {
      // For the mouse; the keyboard has Delete on the tab.
      extra = document.createElement('span');
      extra.className = 'tab-delete';
      extra.textContent = '×';
      extra.title = `Delete ${file.name}`;
      extra.setAttribute('aria-hidden', 'true');
      extra.onclick = () => deleteFile(i);
    }
    return {
      text: file.name,
      selected: i === active,
      panel: 'source',
      title: (i === 0 ? 'The source that mxp runs. ' : 'A file for %INCLUDE. ') +
             'F2 or a double-click renames it' + (removable ? '; Delete removes it.' : '.'),
      onSelect: () => selectFile(i),
      keys: removable ? {F2: () => startRename(i), Delete: () => deleteFile(i)} : {F2: () => startRename(i)},
      extra,
    };
  }));
  $('file-tabs').querySelectorAll('[role=tab]').forEach((tab, i) => {
    tab.ondblclick = () => startRename(i);
  });
}

// Names file i in a field in place of its tab. Enter keeps the field open
// on a name that cannot be; leaving it keeps the old name then. Focus goes
// to then ('tab' or 'editor') once named.
function startRename(i, then = 'tab') {
  const holder = $('file-tabs').children[i];
  const input = document.createElement('input');
  input.className = 'tab-rename';
  input.value = files[i].name;
  input.spellcheck = false;
  input.setAttribute('aria-label', `New name of ${files[i].name}`);
  let done = false;
  const finish = (commit, insist) => {
    if (done) return;
    const name = input.value.trim();
    if (commit && name !== files[i].name) {
      const problem = fileNameProblem(name, names().filter((_, k) => k !== i));
      if (problem) notice(problem);
      if (problem && insist) return;
      if (!problem) {
        renameFile(i, name);
        changed();
      }
    }
    done = true;
    renderFileTabs();
  };
  input.onkeydown = (event) => {
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    event.preventDefault();
    finish(event.key === 'Enter', true);
    if (!done) return;
    if (then === 'editor') editor.focus();
    else focusFileTab(i);
  };
  input.onblur = () => finish(true, false);
  holder.replaceChildren(input);
  input.focus();
  input.select();
}

function addFile() {
  if (files.length >= FILES_MAX) {
    notice(`The playground holds at most ${FILES_MAX} files.`);
    return;
  }
  files.push(makeFile(newFileName(names()), ''));
  selectFile(files.length - 1);
  changed();
  startRename(files.length - 1, 'editor');
}

function deleteFile(i) {
  const [removed] = files.splice(i, 1);
  active = Math.min(active > i ? active - 1 : active, files.length - 1);
  editor.setState(files[active].state);
  renderFileTabs();
  changed();
  notice(`Deleted ${removed.name}.`, {
    label: 'Undo',
    run: () => {
      files.splice(i, 0, removed);
      active = i;
      editor.setState(removed.state);
      renderFileTabs();
      changed();
    },
  });
}

// ---- Runs

function changed() {
  // A link in the address bar no longer tells the work: a reload shows the
  // work as the browser keeps it.
  if (location.hash) history.replaceState(null, '', location.pathname + location.search);
  $('link').hidden = true;
  clearTimeout(runTimer);
  const work = currentWork();
  const size = workSize(work);
  runTimer = setTimeout(() => run(work), size > LARGE_WORK_CHARS ? LARGE_WORK_DELAY_MS : 0);
  scheduleSave(size);
}

function run(work = currentWork()) {
  const include = work.include.trim();
  lastId = client.submit({
    files: work.files,
    args: [work.files[0].name, ...optionWords(work.options)],
    include: include === '' ? null : include,
    limits: LIMITS,
  });
  note(timings.submitted, {id: lastId, at: performance.now()});
  if (updatingTimer === null && result) {
    updatingTimer = setTimeout(() => {
      setUpdating();
      $('output').classList.add('stale');
    }, UPDATING_AFTER_MS);
  }
}

function onResult(msg) {
  if (msg.id !== lastId) return;
  clearTimeout(updatingTimer);
  updatingTimer = null;
  $('output').classList.remove('stale');
  result = {
    status: msg.status,
    stdout: decoder.decode(msg.stdout),
    stderr: decoder.decode(msg.stderr),
    outputs: new Map(msg.files.map(([name, bytes]) => [name, decoder.decode(bytes)])),
    report: msg.report,
    map: msg.map,
    expansion: msg.expansion,
    diagnostics: reportDiagnostics(msg.report, LIMITS),
    ms: msg.ms,
  };
  const outcome = runOutcome(result, LIMITS);
  setStatus(`${outcome.text} ${msg.ms.toFixed(1)} ms.`, outcome.kind, outcome.text);
  renderOutputTabs();
  showOutput();
  computeLineMap();
  showMappedFromSource();
  renderDiagnostics();
  markDiagnostics();
  if (timings.firstExpansion === null) timings.firstExpansion = performance.now();
  const id = msg.id;
  afterPaint(() => note(timings.shown, {id, at: performance.now()}));
}

// The worker was ended (a run too long) or failed; a new one is starting,
// so the notice keeps the reason.
function onFailed(text) {
  setStatus(text, 'bound');
  notice(text);
}

// ---- The output side

// The tab the user chose while it exists (the console always does), else
// the expansion file, else the first file written, else the console.
function outputToShow() {
  if (chosen === CONSOLE || result.outputs.has(chosen)) return chosen;
  const outputs = [...result.outputs.keys()];
  return result.expansion ?? outputs[0] ?? CONSOLE;
}

function chooseOutput(name) {
  chosen = name;
  renderOutputTabs();
  showOutput();
  computeLineMap();
  showMappedFromSource();
}

function renderOutputTabs() {
  shown = outputToShow();
  renderTabs($('output-tabs'), [...result.outputs.keys(), CONSOLE].map((name) => ({
    text: name === CONSOLE ? 'Console' : name,
    selected: name === shown,
    panel: 'output',
    onSelect: () => chooseOutput(name),
  })));
}

function consoleText() {
  const parts = [];
  if (result.stdout) parts.push(result.stdout);
  if (result.stderr) parts.push(result.stderr + (result.stderr.endsWith('\n') ? '' : '\n'));
  parts.push(`(exit status ${result.status})\n`);
  return parts.join('');
}

// Shows the chosen output as a change of what the viewer shows, which
// keeps its scroll and cursor. The marks of a long output that comes a
// slice at a time are marked again once it is all there.
let viewerName = null;
function showOutput() {
  const name = shown === CONSOLE ? 'Console' : `Output: ${shown}`;
  if (name !== viewerName) {
    viewerName = name;
    viewer.dispatch(renamed(name));
  }
  showText(viewer, shown === CONSOLE ? consoleText() : result.outputs.get(shown).replace(/\r\n/g, '\n'), showMappedFromSource);
}

function computeLineMap() {
  lineMap = null;
  if (!result || !result.map || shown !== result.expansion) return;
  // The report names files by their paths in the job; the tabs as typed.
  lineMap = new LineMap(result.map, result.report.files.map((f) => (f.path === null ? null : fileNamed(f.path, names()))));
}

// The lines of the output shown (1-based) that line of the file named
// marks: the first MARKED_LINES_MAX, enough to see where a block that
// repeats without end begins.
function outputLinesFrom(name, line) {
  return lineMap ? lineMap.linesFrom(name, line, MARKED_LINES_MAX) : [];
}

// ---- Lines that map to each other

function mappedIn(view, lines) {
  view.dispatch({effects: mappedMarks.setMarks.of(lines.map((line) => ({line, className: 'cm-mapped'})))});
}

// The expansion's lines that the cursor's source line became.
function showMappedFromSource() {
  if (!viewer) return;
  const hits = outputLinesFrom(files[active].name, cursorLine(files[active].state));
  mappedIn(viewer, hits);
  if (hits.length && !viewer.hasFocus) revealLine(viewer, hits[0]);
}

// The source line that the cursor's line of the expansion came from, the
// call that started it, and every line that source line became. The
// editor stays on its file when it holds one of them.
function showMappedFromOutput(line) {
  const places = lineMap ? lineMap.sourcesOf(line) : [];
  if (!places.length) return;
  const here = places.find((p) => p.name === files[active].name) ?? places[0];
  const i = files.findIndex((f) => f.name === here.name);
  if (i < 0) return;
  selectFile(i);
  mappedIn(editor, places.filter((p) => p.name === here.name).map((p) => p.line));
  revealLine(editor, here.line);
  mappedIn(viewer, outputLinesFrom(places[0].name, places[0].line));
}

function onSourceUpdate(file, update) {
  file.state = update.state;
  if (update.docChanged) changed();
  // The marks of the other side change after this update; a change of the
  // text has them marked again by the run it makes.
  if (update.selectionSet && !update.docChanged) {
    queueMicrotask(() => {
      if (files[active] !== file) return;
      mappedIn(editor, []);
      showMappedFromSource();
    });
  }
}

function onViewerUpdate(update) {
  if (!update.transactions.some((tr) => tr.isUserEvent('select'))) return;
  const line = cursorLine(update.state);
  queueMicrotask(() => showMappedFromOutput(line));
}

// ---- Diagnostics

function goToDiagnostic(d) {
  const i = files.findIndex((f) => f.name === fileNamed(d.file, names()));
  selectFile(i);
  showSourceIfNarrow();
  goToLine(editor, d.line);
  editor.focus();
}

function renderDiagnostics() {
  const list = $('diagnostics');
  list.replaceChildren();
  for (const d of result.diagnostics) {
    const item = document.createElement('li');
    item.className = d.severity;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = d.text;
    if (fileNamed(d.file, names()) !== null && d.line > 0) button.onclick = () => goToDiagnostic(d);
    else button.disabled = true;
    item.append(button);
    list.append(item);
  }
  setProblemCount(result.diagnostics.length);
}

function markDiagnostics() {
  files.forEach((file, i) => {
    const lines = result.diagnostics.flatMap((d) => d.marks
        .filter((m) => fileNamed(m.file, [file.name]) !== null)
        .map((m) => ({line: m.line, className: 'cm-diagnostic-' + d.severity, title: d.text})));
    if (i === active) editor.dispatch({effects: diagnosticMarks.setMarks.of(lines)});
    else file.state = markedState(file.state, diagnosticMarks, lines);
  });
}

// ---- Examples

// The menu keeps showing the example loaded, until other work replaces it.
function fillExamples() {
  const menu = $('examples');
  examples.forEach((example, i) => {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = example.title;
    menu.append(option);
  });
  menu.onchange = () => {
    const example = examples[Number(menu.value)];
    if (!example) return;
    const choice = menu.value;
    replaceWork({files: example.files, options: example.options, include: example.include}, `Example: ${example.title}.`);
    menu.value = choice;
  };
}

// ---- Start

async function start() {
  keepWorkOf({currentWork, loadWork, changed});
  editor = createView($('source'), sourceState('', sourceLabel(''), () => {}));
  viewer = createView($('output'), viewerState('', 'Output', onViewerUpdate));
  editor.contentDOM.setAttribute('aria-describedby', 'editor-hint');
  initViews(() => {
    editor.requestMeasure();
    viewer.requestMeasure();
  });
  fillExamples();
  $('options').oninput = changed;
  $('include').oninput = changed;
  $('share').onclick = share;
  $('add-file').onclick = addFile;
  $('notice-close').onclick = () => {
    $('notice').hidden = true;
  };
  window.addEventListener('beforeunload', (event) => {
    save();
    if (storageIsFull()) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
  window.addEventListener('hashchange', () => openLink(currentWork()));

  const stored = storedWork();
  loadWork(stored ?? DEFAULT_STATE);
  await openLink(stored);
  setStatus('Loading the module…');
  await loaded;
  run();
  keepUpToDate({save, storageIsFull});
}

// What the browser test reads.
window.mxpPlayground = {
  timings,
  sourceText: () => files[active].state.doc.toString(),
  activeFile: () => files[active].name,
  cursorLine: () => cursorLine(files[active].state),
  outputText: () => viewer.state.doc.toString(),
  status: () => $('status').textContent,
};

start().catch((e) => setStatus(`The playground could not start: ${e.message}`, 'bound'));
