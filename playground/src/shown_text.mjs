// Shows a text in an editor view as a change of what it shows: only the
// part between what the two have in common at the start and at the end is
// replaced, so that the view keeps its lines, its scroll and its cursor,
// and redraws little. A long new part goes in a slice at a time, one task
// each, so that the page keeps answering while a long expansion loads.
// The view's lines must be ended by line feeds alone, and nothing else may
// change its text.

import {commonEnd, commonStart} from './text_diff.mjs';

// The most characters given to the view in one task (and the rest of the
// line where that ends).
export const SLICE_CHARS = 64 * 1024;

// For each view, what it shows: {text, at, end} when the view holds
// text.slice(0, at) + text.slice(end), the part between still to come, and
// what cancels the task that brings the next slice.
const shown = new WeakMap();

// The view's text. Reading a large document back as one string costs more
// than a whole update, so it is known without reading it.
function textOf(view) {
  const s = shown.get(view);
  const text = s ? s.text.slice(0, s.at) + s.text.slice(s.end) : null;
  return text !== null && text.length === view.state.doc.length ? text : view.state.doc.toString();
}

// Where the slice of text from `from` ends: at most SLICE_CHARS on, at a
// line's end, and never past `limit`.
function sliceEnd(text, from, limit) {
  if (limit - from <= SLICE_CHARS) return limit;
  const lineEnd = text.indexOf('\n', from + SLICE_CHARS);
  return lineEnd < 0 || lineEnd + 1 >= limit ? limit : lineEnd + 1;
}

// Runs fn in a task of its own; returns what cancels it.
function nextTask(fn) {
  const task = setTimeout(fn);
  return () => clearTimeout(task);
}

// Shows text in view. When it comes in slices, loaded() is called once
// the last is there (not when a newer text replaced it first). later(fn)
// runs fn in a later task and returns what cancels it.
export function showText(view, text, loaded = () => {}, later = nextTask) {
  const old = textOf(view);
  const previous = shown.get(view);
  if (previous) previous.cancel();
  const start = commonStart(old, text);
  const end = text.length - commonEnd(old, text, start);
  const state = {text, at: sliceEnd(text, start, end), end, cancel: () => {}};
  shown.set(view, state);
  if (old !== text) view.dispatch({changes: {from: start, to: old.length - (text.length - end), insert: text.slice(start, state.at)}});
  const next = () => {
    const to = sliceEnd(text, state.at, end);
    view.dispatch({changes: {from: state.at, insert: text.slice(state.at, to)}});
    state.at = to;
    if (to === end) loaded();
    else state.cancel = later(next);
  };
  if (state.at !== end) state.cancel = later(next);
}
