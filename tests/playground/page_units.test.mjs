// The page's logic that needs no browser: file names, option words, links,
// mxp's console read back, the line map on a small run of known shape, and
// the worker's client with a fake worker.
// Run with node --test.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {fileNamed, parseDiagnostics, runOutcome} from '../../playground/src/diagnostics.mjs';
import {linesFrom, mapLines, packMap, splitLines} from '../../playground/src/linemap.mjs';
import {RunClient, SUPERSEDE_AFTER_MS} from '../../playground/src/run_client.mjs';
import {LINK_PREFIX, decodeState, encodeState} from '../../playground/src/share.mjs';
import {DEFAULT_STATE, FILES_MAX, checkedState, fileNameProblem, newFileName, optionWords} from '../../playground/src/state.mjs';
import {SLICE_CHARS, showText} from '../../playground/src/shown_text.mjs';
import {commonEnd, commonStart} from '../../playground/src/text_diff.mjs';
import {lineBreak} from '../../playground/src/typing.mjs';

test('file names: a new or renamed file is refused for a clash or a name no path can have', () => {
  const others = ['prog.asm', 'inc/defs.inc'];
  const cases = [
    ['macros.inc', null],
    ['inc/more.inc', null],
    ['PROG.ASM', 'There is a file "PROG.ASM" already.'],
    ['inc', '"inc/defs.inc" is a file: it cannot be a folder too.'],
    ['prog.asm/x.inc', '"prog.asm" is a file: it cannot be a folder too.'],
    ['', 'A file needs a name.'],
    ['../up.inc', 'Folders are named plainly: "inc/defs.inc".'],
    ['/abs.inc', 'Folders are named plainly: "inc/defs.inc".'],
    ['inc//x.inc', 'Folders are named plainly: "inc/defs.inc".'],
    ['a\\b.inc', 'Use letters, digits, dots, dashes and "/" for folders.'],
    ['x'.repeat(81), 'A name has at most 80 characters.'],
  ];
  for (const [name, problem] of cases) assert.equal(fileNameProblem(name, others), problem, name);
});

test('file names: a new file takes the first free name, case-blind', () => {
  assert.equal(newFileName(['prog.asm']), 'new1.inc');
  assert.equal(newFileName(['prog.asm', 'NEW1.INC', 'new2.inc']), 'new3.inc');
});

test('typing: Enter starts the next line at column 1, or at the first tab stop under an indented line', () => {
  const cases = [
    ['', {keep: 0, indent: ''}],
    ['START:', {keep: 6, indent: ''}],
    ['SWAP\t%MACRO\tA, B', {keep: 16, indent: ''}],
    ['\tpush\tA', {keep: 7, indent: '\t'}],
    ['\t\t\tpush\tA', {keep: 9, indent: '\t'}],
    ['    mov ax, 1', {keep: 13, indent: '\t'}],
    // A line of blanks alone is emptied: what follows starts at column 1.
    ['\t', {keep: 0, indent: ''}],
    [' \t ', {keep: 0, indent: ''}],
  ];
  for (const [before, expected] of cases) assert.deepEqual(lineBreak(before), expected, JSON.stringify(before));
});

test('text diff: the part that changes is found, across blocks, whatever repeats', () => {
  const long = 'line\tdb 1\n'.repeat(2000);  // several blocks
  const cases = [
    ['abc', 'abc', 3, 0],
    ['', 'abc', 0, 0],
    ['abc', 'abXc', 2, 1],
    ['aaa', 'aa', 2, 0],  // the end never overlaps the start
    [long, long.slice(0, 9000) + 'X' + long.slice(9000), 9000, long.length - 9000],
    [long + 'tail', 'head' + long + 'tail', 0, long.length + 4],
    [long, long.slice(0, 4096) + long.slice(4097), 4096, long.length - 4097],
  ];
  for (const [a, b, start, end] of cases) {
    assert.equal(commonStart(a, b), start, `start of ${a.length} / ${b.length}`);
    assert.equal(commonEnd(a, b, start), end, `end of ${a.length} / ${b.length}`);
    // Replacing the middle of a with the middle of b gives b.
    assert.equal(a.slice(0, start) + b.slice(start, b.length - end) + a.slice(a.length - end), b);
  }
});

// A view that holds a string and records each change it is given.
function fakeView(text = '') {
  const view = {
    text,
    changes: [],
    state: {doc: {get length() { return view.text.length; }, toString: () => view.text}},
    dispatch({changes: {from, to = from, insert}}) {
      view.changes.push({from, to, insert: insert.length});
      view.text = view.text.slice(0, from) + insert + view.text.slice(to);
    },
  };
  return view;
}

// Tasks that run when the test says: later(fn) for showText.
function taskQueue() {
  const tasks = [];
  return {
    later: (fn) => {
      const task = {fn, cancelled: false};
      tasks.push(task);
      return () => {
        task.cancelled = true;
      };
    },
    runOne: () => {
      const task = tasks.shift();
      if (task && !task.cancelled) task.fn();
      return Boolean(task);
    },
  };
}

test('shown text: a new text replaces only what differs, and a long one comes a slice a task, lines whole', () => {
  const view = fakeView('\tnop\n\tEND\n');
  const queue = taskQueue();
  showText(view, '\tnop\n\tdb\t1\n\tEND\n', () => {}, queue.later);
  assert.deepEqual(view.changes, [{from: 6, to: 6, insert: 6}]);  // 'db\t1\n\t' after '\tnop\n\t'
  const long = '\tnop\n' + '\tdb\t1234567\n'.repeat(100000) + '\tEND\n';
  let loaded = 0;
  view.changes = [];
  showText(view, long, () => ++loaded, queue.later);
  assert.equal(view.changes.length, 1);
  assert.ok(view.text.endsWith('\n\tEND\n'));
  while (queue.runOne());
  assert.equal(view.text, long);
  assert.equal(loaded, 1);
  // A slice is at most SLICE_CHARS and the rest of its last line.
  assert.ok(view.changes.length > 4 && view.changes.every((c) => c.insert <= SLICE_CHARS + 13), JSON.stringify(view.changes));
  assert.ok(view.changes.slice(1).every((c) => long[c.from - 1] === '\n'), 'each slice starts a line');
});

test('shown text: a newer text in the middle of a long one ends as the newer, and only it is called loaded', () => {
  const view = fakeView('');
  const queue = taskQueue();
  const first = 'A\n'.repeat(SLICE_CHARS * 2);  // four slices
  const second = 'A\n'.repeat(SLICE_CHARS / 2) + 'B\n'.repeat(SLICE_CHARS);
  const loaded = [];
  showText(view, first, () => loaded.push('first'), queue.later);
  queue.runOne();
  showText(view, second, () => loaded.push('second'), queue.later);
  while (queue.runOne());
  assert.equal(view.text, second);
  assert.deepEqual(loaded, ['second']);
  showText(view, '', () => {}, queue.later);
  assert.equal(view.text, '');
});

test('option words: split at blanks, a quoted word keeps its blanks', () => {
  const cases = [
    ['', []],
    ['  QUIET   SC ', ['QUIET', 'SC']],
    ['DF(LEVEL,3) -I inc', ['DF(LEVEL,3)', '-I', 'inc']],
    ['-I "my inc" QUIET', ['-I', 'my inc', 'QUIET']],
  ];
  for (const [text, words] of cases) assert.deepEqual(optionWords(text), words, text);
});

test('links: the state comes back whole, whatever its text', async () => {
  const state = {
    files: [{name: 'prog.asm', text: 'M\t%MACRO\r\n\tDB \'é ✓ 😀\'\n\t%ENDM\n'}, {name: 'inc/defs.inc', text: ''}],
    options: 'QUIET "DF(A,1)"',
    include: 'inc',
  };
  const fragment = await encodeState(state);
  assert.ok(fragment.startsWith(LINK_PREFIX));
  assert.match(fragment.slice(LINK_PREFIX.length), /^[A-Za-z0-9_-]+$/);
  assert.deepEqual(await decodeState(fragment), state);
});

test('links: one that does not decode says why', async () => {
  const good = await encodeState(DEFAULT_STATE);
  const json = async (value) => {
    const bytes = new TextEncoder().encode(JSON.stringify(value));
    const packed = new Uint8Array(await new Response(new Blob([bytes]).stream()
        .pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
    return LINK_PREFIX + Buffer.from(packed).toString('base64url');
  };
  const cases = [
    ['#other', 'it is no link of the playground'],
    ['#s=%%%', 'it holds characters that no link of the playground has'],
    [good.slice(0, -12), 'it is cut short or damaged'],
    [LINK_PREFIX + Buffer.from('plain text').toString('base64url'), 'it is cut short or damaged'],
    [await json([1, 2]), 'it holds no files'],
    [await json({files: [{name: 'a.asm', text: 1}]}), 'a file in it is damaged'],
    [await json({files: [{name: 'a.asm', text: ''}, {name: 'A.ASM', text: ''}]}),
     'a file name in it is not usable: There is a file "A.ASM" already.'],
    [await json({files: Array.from({length: FILES_MAX + 1}, (_, i) => ({name: `f${i}`, text: ''}))}),
     `it holds more than ${FILES_MAX} files`],
  ];
  for (const [fragment, why] of cases) await assert.rejects(decodeState(fragment), {message: why}, fragment);
});

test('stored state: only the known fields are kept', () => {
  assert.deepEqual(checkedState({files: [{name: 'a.asm', text: 'x', extra: 1}], junk: 2}),
                   {files: [{name: 'a.asm', text: 'x'}], options: '', include: ''});
});

test('diagnostics: each kind of console line read back', () => {
  const stderr = 'prog.asm:12 Error   P2013: This statement requires a label\n' +
                 'INC\\DEFS.INC:3 Warning P1005: Undefined symbol \'X\'\n' +
                 'not a diagnostic\n' +
                 'Fatal Error P8009 (prog.asm:0): Can\'t open input file \'prog.asm\'';
  assert.deepEqual(parseDiagnostics(stderr).map(({file, line, severity, code}) => [file, line, severity, code]), [
    ['prog.asm', 12, 'error', 2013],
    ['INC\\DEFS.INC', 3, 'warning', 1005],
    ['prog.asm', 0, 'fatal', 8009],
  ]);
  assert.deepEqual(parseDiagnostics('Fatal Error P8008: No input file specified')[0],
                   {file: '', line: 0, severity: 'fatal', code: 8008, message: 'No input file specified',
                    text: 'Fatal Error P8008: No input file specified'});
});

test('diagnostics: a printed name finds its tab as MS-DOS finds files', () => {
  const names = ['prog.asm', 'inc/defs.inc'];
  const cases = [['prog.asm', 'prog.asm'], ['PROG.ASM', 'prog.asm'], ['inc\\DEFS.inc', 'inc/defs.inc'],
                 ['./inc/defs.inc', 'inc/defs.inc'], ['defs.inc', null], ['', null]];
  for (const [printed, name] of cases) assert.equal(fileNamed(printed, names), name, printed);
});

test('run outcome: the playground\'s bounds are told apart from mxp\'s own failures', () => {
  const limits = {maxLines: 1000000, maxOutput: 4 * 1024 * 1024};
  const cases = [
    [{status: 0, stderr: ''}, 'ok', 'Exit status 0.'],
    [{status: 0, stderr: 'a.asm:1 Warning P1003: x\na.asm:2 Error   P2017: y\na.asm:3 Error   P2017: y\n'},
     'errors', 'Exit status 0; 2 errors, 1 warning.'],
    [{status: 1, stderr: ''}, 'bound', 'Stopped after 1,000,000 lines, the playground\'s bound'],
    [{status: 1, stderr: 'Fatal Error P8011 (a.asm:9): Can\'t write macro expansion file \'a.mxp\''},
     'bound', 'Stopped when the expansion passed 4 MB'],
    [{status: 1, stderr: 'Fatal Error P8007 (a.asm:4): Macro too long or missing %ENDM'}, 'fatal', 'Fatal error P8007'],
  ];
  for (const [run, kind, text] of cases) {
    const outcome = runOutcome(run, limits);
    assert.equal(outcome.kind, kind, run.stderr);
    assert.ok(outcome.text.startsWith(text), outcome.text);
  }
});

test('line map: a call, an include and a diagnostic, each line to its source line', () => {
  // A.asm: 1 "M %MACRO", 2 " nop", 3 " %ENDM", 4 " M", 5 " %INCLUDE <d.inc>", 6 " DW 1/0", 7 " END";
  // d.inc: 1 "; d".
  const plain = splitLines([
    ';M %MACRO', '; nop', '; %ENDM', ' ;M', '\tlistoff\r', ' nop', '\tliston\r',
    '$SETLNSRCH(D.INC); %INCLUDE <d.inc>', '; d', '$RESETLN\r',
    ' DW 1/0', '-----> A.asm:6 Error   P2017: Division by zero\r', ' END', ''].join('\n'));
  const marked = splitLines([
    '%line 0+1 A.asm\r', ';M %MACRO', '; nop', '; %ENDM', ' ;M', '%line 4+0 A.asm\r', '[list -]\r', ' nop',
    '[list +]\r', '%line 4+1 A.asm\r', '; %INCLUDE <d.inc>', '%line 0+1 inc/d.inc\r', '; d', '%line 5+1 A.asm\r',
    ' DW 1/0', '%line 6+0 A.asm\r', '%error "P2017: Division by zero"\r', '%line 6+1 A.asm\r', '; END', ''].join('\n'));
  const map = mapLines(plain, marked);
  const a = (line, generated = false) => ({path: 'A.asm', line, generated});
  assert.deepEqual(map, [
    a(1), a(2), a(3), a(4), a(4, true), a(4, true), a(4, true), a(5), {path: 'inc/d.inc', line: 1, generated: false},
    a(5, true), a(6), a(6, true), a(7)]);
  const packed = packMap(map);
  assert.deepEqual(packed.paths, ['A.asm', 'inc/d.inc']);
  assert.deepEqual(linesFrom(packed, 0, 4), [3, 4, 5, 6]);
  assert.deepEqual(linesFrom(packed, 0, 4, 2), [3, 4]);
  assert.deepEqual(linesFrom(packed, 1, 1), [8]);
});

test('line map: none without markers; it stops where the two runs part', () => {
  assert.equal(mapLines(['\tnop'], ['\tnop']), null);
  const map = mapLines(['\tnop', 'X EQU 1 2', '\tDW X'], ['%line 0+1 A.asm', '\tnop', 'X EQU 1 2', '\tDW 0']);
  assert.deepEqual(map, [{path: 'A.asm', line: 1, generated: false}, {path: 'A.asm', line: 2, generated: false}, null]);
  assert.deepEqual([...packMap(map).path], [0, 0, -1]);
});

// A worker that records what it is sent and answers when told to.
class FakeWorker {
  static made = [];
  constructor(url) {
    this.url = url;
    this.sent = [];
    this.ended = false;
    FakeWorker.made.push(this);
  }
  postMessage(msg) {
    this.sent.push(msg);
  }
  terminate() {
    this.ended = true;
  }
  answer(msg) {
    this.onmessage({data: msg});
  }
  runs() {
    return this.sent.filter((m) => m.type === 'run').map((m) => m.args[0]);
  }
}

function clientWithFakes(t) {
  FakeWorker.made = [];
  globalThis.Worker = FakeWorker;
  const seen = {results: [], failed: []};
  const clock = {now: 0};
  const client = new RunClient({
    ready: () => {},
    result: (msg) => seen.results.push(msg.id),
    marked: () => {},
    failed: (text) => seen.failed.push(text),
  }, () => clock.now);
  client.start({});
  t.after(() => client.stop());
  const job = (name) => ({files: [], args: [name], include: null, limits: {}});
  return {client, seen, clock, job, worker: (i) => FakeWorker.made[i]};
}

test('run client: a job waits for the worker, and only the newest of those waiting runs', (t) => {
  const {client, job, worker} = clientWithFakes(t);
  client.submit(job('a'));
  const id = client.submit(job('b'));
  assert.deepEqual(worker(0).runs(), []);
  worker(0).answer({type: 'ready'});
  assert.deepEqual(worker(0).runs(), ['b']);
  assert.equal(worker(0).sent.at(-1).id, id);
});

test('run client: a job waits for a short run and its map, then runs', (t) => {
  const {client, seen, clock, job, worker} = clientWithFakes(t);
  worker(0).answer({type: 'ready'});
  const first = client.submit(job('a'));
  clock.now = SUPERSEDE_AFTER_MS / 2;
  client.submit(job('b'));
  assert.deepEqual(worker(0).runs(), ['a']);
  worker(0).answer({type: 'result', id: first});
  assert.deepEqual(worker(0).runs(), ['a']);
  worker(0).answer({type: 'marked', id: first, maps: []});
  assert.deepEqual(worker(0).runs(), ['a', 'b']);
  assert.deepEqual(seen.results, [first]);
  assert.equal(FakeWorker.made.length, 1);
});

test('run client: a newer job ends a run that takes long, in a new worker', (t) => {
  const {client, clock, job, worker} = clientWithFakes(t);
  worker(0).answer({type: 'ready'});
  client.submit(job('endless'));
  clock.now = SUPERSEDE_AFTER_MS + 1;
  client.submit(job('fixed'));
  assert.ok(worker(0).ended);
  assert.equal(FakeWorker.made.length, 2);
  assert.equal(worker(1).sent[0].type, 'init');
  worker(1).answer({type: 'ready'});
  assert.deepEqual(worker(1).runs(), ['fixed']);
});

test('run client: the line map after a result has as long again of its own before a newer job ends it', (t) => {
  const {client, clock, job, worker} = clientWithFakes(t);
  worker(0).answer({type: 'ready'});
  const first = client.submit(job('large'));
  clock.now = SUPERSEDE_AFTER_MS * 3;
  worker(0).answer({type: 'result', id: first});
  clock.now += SUPERSEDE_AFTER_MS / 2;
  client.submit(job('typed'));
  assert.equal(FakeWorker.made.length, 1);
  clock.now += SUPERSEDE_AFTER_MS;
  client.submit(job('typed more'));
  assert.ok(worker(0).ended);
  worker(1).answer({type: 'ready'});
  assert.deepEqual(worker(1).runs(), ['typed more']);
});

test('run client: a module that fails is told and started again', (t) => {
  const {client, seen, job, worker} = clientWithFakes(t);
  worker(0).answer({type: 'ready'});
  const id = client.submit(job('a'));
  worker(0).answer({type: 'crash', id, message: 'unreachable'});
  assert.deepEqual(seen.failed, ['The module failed (unreachable) and was started again.']);
  assert.ok(worker(0).ended);
  worker(1).answer({type: 'ready'});
  client.submit(job('b'));
  assert.deepEqual(worker(1).runs(), ['b']);
});
