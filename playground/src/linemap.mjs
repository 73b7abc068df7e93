// Which source line each line of an expansion came from. A second run of
// the same files with TARGET=NASM writes the same lines with "%line N+S
// path" markers among them (and a few of mxp's own lines spelt for nasm,
// EQU and TEQ as nasm defines symbols, and warnings only a target draws);
// walking both files side by side gives every line of the first its file
// and line, an expansion's lines the line that started it.

const MARKER = /^%line (\d+)\+(\d+) (.*)$/;
const LISTING = new Set(['[list -]', '[list +]']);
const SETLN_HEAD = /^\$SETLN(SRCH)?\([^)]*\)/;
const SUPPLIED_END = '\tEND';
const SETLN_ALONE = /^\$SETLN(SRCH)?\([^)]*\)$/;
// A label, then EQU or TEQ: for nasm written with its value, a TEQ as %assign.
const DEFINITION = /^[^\s;:]+(:[ \t]*|[ \t]+)(EQU|TEQ)\b/i;

// The lines of a file as mxp reads them: ended by line feeds, CR dropped.
export function splitLines(text) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines.map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line));
}

// A marker's path may be quoted, as nasm reads a string.
function markerPath(text) {
  const q = text[0];
  if ((q === '"' || q === "'" || q === '`') && text.length > 1 && text.endsWith(q)) return text.slice(1, -1);
  return text;
}

// Lines of mxp's own that the file for nasm has no line for: the end of an
// include file, its start inside an expansion, the END supplied inside an
// expansion and a diagnostic that nasm does not get (that END's warning).
function onlyInPlain(d, n) {
  if (d === n) return false;
  if (d === '$RESETLN' || SETLN_ALONE.test(d)) return true;
  if (d === SUPPLIED_END) return n !== ';' + d;
  return d.startsWith('-----> ') && !(n !== undefined && (n.startsWith('%error ') || n.startsWith('%warning ')));
}

// A diagnostic that only the run for nasm draws (a definition nasm would
// refuse, a '%' word that is no directive).
function onlyInMarked(d, n) {
  return (n.startsWith('%error ') || n.startsWith('%warning ')) && !d.startsWith('-----> ');
}

// The same line in both files, or mxp's own line spelt for nasm: a listing
// control, a diagnostic, an include line without its $SETLN, END commented,
// a symbol's definition.
function samePlace(d, n) {
  if (d === n) return true;
  if (DEFINITION.test(d)) return n.startsWith('%assign ') || DEFINITION.test(n);
  if (d === '\tlistoff') return n === '[list -]';
  if (d === '\tliston') return n === '[list +]';
  if (d.startsWith('-----> ')) return n.startsWith('%error ') || n.startsWith('%warning ');
  return d.replace(SETLN_HEAD, '') === n || n === ';' + d;
}

// For each line of plain (any expansion file), {path, line, generated}:
// generated is false for a source line written as it was (or commented),
// true for a line of an expansion, which maps to the line that started it,
// and for mxp's own lines, which map to the line they concern. Lines past
// the point where the two runs part (TARGET=NASM reads a faulty EQU
// otherwise) are null. Returns null when marked is no file written for
// nasm. Both are lists of lines.
export function mapLines(plain, marked) {
  if (!marked.length || !MARKER.test(marked[0])) return null;
  const map = new Array(plain.length).fill(null);
  let path = '';
  let line = 0;
  let step = 1;
  let j = 0;
  for (let i = 0; i < plain.length; ) {
    const d = plain[i];
    const n = marked[j];
    const marker = n === undefined ? null : MARKER.exec(n);
    if (marker) {
      // "%line N+S" numbers the next line N+S and each later one S more.
      step = Number(marker[2]);
      line = Number(marker[1]) + step;
      path = markerPath(marker[3]);
      ++j;
      // A file written for nasm has the marker itself.
      if (n === d) map[i++] = {path, line, generated: true};
    } else if (n !== undefined && onlyInMarked(d, n)) {
      ++j;
    } else if (onlyInPlain(d, n) || n === undefined) {
      // It concerns the line before it. After the end of the file for nasm
      // come only the lines of an END that an expansion made.
      map[i++] = {path, line: line - step, generated: true};
    } else if (!samePlace(d, n)) {
      break;
    } else if (LISTING.has(n) && step !== 0) {
      // Outside any expansion: it closes a block that ran no time.
      map[i++] = {path, line: line - step, generated: true};
      ++j;
    } else {
      map[i++] = {path, line, generated: step === 0};
      line += step;
      ++j;
    }
  }
  return map;
}

// The map in typed arrays, as the worker sends it to the page: paths once,
// and for each line the index of its path (-1: not mapped), its line and
// whether it is generated.
export function packMap(map) {
  const paths = [];
  const index = new Map();
  const packed = {paths, path: new Int32Array(map.length), line: new Int32Array(map.length), generated: new Uint8Array(map.length)};
  map.forEach((at, i) => {
    if (!at) {
      packed.path[i] = -1;
      return;
    }
    if (!index.has(at.path)) {
      index.set(at.path, paths.length);
      paths.push(at.path);
    }
    packed.path[i] = index.get(at.path);
    packed.line[i] = at.line;
    packed.generated[i] = at.generated ? 1 : 0;
  });
  return packed;
}

// The first lines (0-based), most at most, of a packed map that came from
// line of the path numbered pathIndex.
export function linesFrom(packed, pathIndex, line, most = Infinity) {
  const found = [];
  for (let i = 0; i < packed.path.length && found.length < most; ++i) {
    if (packed.path[i] === pathIndex && packed.line[i] === line) found.push(i);
  }
  return found;
}
