// On a narrow screen one pane shows at a time, chosen in a row of tabs
// above it: the source, what mxp wrote, or the problems. The choice is
// body[data-view]; the style sheet decides when it matters.

import {renderTabs} from './tabs.mjs';

const VIEWS = [
  {name: 'source', text: 'Source', panel: 'source-section'},
  {name: 'output', text: 'Output', panel: 'output-section'},
  {name: 'problems', text: 'Problems', panel: 'problems-section'},
];
// The style sheet's width for one pane at a time.
const NARROW = '(max-width: 760px)';

let problems = 0;
let onShown = () => {};

function render() {
  renderTabs(document.getElementById('views'), VIEWS.map((view) => ({
    text: view.name === 'problems' && problems ? `${view.text} (${problems})` : view.text,
    selected: document.body.dataset.view === view.name,
    panel: view.panel,
    onSelect: () => showView(view.name),
  })));
}

// shown(name) is told each view shown, for editors that were out of sight.
export function initViews(shown) {
  onShown = shown;
  render();
}

export function showView(name) {
  if (document.body.dataset.view === name) return;
  document.body.dataset.view = name;
  render();
  onShown(name);
}

// On a narrow screen, the source pane: where a problem's line is.
export function showSourceIfNarrow() {
  if (matchMedia(NARROW).matches) showView('source');
}

export function setProblemCount(count) {
  if (count === problems) return;
  problems = count;
  render();
}
