// The service worker keeps the page's files for offline use. When a new
// version has been installed it takes over at once, and every open page
// reloads to it, so that old and new files never mix in one page; the
// work is saved before. A page whose work the browser cannot store is not
// reloaded: it is offered the reload instead.

import {notice} from './notice.mjs';

const UPDATED_KEY = 'mxp-playground-updated';

// keeping: {save(), storageIsFull()}.
export function keepUpToDate(keeping) {
  if (!('serviceWorker' in navigator) || !location.protocol.startsWith('http')) return;
  try {
    if (sessionStorage.getItem(UPDATED_KEY)) notice('The playground was updated to its new version.');
    sessionStorage.removeItem(UPDATED_KEY);
  } catch {
    // no session storage: no word of the update
  }
  // The first worker to take a page that had none brings nothing new.
  let controlled = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!controlled) {
      controlled = true;
      return;
    }
    keeping.save();
    if (keeping.storageIsFull()) {
      notice('A new version of the playground is ready; reload once your files are kept elsewhere.',
             {label: 'Reload', run: () => location.reload()});
      return;
    }
    try {
      sessionStorage.setItem(UPDATED_KEY, '1');
    } catch {
      // the reload goes without the word
    }
    location.reload();
  });
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
