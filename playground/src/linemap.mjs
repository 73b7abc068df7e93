// The map between the expansion file and the source files, both ways, read
// from the module's report of the run (src/analysis/report_json.h): each
// line of the expansion file names the file line in hand when it was
// written (for an expansion, the line that started it) and the line it came
// from (a body line, for a line of an expansion), and each expansion names
// its statement and its lines.

// The report's lines, spans of eight numbers each (report_json.h).
const SPAN = 8;
const [COUNT, FILE, LINE, LINE_STEP, SOURCE_FILE, SOURCE_LINE, SOURCE_STEP, EXPANSION] = [0, 1, 2, 3, 4, 5, 6, 7];
// mapOf's expansions: four numbers each.
const EXPANSION_FIELDS = 4;
const [STATEMENT_FILE, STATEMENT_LINE, FIRST_LINE, END_LINE] = [0, 1, 2, 3];

// What the map needs of a report, in typed arrays that a worker hands to
// the page without a copy (thousands of expansion objects take the page
// longer to receive than the run takes): the line spans, and for each
// expansion the file (-1: none) and line of its statement and its lines
// [first, end).
export function mapOf(report) {
  const expansions = new Int32Array(report.expansions.length * EXPANSION_FIELDS);
  report.expansions.forEach((e, i) => {
    const file = e.source && typeof e.source.file === 'number' ? e.source.file : -1;
    expansions.set([file, e.source ? e.source.line : 0, e.first_line, e.end_line], i * EXPANSION_FIELDS);
  });
  return {count: report.lines.count, spans: Int32Array.from(report.lines.spans), expansions};
}

export class LineMap {
  // map: what mapOf made of the run's report; names: for each file of the
  // report (by index), the name of the tab that holds it, or null.
  constructor(map, names) {
    this.names = names;
    this.spans = map.spans;
    this.expansions = map.expansions;
    this.lineCount = map.count;
    // The 0-based expansion line each span starts at.
    this.starts = new Int32Array(this.spans.length / SPAN);
    for (let i = 0, at = 0; i < this.starts.length; ++i) {
      this.starts[i] = at;
      at += this.spans[i * SPAN + COUNT];
    }
  }

  // The tab name of a file of the report, by index, or null.
  nameOf(file) {
    return file >= 0 ? this.names[file] ?? null : null;
  }

  // Where expansion line n (1-based) came from: {name, line} of the file
  // line in hand, {sourceName, sourceLine} of the line itself, and the
  // innermost expansion it belongs to (-1: none). Null past the end.
  origin(n) {
    if (n < 1 || n > this.lineCount) return null;
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.starts[mid] <= n - 1) lo = mid;
      else hi = mid - 1;
    }
    const s = lo * SPAN;
    const k = n - 1 - this.starts[lo];
    return {
      name: this.nameOf(this.spans[s + FILE]),
      line: this.spans[s + LINE] + k * this.spans[s + LINE_STEP],
      sourceName: this.nameOf(this.spans[s + SOURCE_FILE]),
      sourceLine: this.spans[s + SOURCE_LINE] + k * this.spans[s + SOURCE_STEP],
      expansion: this.spans[s + EXPANSION],
    };
  }

  // The expansion lines (1-based, in order, the first most of them) that
  // line of the file in tab name marks: every line written while it was
  // the line in hand (a call's expansion, a block's from its closing
  // line), every line it became (a body line in each expansion), and the
  // lines of each expansion it started (a call in a block or a body, a
  // %REPT or %FOR line).
  linesFrom(name, line, most = Infinity) {
    const ranges = [];
    const spans = this.spans;
    for (let i = 0; i < this.starts.length; ++i) {
      const s = i * SPAN;
      const count = spans[s + COUNT];
      for (const [file, first, step] of [[FILE, LINE, LINE_STEP], [SOURCE_FILE, SOURCE_LINE, SOURCE_STEP]]) {
        if (this.nameOf(spans[s + file]) !== name) continue;
        const range = linesOfStep(spans[s + first], spans[s + step], count, line);
        if (range) ranges.push([this.starts[i] + range[0], this.starts[i] + range[1]]);
      }
    }
    const e = this.expansions;
    for (let i = 0; i < e.length; i += EXPANSION_FIELDS) {
      if (e[i + STATEMENT_LINE] === line && this.nameOf(e[i + STATEMENT_FILE]) === name)
        ranges.push([e[i + FIRST_LINE] - 1, e[i + END_LINE] - 1]);
    }
    return firstOfRanges(ranges, most);
  }

  // The source places that expansion line n (1-based) marks: the line it
  // came from, the statement of the innermost expansion it belongs to, and
  // the file line in hand, each once: [{name, line}], those in no tab left
  // out.
  sourcesOf(n) {
    const o = this.origin(n);
    if (!o) return [];
    const places = [{name: o.sourceName, line: o.sourceLine}];
    if (o.expansion >= 0) {
      const at = o.expansion * EXPANSION_FIELDS;
      places.push({name: this.nameOf(this.expansions[at + STATEMENT_FILE]), line: this.expansions[at + STATEMENT_LINE]});
    }
    places.push({name: o.name, line: o.line});
    return places.filter((p, i) => p.name !== null && p.line > 0 &&
        places.findIndex((q) => q.name === p.name && q.line === p.line) === i);
  }
}

// The 0-based range [from, to) of the count lines first, first + step, ...
// that equal line; null for none.
function linesOfStep(first, step, count, line) {
  if (step === 0) return first === line ? [0, count] : null;
  const k = (line - first) / step;
  return Number.isInteger(k) && k >= 0 && k < count ? [k, k + 1] : null;
}

// The first most lines (1-based, in order) of the union of 0-based ranges.
function firstOfRanges(ranges, most) {
  ranges.sort((a, b) => a[0] - b[0]);
  const found = [];
  let next = 0;
  for (const [from, to] of ranges) {
    for (let i = Math.max(from, next); i < to && found.length < most; ++i) found.push(i + 1);
    next = Math.max(next, to);
    if (found.length >= most) break;
  }
  return found;
}
