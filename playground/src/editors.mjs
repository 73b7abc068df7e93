// The editor of the source files and the viewer of the expansion, both
// CodeMirror, with the language's colours and two sets of marked lines:
// diagnostics, and the lines that one line of the other side maps to.

import {EditorState, StateEffect, StateField} from '@codemirror/state';
import {
  Decoration, EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers,
} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap, indentWithTab} from '@codemirror/commands';
import {HighlightStyle, StreamLanguage, indentUnit, syntaxHighlighting} from '@codemirror/language';
import {tags} from '@lezer/highlight';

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

const highlighting = syntaxHighlighting(HighlightStyle.define([
  {tag: tags.comment, color: '#6a737d'},
  {tag: tags.keyword, color: '#7c3aed', fontWeight: 'bold'},
  {tag: tags.string, color: '#067d17'},
  {tag: tags.number, color: '#b45309'},
  {tag: tags.labelName, color: '#1d4ed8'},
  {tag: tags.meta, color: '#0e7490'},
  {tag: tags.invalid, color: '#b91c1c', fontWeight: 'bold'},
]));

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

// The state of one source file. onUpdate(update) sees every change of text
// or cursor.
export function sourceState(text, onUpdate) {
  return EditorState.create({
    doc: text,
    extensions: [
      ...common,
      indentUnit.of('\t'),
      history(),
      keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
      EditorView.updateListener.of(onUpdate),
    ],
  });
}

// The state of the viewer: read-only, its lines those of mxp (ended by line
// feeds alone, so that a lone CR keeps its line).
export function viewerState(text, onUpdate) {
  return EditorState.create({
    doc: text,
    extensions: [
      ...common,
      EditorState.readOnly.of(true),
      EditorState.lineSeparator.of('\n'),
      keymap.of(defaultKeymap),
      EditorView.updateListener.of(onUpdate),
    ],
  });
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
