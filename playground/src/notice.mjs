// The page's places for words: the notice bar, which stays until it is
// closed or replaced and may offer one action; the status line of the
// latest run; and, for screen readers, the outcome that typing settles on.

const $ = (id) => document.getElementById(id);

// A screen reader hears an outcome once no newer run has come for this
// long, and only when it differs from the last one heard.
const SPOKEN_AFTER_MS = 1000;
let spokenTimer = null;
let spoken = '';

export function notice(text, action = null) {
  $('notice-text').textContent = text;
  const button = $('notice-action');
  button.hidden = !action;
  if (action) {
    button.textContent = action.label;
    button.onclick = () => {
      $('notice').hidden = true;
      action.run();
    };
  }
  $('notice').hidden = false;
}

// Shows text on the status line; say (by default the text) is what a
// screen reader will hear of it if nothing replaces it soon.
export function setStatus(text, kind = '', say = text) {
  $('status').textContent = text;
  $('status').className = kind;
  clearTimeout(spokenTimer);
  spokenTimer = setTimeout(() => {
    if (say === spoken) return;
    spoken = say;
    $('status-spoken').textContent = say;
  }, SPOKEN_AFTER_MS);
}

// The shown result is older than the source: a run is on its way.
export function setUpdating() {
  clearTimeout(spokenTimer);
  $('status').textContent = 'Updating…';
  $('status').className = 'stale';
}
