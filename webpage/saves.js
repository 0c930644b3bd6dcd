// The page's saves. In the tab that keeps them (the writer, see tab-lock.js) the save folder is
// filled from IndexedDB (save-blocks.js) before the game starts, and after every commit of the
// game's save file what changed is copied back. Copies never overlap: a commit during one marks
// one more to follow, which carries every commit made meanwhile. A copy that fails is tried again
// after a growing delay and at the next commit; the player hears of it once, and again when the
// saves are kept once more. Where IndexedDB is absent or refused the game plays on, saving in
// memory for this visit only, and says so once. Any other tab plays on a store in memory and
// never opens the saves.
'use strict';

window.BlockhopSaves = (function () {
  const kFolder = '/save';
  const kRetryDelaysMs = [1000, 3000, 9000, 27000];
  const kNoticeMs = 10000;
  const kNotWriter = 'this tab does not save: the game is open in another tab';
  // A file the game set aside as damaged (SqliteSaveStore's SetAsideName).
  const kSetAside = /\.damaged-[0-9]{8}-[0-9]{6}/;

  const texts = window.BlockhopTexts;
  let FS = null;
  let claim = null;
  let store = null;
  let off = null;  // why nothing reaches IndexedDB in this visit, or null
  let commits = 0;  // commits (and leaderboard changes) so far
  let storedCommits = 0;  // of them, those in IndexedDB
  let syncing = false;
  let again = false;
  let lastError = null;  // the last copy's failure, null once one succeeds
  let failures = 0;  // copies failed in a row
  let retryTimer = null;
  let reported = false;  // the player was told that saves are not being kept
  const waiters = [];
  const knownFiles = new Set();
  const stats = { syncs: 0, bytes: 0, lastSyncMs: null };

  function showNotice(text) {
    const notice = document.getElementById('notice');
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(showNotice.timer);
    showNotice.timer = setTimeout(() => { notice.hidden = true; }, kNoticeMs);
  }

  // Stays on screen for the tab's life: the player must know this tab's play is not kept.
  function showTabNotice(text) {
    const notice = document.getElementById('tab-notice');
    notice.textContent = text;
    notice.hidden = false;
  }

  function settle(error) {
    for (const waiter of waiters.splice(0)) {
      if (error) waiter.reject(error);
      else waiter.resolve();
    }
  }

  // A writer whose hold on the saves was taken by a newer tab (see tab-lock.js) saves no more.
  function lostWriter() {
    claim.writer = false;
    clearTimeout(retryTimer);
    console.error('SAVE: another tab of the game has taken over the saves; this tab plays on ' +
                  'without saving');
    showTabNotice(texts.say('tabTakenOver'));
    settle(new Error(`blockhop: ${kNotWriter}`));
  }

  // The folder's files as they are now, by name.
  function snapshot() {
    const files = new Map();
    for (const name of FS.readdir(kFolder)) {
      const path = `${kFolder}/${name}`;
      if (name === '.' || name === '..' || !FS.isFile(FS.stat(path).mode)) continue;
      files.set(name, FS.readFile(path));
    }
    return files;
  }

  // A file the game has just set aside as damaged: the player hears of it once, in plain words
  // (the game's own line, with its paths, is on the console).
  function noticeSetAside(files) {
    let fresh = false;
    for (const name of files.keys()) {
      if (knownFiles.has(name)) continue;
      knownFiles.add(name);
      if (kSetAside.test(name)) fresh = true;
    }
    if (fresh) showNotice(texts.say('saveDamaged'));
  }

  function failed(error) {
    lastError = new Error(`blockhop: the saves did not reach IndexedDB: ${error}`);
    failures += 1;
    if (!reported) {
      reported = true;
      console.warn(`${lastError.message}; trying again`);
      const full = error && error.name === 'QuotaExceededError';
      showNotice(texts.say(full ? 'savesFull' : 'savesFailing'));
    }
    const delay = kRetryDelaysMs[failures - 1];
    if (delay !== undefined) retryTimer = setTimeout(() => { retryTimer = null; sync(); }, delay);
  }

  function stored(carried) {
    storedCommits = Math.max(storedCommits, carried);
    lastError = null;
    failures = 0;
    if (reported) {
      reported = false;
      showNotice(texts.say('savesKeptAgain'));
    }
  }

  async function copy() {
    if (!(await claim.confirm())) return;  // lostWriter has told the player and the waiters
    const carried = commits;
    const files = snapshot();
    noticeSetAside(files);
    const start = performance.now();
    try {
      stats.bytes += await store.write(files);
      stats.syncs += 1;
      stats.lastSyncMs = performance.now() - start;
      stored(carried);
    } catch (error) {
      failed(error);
    }
  }

  function sync() {
    if (!claim || !claim.writer || off) return;
    if (syncing) {
      again = true;
      return;
    }
    clearTimeout(retryTimer);
    retryTimer = null;
    syncing = true;
    copy().catch(failed).finally(() => {
      syncing = false;
      if (again) {
        again = false;
        sync();
        return;
      }
      if (lastError) settle(lastError);
      else if (storedCommits === commits) settle(null);
    });
  }

  // No IndexedDB, or one that refuses the page: the game plays on and the player is told once.
  function playWithoutKeeping(error) {
    off = new Error(`blockhop: progress is not kept in this browser: ${error.message ?? error}`);
    console.warn(`${off.message}; playing on`);
    showNotice(texts.say('savesOff'));
  }

  // Asks the browser to keep the site's storage when it runs short of space, not evict it.
  function askToPersist() {
    const storage = navigator.storage;
    if (!storage || typeof storage.persist !== 'function') return;
    const persisted = typeof storage.persisted === 'function' ?
      storage.persisted() : Promise.resolve(false);
    persisted
      .then((already) => already || storage.persist())
      .then((kept) => {
        if (!kept) console.info('blockhop: the browser may clear the saves when short of space');
      })
      .catch(() => {});
  }

  // Fills the save folder from IndexedDB.
  async function load() {
    FS.mkdir(kFolder);
    try {
      store = await window.BlockhopSaveBlocks.open();
      for (const [name, bytes] of store.files) {
        FS.writeFile(`${kFolder}/${name}`, bytes);
        knownFiles.add(name);
      }
    } catch (error) {
      // Nothing is written back in a visit whose saves could not be read: what is stored stays.
      playWithoutKeeping(error);
      return;
    }
    if (store.damaged.size > 0 || store.aside > 0) {
      console.warn(`blockhop: ${store.aside} stored record(s) could not be read and are kept ` +
                   `aside${store.damaged.size ? `; damaged: ${[...store.damaged].join(', ')}` : ''}`);
    }
    askToPersist();
  }

  return {
    // Settles which tab keeps the saves and, in the writer, fills the save folder. Resolves to
    // whether this tab saves; the game starts after.
    async start(Module) {
      FS = Module.FS;
      claim = await window.BlockhopTabLock.claim();
      if (!claim.writer) {
        console.warn(`blockhop: ${kNotWriter}; playing without saving`);
        showTabNotice(texts.say('tabNotWriter'));
        return false;
      }
      claim.onLost = lostWriter;
      await load();
      return true;
    },
    // After every commit of the save file (and change of the leaderboard beside it).
    committed() {
      commits += 1;
      sync();
    },
    // Whether this tab keeps the saves (null until settled).
    get writer() { return claim ? claim.writer : null; },
    // The copies so far: how many, the block bytes they wrote, and the last one's time in ms.
    get stats() { return { ...stats }; },
    // Resolves once every commit so far is in IndexedDB; rejects with the reason when the last
    // copy failed, when nothing reaches IndexedDB in this visit, or in a tab that does not save.
    synced() {
      if (claim && !claim.writer) return Promise.reject(new Error(`blockhop: ${kNotWriter}`));
      if (off) return Promise.reject(off);
      if (!claim || (!syncing && storedCommits === commits)) return Promise.resolve();
      if (!syncing && lastError) return Promise.reject(lastError);
      const waiting = new Promise((resolve, reject) => waiters.push({ resolve, reject }));
      if (!syncing) sync();
      return waiting;
    },
  };
})();
