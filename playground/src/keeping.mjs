// Keeping the work: in the browser's storage between visits, in links that
// carry it, and aside when a link or an example replaces it, from where one
// click brings it back.

import {notice} from './notice.mjs';
import {LINK_MAX, LINK_PREFIX, decodeState, encodeState} from './share.mjs';
import {DEFAULT_STATE, checkedState} from './state.mjs';

const SAVE_DELAY_MS = 300;
// Storing holds the page's thread for a time that grows with the work, so
// large work is stored after a longer pause in typing.
const LARGE_SAVE_CHARS = 64 * 1024;
const LARGE_SAVE_DELAY_MS = 2000;
const STORAGE_KEY = 'mxp-playground';
const UNREADABLE_KEY = 'mxp-playground-unreadable';

let page = null;  // {currentWork(), loadWork(work), changed()}
let previousWork = null;
let storageFull = false;
let saveTimer = null;

// The page whose work is kept.
export function keepWorkOf(hooks) {
  page = hooks;
}

// True when the last save found no room: the work lives in the page alone.
export function storageIsFull() {
  return storageFull;
}

export function workSize(work) {
  return work.files.reduce((n, f) => n + f.text.length, 0);
}

function sizeText(chars) {
  return chars >= 1024 * 1024 ? `${(chars / (1024 * 1024)).toFixed(1)} MB` : `${Math.ceil(chars / 1024)} KB`;
}

// size: the work's size in characters (workSize).
export function scheduleSave(size) {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, size > LARGE_SAVE_CHARS ? LARGE_SAVE_DELAY_MS : SAVE_DELAY_MS);
}

export function save() {
  const work = page.currentWork();
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(work));
    storageFull = false;
  } catch {
    if (!storageFull) {
      notice(`Your files (${sizeText(workSize(work))}) are too large for this browser's storage: they stay while ` +
             'this page is open, and the page asks before it is closed. Keep a copy elsewhere.');
    }
    storageFull = true;
  }
}

// The work the browser kept. What cannot be read back is set aside under
// UNREADABLE_KEY, where the next save does not overwrite it.
export function storedWork() {
  let raw = null;
  try {
    raw = localStorage.getItem(STORAGE_KEY);
    return raw ? checkedState(JSON.parse(raw)) : null;
  } catch (e) {
    try {
      if (raw) localStorage.setItem(UNREADABLE_KEY, raw);
    } catch {
      // no room: it stays under STORAGE_KEY until the next save
    }
    if (raw) notice(`The work this browser kept cannot be read back (${e.message}); it is set aside as "${UNREADABLE_KEY}".`);
    return null;
  }
}

function sameWork(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// Puts other work in place of the current, which can be brought back.
export function replaceWork(next, message) {
  const current = page.currentWork();
  if (sameWork(current, next)) {
    notice(message);
    return;
  }
  page.loadWork(next);
  page.changed();
  keepPrevious(current, message);
}

function keepPrevious(work, message) {
  if (sameWork(work, DEFAULT_STATE)) {
    notice(message);
    return;
  }
  previousWork = work;
  notice(`${message} Your previous work is kept.`, {
    label: 'Bring it back',
    run: () => replaceWork(previousWork, 'Your previous work is back.'),
  });
}

// The link in the address bar, if any: opened, or a message that says why
// not, and the work the browser kept is shown instead.
export async function openLink(stored) {
  const fragment = location.hash;
  if (!fragment.startsWith(LINK_PREFIX)) return false;
  try {
    const linked = await decodeState(fragment);
    if (!sameWork(linked, page.currentWork())) {
      page.loadWork(linked);
      page.changed();
    }
    if (stored && !sameWork(stored, linked)) keepPrevious(stored, 'Opened a shared link.');
    else notice('Opened a shared link.');
  } catch (e) {
    notice(`This link cannot be opened: ${e.message}. ` +
           (stored ? 'Your own work is shown instead, as you left it.' : 'The starting example is shown instead.'));
  }
  return true;
}

export async function share() {
  let fragment;
  try {
    fragment = await encodeState(page.currentWork());
  } catch (e) {
    notice(`No link: ${e.message}.`);
    return;
  }
  if (fragment.length > LINK_MAX) {
    notice(`Too large for a link: your files (${sizeText(workSize(page.currentWork()))}) take ${sizeText(fragment.length)} ` +
           `in a link, and a link holds ${sizeText(LINK_MAX)}. Share fewer or shorter files.`);
    return;
  }
  history.replaceState(null, '', fragment);
  const box = document.getElementById('link');
  box.value = location.href;
  box.hidden = false;
  box.select();
  try {
    await navigator.clipboard.writeText(location.href);
    notice('Link copied: it holds every file and the options.');
  } catch {
    notice('The link is in the box beside the button: copy it from there.');
  }
}
