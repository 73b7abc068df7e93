// The editor of the source files and the viewer of the expansion, both
// CodeMirror, with the language's colours and two sets of marked lines:
// diagnostics, and the lines that one line of the other side maps to.

import {Compartment, EditorSelection, EditorState, StateEffect, StateField} from '@codemirror/state';
import {
  Decoration, EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers,
} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap, indentLess, insertTab} from '@codemirror/commands';
import {StreamLanguage, indentUnit, syntaxHighlighting} from '@codemirror/language';
import {classHighlighter} from '@lezer/highlight';

import {lineBreak} from './typing.mjs';

// Enough of the language to colour it: labels in the first column, %
// statements, strings, numbers, comments, and in an expansion mxp's own
// lines (diagnostics, include markers, nasm's line markers).
const mxpLanguage = StreamLanguage.define({
  name: 'mxp',
  token(stream) {
    if (stream.sol()) {
      if (stream.match(/^----->.*/)) return 'invalid';
      if (stream.match(/^(\$(SETLN|SETLNSRCH)\([^)]*\)|\$RESETLN$|%line \d+\+\d+ .*)/)) return 'meta';
      if (stream.match(/^[A-Za-z_?@$.][\w?@$.]*:?/)) return 'labelName';
    }
    if (stream.eatSpace()) return null;
    const ch = stream.peek();
    if (ch === ';') {
      stream.skipToEnd();
      return 'comment';
    }
    if (ch === "'" || ch === '"') {
      stream.next();
      while (!stream.eol() && stream.next() !== ch);
      return 'string';
    }
    if (stream.match(/^%[A-Za-z]+/)) return 'keyword';
    if (stream.match(/^(EQU|TEQ|END)\b/i)) return 'keyword';
    if (stream.match(/^\d[\dA-Fa-f]*[HhBbOoQqDd]?\b/)) return 'number';
    if (stream.match(/^[A-Za-z_?@$][\w?@$]*/)) return 'variableName';
    stream.next();
    return null;
  },
});

// Colours come from the page's style sheet (tok-* classes), which follows
// the system's light or dark setting.
const highlighting = syntaxHighlighting(classHighlighter);

// The editor's own parts in the page's colours.
const theme = EditorView.theme({
  '&': {color: 'var(--text)', backgroundColor: 'var(--editor-bg)'},
  '.cm-content': {caretColor: 'var(--text)'},
  '.cm-cursor, .cm-dropCursor': {borderLeftColor: 'var(--text)'},
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground':
      {backgroundColor: 'var(--selection)'},
  '.cm-gutters': {backgroundColor: 'var(--gutter-bg)', color: 'var(--muted)', borderRight: '1px solid var(--border)'},
  '.cm-activeLine': {backgroundColor: 'var(--active-line)'},
  '.cm-activeLineGutter': {backgroundColor: 'var(--active-line)', color: 'var(--text)'},
  '&.cm-focused': {outline: '2px solid var(--focus)', outlineOffset: '-2px'},
});

// A set of marked lines: setMarks.of([{line, className, title}]) replaces
// them all.
function lineMarks() {
  const setMarks = StateEffect.define();
  const field = StateField.define({
    create: () => Decoration.none,
    update(marks, tr) {
      marks = marks.map(tr.changes);
      for (const effect of tr.effects) {
        if (!effect.is(setMarks)) continue;
        const doc = tr.state.doc;
        const ranges = effect.value
            .filter((m) => m.line >= 1 && m.line <= doc.lines)
            .sort((a, b) => a.line - b.line)
            .map((m) => Decoration.line({class: m.className, attributes: m.title ? {title: m.title} : {}})
                .range(doc.line(m.line).from));
        marks = Decoration.set(ranges);
      }
      return marks;
    },
    provide: (f) => EditorView.decorations.from(f),
  });
  return {setMarks, field};
}

export const diagnosticMarks = lineMarks();
export const mappedMarks = lineMarks();

// Assembly sources line up their fields at tab stops of 8.
const TAB_SIZE = 8;

const common = [
  theme,
  EditorState.tabSize.of(TAB_SIZE),
  lineNumbers(),
  highlightActiveLineGutter(),
  drawSelection(),
  highlightActiveLine(),
  mxpLanguage,
  highlighting,
  diagnosticMarks.field,
  mappedMarks.field,
];

// The accessible name of the text an editor shows.
const label = new Compartment();
const named = (name) => EditorView.contentAttributes.of({'aria-label': name});
const labelled = (name) => label.of(named(name));

// Column 1 decides what a line is, so the keys never guess an indentation:
// Enter starts the next line at column 1, or at the first tab stop under
// an indented line; Tab types a tab (Escape, then Tab, leaves the editor).
function newlineToTabStop({state, dispatch}) {
  if (state.readOnly) return false;
  dispatch(state.update(state.changeByRange((range) => {
    const line = state.doc.lineAt(range.from);
    const {keep, indent} = lineBreak(state.sliceDoc(line.from, range.from));
    const from = line.from + keep;
    const insert = state.lineBreak + indent;
    return {changes: {from, to: range.to, insert}, range: EditorSelection.cursor(from + insert.length)};
  }), {scrollIntoView: true, userEvent: 'input'}));
  return true;
}

const typingKeys = [
  {key: 'Enter', run: newlineToTabStop},
  {key: 'Tab', run: insertTab, shift: indentLess},
];

// The state of one source file, named name. onUpdate(update) sees every
// change of text or cursor.
export function sourceState(text, name, onUpdate) {
  return EditorState.create({
    doc: text,
    extensions: [
      ...common,
      labelled(name),
      indentUnit.of('\t'),
      history(),
      keymap.of([...typingKeys, ...defaultKeymap, ...historyKeymap]),
      EditorView.updateListener.of(onUpdate),
    ],
  });
}

// The state of the viewer: read-only, its lines those of mxp (ended by line
// feeds alone, so that a lone CR keeps its line).
export function viewerState(text, name, onUpdate) {
  return EditorState.create({
    doc: text,
    extensions: [
      ...common,
      labelled(name),
      EditorState.readOnly.of(true),
      EditorState.lineSeparator.of('\n'),
      keymap.of(defaultKeymap),
      EditorView.updateListener.of(onUpdate),
    ],
  });
}

// The transaction that gives a state a new accessible name.
export function renamed(name) {
  return {effects: label.reconfigure(named(name))};
}

export function createView(parent, state) {
  return new EditorView({parent, state});
}

// Marks lines in a state that no view shows now: the state it becomes.
export function markedState(state, marks, lines) {
  return state.update({effects: marks.setMarks.of(lines)}).state;
}

// Scrolls line (1-based) of view into the middle when it is out of sight.
export function revealLine(view, line) {
  if (line < 1 || line > view.state.doc.lines) return;
  view.dispatch({effects: EditorView.scrollIntoView(view.state.doc.line(line).from, {y: 'nearest', yMargin: 40})});
}

// Puts the cursor on line (1-based) of view, scrolled into sight.
export function goToLine(view, line) {
  line = Math.max(1, Math.min(line, view.state.doc.lines));
  const at = view.state.doc.line(line).from;
  view.dispatch({selection: {anchor: at}, effects: EditorView.scrollIntoView(at, {y: 'center'})});
}

export function cursorLine(state) {
  return state.doc.lineAt(state.selection.main.head).number;
}
