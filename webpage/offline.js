// Offline play for the released site: once the game is on its start screen, registers the
// service worker (sw.js), which keeps this version's files so the next visit starts from the
// cache, with or without a network. The development site (plain names, no window.BLOCKHOP_FILES)
// registers none, so a rebuilt page is always the one shown.
'use strict';

(function () {
  if (!window.BLOCKHOP_FILES || !('serviceWorker' in navigator)) return;
  const register = () => {
    // The worker's own script is never taken from the browser's cache: a new version is seen at
    // the next visit.
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch((error) => {
      console.warn(`blockhop: the game will not be kept for offline play: ${error.message}`);
    });
  };
  // After the start (page.js has made window.blockhop), so the first visit's download is not
  // shared with the worker's: its install then finds the files in the browser's cache.
  window.blockhop.ready.then(register);
})();
