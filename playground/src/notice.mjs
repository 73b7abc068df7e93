// The page's two places for words: the notice bar, which stays until it is
// closed or replaced and may offer one action, and the status line of the
// latest run.

const $ = (id) => document.getElementById(id);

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

export function setStatus(text, kind = '') {
  $('status').textContent = text;
  $('status').className = kind;
}
