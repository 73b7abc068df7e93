// A row of tabs as assistive technology knows them: a tablist whose tabs say
// which is selected and which panel they show. One tab at a time is in the
// Tab order; the arrow keys, Home and End move between them and select.

// Fills bar (a role=tablist element) with tabs: [{text, selected, panel (the
// id of the element it shows), title, onSelect(), keys: {key: fn}, extra
// (an element placed after the tab, as a delete control)}]. Focus stays on
// the selected tab when it was in the row.
export function renderTabs(bar, tabs) {
  const hadFocus = bar.contains(document.activeElement);
  const buttons = tabs.map((tab) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'tab-name';
    button.setAttribute('role', 'tab');
    button.setAttribute('aria-selected', String(Boolean(tab.selected)));
    button.tabIndex = tab.selected ? 0 : -1;
    if (tab.panel) button.setAttribute('aria-controls', tab.panel);
    if (tab.title) button.title = tab.title;
    if (tab.keys) button.setAttribute('aria-keyshortcuts', Object.keys(tab.keys).join(' '));
    button.textContent = tab.text;
    button.onclick = () => tab.onSelect();
    return button;
  });
  bar.replaceChildren(...tabs.map((tab, i) => {
    const holder = document.createElement('div');
    holder.className = 'tab' + (tab.selected ? ' active' : '');
    holder.setAttribute('role', 'presentation');
    holder.append(buttons[i]);
    if (tab.extra) holder.append(tab.extra);
    return holder;
  }));
  bar.onkeydown = (event) => {
    const at = buttons.indexOf(document.activeElement);
    if (at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
    const to = {ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: buttons.length - 1}[event.key];
    if (to !== undefined) {
      event.preventDefault();
      const next = (to + buttons.length) % buttons.length;
      buttons[next].focus();
      tabs[next].onSelect();
    } else if (tabs[at].keys && tabs[at].keys[event.key]) {
      event.preventDefault();
      tabs[at].keys[event.key]();
    }
  };
  if (hadFocus && !bar.contains(document.activeElement)) {
    const selected = buttons.find((b) => b.tabIndex === 0);
    if (selected) selected.focus();
  }
}
