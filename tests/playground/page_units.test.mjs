// The page's logic that needs no browser: file names, option words, links,
// the diagnostics, the run's end and the line map read from a small report
// of known shape, and the worker's client with a fake worker.
// Run with node --test.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {fileNamed, reportDiagnostics, runOutcome} from '../../playground/src/diagnostics.mjs';
import {LineMap, mapOf} from '../../playground/src/linemap.mjs';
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

// A report as the module writes it (src/analysis/report_json.h), with the
// paths the runner adds. Lines of prog.asm: 1 "M %MACRO V", 2 " DB V",
// 3 " %ENDM", 4 "start: M 1", 5 " %REPT 2", 6 " M 2", 7 " %ENDREPT",
// 8 " %INCLUDE no.inc", 9 "X EQU 1/0", 10 " jmp start", ..., 14 " END";
// its lines and expansions are those of the unit test of report_json.
function smallReport(fields = {}) {
  const at = (line, file = 0) => ({file, line});
  return {
    outcome: {end: 'completed', status: 0, code: 0, place: at(14)},
    status: 0,
    files: [{name: 'prog.asm', host: '/work/prog.asm', path: 'prog.asm', from: null, depth: 0},
            {name: 'INC\\DEFS.INC', host: '/work/inc/defs.inc', path: 'inc/defs.inc', from: at(8), depth: 1}],
    expansions: [
      {kind: 'macro', name: 'M', at: at(4), source: at(4), parent: -1, first_line: 5, end_line: 8},
      {kind: 'rept', name: '', at: at(7), source: at(5), parent: -1, first_line: 11, end_line: 21},
      {kind: 'macro', name: 'M', at: at(7), source: at(6), parent: 1, first_line: 13, end_line: 16},
      {kind: 'macro', name: 'M', at: at(7), source: at(6), parent: 1, first_line: 17, end_line: 20},
    ],
    lines: {count: 28, spans: [
      4, 0, 1, 1, 0, 1, 1, -1, 2, 0, 4, 0, 0, 4, -2, 0, 1, 0, 4, 0, 0, 3, 0, 0, 3, 0, 5, 1, 0, 5, 1, -1,
      2, 0, 7, 0, 0, 7, -1, 1, 2, 0, 7, 0, 0, 6, -4, 2, 1, 0, 7, 0, 0, 3, 0, 2, 1, 0, 7, 0, 0, 6, 0, 1,
      2, 0, 7, 0, 0, 6, -4, 3, 1, 0, 7, 0, 0, 3, 0, 3, 1, 0, 7, 0, 0, 7, 0, 1, 2, 0, 8, 1, 0, 8, 1, -1,
      6, 0, 9, 1, 0, 9, 1, -1]},
    diagnostics: [],
    end: at(14),
    stopped: null,
    ...fields,
  };
}

const LIMITS = {maxLines: 1000000, maxOutput: 4 * 1024 * 1024};

function diagnostic(code, severity, raised, fields = {}) {
  return {code, severity, message: `message ${code}`, reported: raised, raised, body: null, opened: null,
          output_line: 0, hidden: false, fatal: severity === 'fatal', ...fields};
}

test('diagnostics: each at the statement that raised it, with its body line and opening line', () => {
  const at = (line, file = 0) => ({file, line});
  const report = smallReport({diagnostics: [
    diagnostic(2000, 'error', at(8), {reported: at(9), output_line: 23, message: "Can't open include file 'NO.INC'"}),
    diagnostic(2017, 'error', at(9), {hidden: true}),
    diagnostic(2018, 'error', at(4), {body: at(3, 1)}),
    diagnostic(1005, 'warning', at(2, 1)),
    diagnostic(2015, 'error', at(14), {opened: at(11)}),
  ]});
  const found = reportDiagnostics(report, LIMITS);
  assert.deepEqual(found.map(({file, line, severity, code, marks}) => [file, line, severity, code, marks]), [
    ['prog.asm', 8, 'error', 2000, [{file: 'prog.asm', line: 8}]],
    ['prog.asm', 4, 'error', 2018, [{file: 'prog.asm', line: 4}, {file: 'inc/defs.inc', line: 3}]],
    ['inc/defs.inc', 2, 'warning', 1005, [{file: 'inc/defs.inc', line: 2}]],
    ['prog.asm', 14, 'error', 2015, [{file: 'prog.asm', line: 14}, {file: 'prog.asm', line: 11}]],
  ]);
  assert.deepEqual(found.map((d) => d.outputLine), [23, 0, 0, 0]);
  assert.deepEqual(found.map((d) => d.text), [
    "prog.asm:8 Error   P2000: Can't open include file 'NO.INC'",
    'prog.asm:4 Error   P2018: message 2018 (body line INC\\DEFS.INC:3)',
    'INC\\DEFS.INC:2 Warning P1005: message 1005',
    'prog.asm:14 Error   P2015: message 2015 (opened at prog.asm:11)',
  ]);
  const fatal = smallReport({outcome: {end: 'fatal', status: 1, code: 8009, place: {file: '/work/x.asm', line: 0}},
                             diagnostics: [diagnostic(8009, 'fatal', {file: '/work/x.asm', line: 0})]});
  assert.deepEqual(reportDiagnostics(fatal, LIMITS).map(({file, line, text, marks}) => [file, line, text, marks]),
                   [['', 0, 'Fatal Error P8009: message 8009', []]]);
  assert.deepEqual(reportDiagnostics(null, LIMITS), []);
});

test('diagnostics: a file of the run finds its tab as MS-DOS finds files', () => {
  const names = ['prog.asm', 'inc/defs.inc'];
  const cases = [['prog.asm', 'prog.asm'], ['PROG.ASM', 'prog.asm'], ['inc\\DEFS.inc', 'inc/defs.inc'],
                 ['./inc/defs.inc', 'inc/defs.inc'], ['defs.inc', null], ['', null]];
  for (const [printed, name] of cases) assert.equal(fileNamed(printed, names), name, printed);
});

test('run outcome: the report tells how the run ended; the playground\'s bounds are named as its own', () => {
  const at = (line) => ({file: 0, line});
  const end = (how, code = 0) => ({outcome: {end: how, status: how === 'completed' ? 0 : 1, code, place: at(7)}});
  const cases = [
    [smallReport(), 'ok', 'Exit status 0.'],
    [smallReport({diagnostics: [diagnostic(1003, 'warning', at(1)), diagnostic(2017, 'error', at(2)),
                                diagnostic(2017, 'error', at(3)), diagnostic(2017, 'error', at(3), {hidden: true})]}),
     'errors', 'Exit status 0; 2 errors, 1 warning.'],
    [smallReport(end('fatal', 8007)), 'fatal', 'Fatal error P8007: the run stopped (exit status 1).'],
    [smallReport({...end('line_bound'), stopped: at(7)}), 'bound',
     'Stopped after 1,000,000 lines, the playground\'s limit.'],
    [smallReport({...end('output_bound', 8011), diagnostics: [diagnostic(8011, 'fatal', at(7))]}), 'bound',
     'The expansion reached the playground\'s 4 MB limit.'],
    [null, 'fatal', 'Exit status 1; the module could not tell more.'],
  ];
  for (const [report, kind, text] of cases) {
    const status = report ? report.outcome.status : 1;
    assert.deepEqual(runOutcome({status, report}, LIMITS), {kind, text}, text);
  }
});

test('run outcome: where a bound stopped the run is listed, and the output bound\'s P8011 is no fault of the source', () => {
  const at = (line) => ({file: 0, line});
  const lineBound = smallReport({outcome: {end: 'line_bound', status: 1, code: 0, place: at(7)}, stopped: at(6)});
  const outputBound = smallReport({outcome: {end: 'output_bound', status: 1, code: 8011, place: at(7)},
                                   diagnostics: [diagnostic(8011, 'fatal', at(7))]});
  const listed = (report) => reportDiagnostics(report, LIMITS).map(({file, line, severity, text, marks}) =>
    [file, line, severity, text, marks]);
  assert.deepEqual(listed(lineBound),
                   [['prog.asm', 6, 'bound', 'prog.asm:6 Stopped after 1,000,000 lines, the playground\'s limit.', []]]);
  assert.deepEqual(listed(outputBound),
                   [['prog.asm', 7, 'bound', 'prog.asm:7 The expansion reached the playground\'s 4 MB limit.', []]]);
});

test('line map: a source line marks every line it became, and each expansion it started', () => {
  const map = new LineMap(mapOf(smallReport()), ['prog.asm', 'inc/defs.inc']);
  const cases = [
    ['a call: its commented copy and its expansion', 4, [4, 5, 6, 7]],
    ['a body line: its commented copy and each line it made', 2, [2, 6, 14, 18]],
    ['%REPT: its commented copy and the unrolled block', 5, [8, ...range(11, 21)]],
    ['a call in %REPT: its copies and both its expansions', 6, [9, 12, 13, 14, 15, 16, 17, 18, 19]],
    ['%ENDREPT: the block, written while it was the line in hand', 7, [10, ...range(11, 21)]],
    ['a line as it stands', 10, [24]],
    ['a line no run read', 40, []],
  ];
  for (const [what, line, lines] of cases) assert.deepEqual(map.linesFrom('prog.asm', line), lines, what);
  assert.deepEqual(map.linesFrom('prog.asm', 5, 3), [8, 11, 12], 'the first few');
  assert.deepEqual(map.linesFrom('inc/defs.inc', 2), [], 'another file');
});

test('line map: an expansion line marks the line it came from, its call and the line in hand', () => {
  const map = new LineMap(mapOf(smallReport()), ['prog.asm', null]);
  const cases = [
    ['a line as it stands', 24, [10]],
    ['a line of a call', 6, [2, 4]],
    ['a line of a call in %REPT', 14, [2, 6, 7]],
    ['the block\'s own listing control', 11, [7, 5]],
    ['a diagnostic line: the line it concerns', 23, [9]],
    ['past the end', 29, []],
  ];
  for (const [what, line, lines] of cases) {
    assert.deepEqual(map.sourcesOf(line), lines.map((l) => ({name: 'prog.asm', line: l})), what);
  }
  assert.deepEqual(map.origin(14), {name: 'prog.asm', line: 7, sourceName: 'prog.asm', sourceLine: 2, expansion: 2});
  const none = new LineMap(mapOf(smallReport()), [null, null]);
  assert.deepEqual([none.linesFrom('prog.asm', 4), none.sourcesOf(6)], [[], []], 'a file in no tab');
});

function range(from, to) {
  return Array.from({length: to - from}, (_, i) => from + i);
}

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

test('run client: a job waits for a short run, then runs', (t) => {
  const {client, seen, clock, job, worker} = clientWithFakes(t);
  worker(0).answer({type: 'ready'});
  const first = client.submit(job('a'));
  clock.now = SUPERSEDE_AFTER_MS / 2;
  client.submit(job('b'));
  assert.deepEqual(worker(0).runs(), ['a']);
  worker(0).answer({type: 'result', id: first});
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
