// The browser test's checks of the page's saves in IndexedDB: storage that fills (a 20 kB quota)
// and is freed again, a stored entry with a timestamp that is not a date, storage refused and a
// browser without IndexedDB, a damaged save, and the bytes a minute of the perfect bot writes.
// Each check takes a fresh profile; `t` is the browser test's own helpers (see BrowserTest.mjs).
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {sleep, withTimeout} from './support/Browser.mjs';

const kQuery = 'paused=1&seed=5&audio=0&language=en';
const kBotQuery = 'bot=perfect&seed=5&audio=0&language=en';
const kQuotaBytes = 20000;
const kBytesPerMinute = 0.2 * 1024 * 1024;
const kPlayMs = 60000;
const kTimedCommits = 20;
// A phone, as the notices are looked at.
const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, mobile: true};

// Every notice the page shows, in order, in window.savesNotices.
const kNoticeLog = `(() => {
  window.savesNotices = [];
  document.addEventListener('DOMContentLoaded', () => {
    const notice = document.getElementById('notice');
    new MutationObserver(() => { if (!notice.hidden) window.savesNotices.push(notice.textContent); })
      .observe(notice, {attributes: true, childList: true, characterData: true, subtree: true});
  });
})();`;

// The bytes of data the page hands IndexedDB (a typed array counts its whole buffer, as the
// browser stores it; an IDBFS entry its contents), in window.savesWritten.
const kCountWrites = `(() => {
  const written = window.savesWritten = {bytes: 0, puts: 0};
  const size = (v) => ArrayBuffer.isView(v) ? v.buffer.byteLength :
    (v instanceof ArrayBuffer ? v.byteLength : 0);
  for (const name of ['put', 'add']) {
    const original = IDBObjectStore.prototype[name];
    IDBObjectStore.prototype[name] = function (value, ...rest) {
      written.puts += 1;
      written.bytes += size(value) + (value && typeof value === 'object' ? size(value.contents) : 0);
      return original.call(this, value, ...rest);
    };
  }
})();`;

// Browsers that keep nothing: one whose IndexedDB refuses the page (as with the site's data
// blocked), and one without IndexedDB.
const kNoStorage = [
  {
    name: 'storage refused',
    source: `IDBFactory.prototype.open = function () {
      const request = {result: undefined, error: null, readyState: 'pending'};
      setTimeout(() => {
        request.readyState = 'done';
        request.error = new DOMException('The user denied permission to access the database.',
                                         'UnknownError');
        if (request.onerror) request.onerror({target: request, preventDefault() {}});
      });
      return request;
    };`,
  },
  {name: 'no IndexedDB', source: `Object.defineProperty(window, 'indexedDB', {value: undefined});`},
];

// Runs `body` (an async function's text over `db`) on the database `name` in the page.
const inDatabase = (name, version, body) => `new Promise((ok, no) => {
  const request = indexedDB.open(${JSON.stringify(name)}${version ? `, ${version}` : ''});
  request.onupgradeneeded = () => {
    const db = request.result;
    if (db.name === '/save' && !db.objectStoreNames.contains('FILE_DATA')) {
      db.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false});
    }
  };
  request.onerror = () => no(request.error);
  request.onsuccess = async () => {
    const db = request.result;
    const wait = (r) => new Promise((y, n) => { r.onsuccess = () => y(r.result); r.onerror = () => n(r.error); });
    const end = (tx) => new Promise((y, n) => { tx.oncomplete = y; tx.onabort = () => n(tx.error); });
    try { ok(await (${body})(db, wait, end)); } catch (e) { no(e); } finally { db.close(); }
  };
})`;

// The save of a player from before, as IDBFS kept it (`saveFile`: the file's bytes), beside an
// entry whose timestamp is not a date.
const oldLayout = (saveFile) => inDatabase('/save', 21, `async (db, wait, end) => {
  const tx = db.transaction('FILE_DATA', 'readwrite');
  const store = tx.objectStore('FILE_DATA');
  store.put({timestamp: new Date(), mode: 0o40777}, '/save');
  store.put({timestamp: new Date(), mode: 0o100666,
             contents: new Uint8Array(${JSON.stringify([...saveFile])})}, '/save/blockhop.db');
  store.put({timestamp: 'not a date', mode: 0o100666, contents: 'not bytes'}, '/save/notes.txt');
  await end(tx);
}`);
const kOldSave = {MRLO_COINS: 321, HIGHSCORE: 55};

// A save file of the desktop game holding `values`.
function desktopSaveFile(exe, values) {
  const work = mkdtempSync(join(tmpdir(), 'blockhop-save-'));
  try {
    const script = join(work, 'save.txt');
    writeFileSync(script, Object.entries(values).map(([k, v]) => `save ${k} ${v}\n`).join(''));
    const result = spawnSync(exe, ['--headless', '--save', join(work, 'save.db'), '--script', script],
                             {encoding: 'utf8', timeout: 60000});
    if (result.status !== 0) throw new Error(`the desktop game made no save: ${result.stderr}`);
    return readFileSync(join(work, 'save.db'));
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}

// A file record of the page's layout that is not one.
const kBadFileRecord = inDatabase('blockhop-saves', 0, `async (db, wait, end) => {
  const tx = db.transaction('files', 'readwrite');
  tx.objectStore('files').put({size: 'many', time: 'not a date'}, 'junk');
  await end(tx);
}`);

// The save file's first block overwritten (its header: SQLite no longer knows the file).
const kDamageSaveFile = inDatabase('blockhop-saves', 0, `async (db, wait, end) => {
  const tx = db.transaction('blocks', 'readwrite');
  tx.objectStore('blocks').put(new Uint8Array(BlockhopSaveBlocks.blockSize).fill(0x5a),
                              ['blockhop.db', 0]);
  await end(tx);
}`);

const kStoredNames = inDatabase('blockhop-saves', 0, `async (db, wait) =>
  wait(db.transaction('files').objectStore('files').getAllKeys())`);
const kKeptKeys = inDatabase('blockhop-saves', 0, `async (db, wait) =>
  (await wait(db.transaction('kept').objectStore('kept').getAll())).map((r) => r.key)`);

// Time limits (ms): of one question to the page, and of the timed commits.
const kLimits = {ask: 60000, timed: 120000};

export function savesChecks(t) {
  // `expression`'s value in the page, failing the step when the page gives no answer in time.
  const ask = (page, expression, ms = kLimits.ask) =>
      withTimeout(page.evaluate(expression), ms, `${t.step()}: ${expression.slice(0, 60)}`);
  const notices = (page) => ask(page, 'window.savesNotices');
  const say = (page, key) => ask(page, `BlockhopTexts.say(${JSON.stringify(key)})`);

  // A screenshot of the page with its notice at a phone's size, left in the output folder.
  async function phoneShot(page, name) {
    await page.send('Emulation.setDeviceMetricsOverride', kPhone);
    await sleep(300);
    writeFileSync(
        join(t.outDir, `notice-${name}.png`),
        await withTimeout(page.screenshot(), 20000, `${t.step()}: screenshot`));
    await page.setViewport(640, 1136);
  }

  async function reloaded(page) {
    await t.reload(page);
    await t.run(page, 'wait 1');
    return t.store(page);
  }

  async function full(page, site) {
    t.setStep('saves: storage full');
    const origin = new URL(site).origin;
    await page.send('Page.addScriptToEvaluateOnNewDocument', {source: kNoticeLog});
    await page.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: kQuotaBytes});
    await t.open(page, site, kQuery);
    await t.run(page, 'save MRLO_COINS 777');
    const whileFull = await t.syncedEnd(page);
    await t.run(page, 'press StartGame');
    await t.run(page, 'wait 2');
    const playing = (await t.state(page)).state;
    await t.run(page, 'save MRLO_COINS 778');
    const stillFull = await t.syncedEnd(page);
    const shownFull = await notices(page);
    const fullText = await say(page, 'savesFull');
    await phoneShot(page, 'full');
    await page.send('Storage.overrideQuotaForOrigin', {origin});
    await t.run(page, 'save MRLO_COINS 779');
    const freed = await t.syncedEnd(page);
    const shown = await notices(page);
    const again = await say(page, 'savesKeptAgain');
    const kept = (await reloaded(page)).MRLO_COINS;
    if (!whileFull.startsWith('rejected') || !stillFull.startsWith('rejected')) {
      t.fail(t.step(), `with a full quota blockhop.synced() ${whileFull}, then ${stillFull}`);
    } else if (playing !== 'Playing') {
      t.fail(t.step(), `play did not go on: state "${playing}"`);
    } else if (JSON.stringify(shownFull) !== JSON.stringify([fullText])) {
      t.fail(t.step(), `notices while full: ${JSON.stringify(shownFull)}, not once "${fullText}"`);
    } else if (freed !== 'resolved' || shown[shown.length - 1] !== again) {
      t.fail(t.step(), `after the quota was lifted blockhop.synced() ${freed}; notices ${
          JSON.stringify(shown)}`);
    } else if (kept !== 779) {
      t.fail(t.step(), `after a reload MRLO_COINS is ${kept}, not the 779 saved once freed`);
    } else {
      t.pass(t.step(), `synced() ${whileFull}; "${fullText}" once; play went on; freed: kept`);
    }
  }

  async function badTimestamp(page, site) {
    t.setStep('saves: a save from before, beside an entry with a bad timestamp');
    await withTimeout(page.navigate(`${site}manifest.webmanifest`), kLimits.ask,
                      `${t.step()}: the site's manifest`);
    await ask(page, oldLayout(desktopSaveFile(t.exe, kOldSave)));
    await t.open(page, site, kQuery);
    await t.run(page, 'wait 1');
    const read = await t.store(page);
    const lines = [];
    for (const [coins, damage] of [[4242, kBadFileRecord], [4343, null]]) {
      await t.run(page, `save MRLO_COINS ${coins}`);
      const synced = await t.syncedEnd(page);
      if (damage) await ask(page, damage);
      const stored = (await reloaded(page)).MRLO_COINS;
      lines.push({coins, synced, stored});
    }
    const kept = await ask(page, kKeptKeys);
    const wrong = lines.find((l) => l.synced !== 'resolved' || l.stored !== l.coins);
    if (read.MRLO_COINS !== kOldSave.MRLO_COINS || read.HIGHSCORE !== kOldSave.HIGHSCORE) {
      t.fail(t.step(), `the save from before reads ${read.MRLO_COINS} coins, best ${
          read.HIGHSCORE}, not ${JSON.stringify(kOldSave)}`);
    } else if (wrong) {
      t.fail(t.step(), `saved ${wrong.coins}: synced() ${wrong.synced}, after a reload ${
          wrong.stored}`);
    } else if (!kept.includes('/save/notes.txt') || !kept.includes('junk')) {
      t.fail(t.step(), `the unreadable entries were not kept aside: kept ${JSON.stringify(kept)}`);
    } else {
      t.pass(t.step(), `read ${JSON.stringify(kOldSave)}; later saves reached IndexedDB in ${
          lines.length} visits; kept aside ${
          JSON.stringify(kept)}`);
    }
  }

  function noStorage({name, source}) {
    return async (page, site) => {
      t.setStep(`saves: ${name}`);
      const slug = name.replace(/\W+/g, '-');
      await page.send('Page.addScriptToEvaluateOnNewDocument', {source: kNoticeLog});
      await page.send('Page.addScriptToEvaluateOnNewDocument', {source});
      const errors = [];
      page.on('Runtime.consoleAPICalled', (e) => {
        if (e.type === 'error') errors.push(e.args.map((a) => a.value ?? a.description).join(' '));
      });
      await t.open(page, site, kQuery);
      await t.run(page, 'wait 1');
      const started = (await t.state(page)).state;
      await t.run(page, 'press StartGame');
      for (let i = 0; i < 5; ++i) await t.run(page, `save MRLO_COINS ${i + 1}`);
      await t.run(page, 'wait 0.5');
      const synced = await t.syncedEnd(page);
      const playing = (await t.state(page)).state;
      const shown = await notices(page);
      const offText = await say(page, 'savesOff');
      await phoneShot(page, slug);
      if (started !== 'Prepare' || playing !== 'Playing') {
        t.fail(t.step(), `the game did not play: "${started}", then "${playing}"`);
      } else if (JSON.stringify(shown) !== JSON.stringify([offText])) {
        t.fail(t.step(), `notices ${JSON.stringify(shown)}, not once "${offText}"`);
      } else if (errors.length > 0) {
        t.fail(t.step(), `${errors.length} console errors, the first: ${errors[0]}`);
      } else if (!synced.startsWith('rejected')) {
        t.fail(t.step(), `blockhop.synced() ${synced}`);
      } else {
        t.pass(t.step(), `start screen, "${offText}" once, no console error; synced() ${synced}`);
      }
    };
  }

  async function damaged(page, site) {
    t.setStep('saves: a damaged save');
    await page.send('Page.addScriptToEvaluateOnNewDocument', {source: kNoticeLog});
    const lines = [];
    page.on('Runtime.consoleAPICalled', (e) => lines.push(e.args.map((a) => a.value).join(' ')));
    await t.open(page, site, kQuery);
    await t.run(page, 'save MRLO_COINS 999');
    await t.syncedEnd(page);
    await ask(page, kDamageSaveFile);
    await t.reload(page);
    const synced = await t.syncedEnd(page);
    const shown = await notices(page);
    const text = await say(page, 'saveDamaged');
    const names = await ask(page, kStoredNames);
    await phoneShot(page, 'damaged');
    const said = lines.find((l) => /^SAVE: .*damaged/.test(l));
    if (shown.some((s) => /SAVE:|\/save|blockhop\.db/.test(s))) {
      t.fail(t.step(), `the player was shown the developer's text: ${JSON.stringify(shown)}`);
    } else if (JSON.stringify(shown) !== JSON.stringify([text])) {
      t.fail(t.step(), `notices ${JSON.stringify(shown)}, not once "${text}"`);
    } else if (!said) {
      t.fail(t.step(), 'the console has no SAVE: line about the damaged file');
    } else if (synced !== 'resolved' || !names.some((n) => /^blockhop\.db\.damaged-/.test(n))) {
      t.fail(t.step(), `the damaged file was not kept in IndexedDB: synced() ${synced}, files ${
          JSON.stringify(names)}`);
    } else {
      t.pass(t.step(), `"${text}" on screen; the console keeps the SAVE: line; kept in IndexedDB`);
    }
  }

  async function bytesPerMinute(page, site) {
    t.setStep('saves: bytes written per minute of play');
    await page.send('Page.addScriptToEvaluateOnNewDocument', {source: kCountWrites});
    await t.open(page, site, kBotQuery);
    await t.waitForState(page, (s) => s.state === 'Playing', 30000);
    await ask(page, 'blockhop.synced().catch(() => {})');
    const before = await ask(page, '({...savesWritten})');
    await sleep(kPlayMs);
    const after = await ask(page, '({...savesWritten})');
    const bytes = (after.bytes - before.bytes) * (60000 / kPlayMs);
    const puts = after.puts - before.puts;
    // The time from a commit to its copy in IndexedDB.
    const times = await ask(page, `(async () => {
      const times = [];
      for (let i = 0; i < ${kTimedCommits}; ++i) {
        const start = performance.now();
        blockhop.run('save MRLO_COINS ' + (100 + i));
        await blockhop.synced();
        times.push(performance.now() - start);
      }
      return times.sort((a, b) => a - b);
    })()`, kLimits.timed);
    const median = times[times.length >> 1].toFixed(1);
    const worst = times[times.length - 1].toFixed(1);
    const line = `${(bytes / 1024).toFixed(1)} KiB a minute in ${puts} puts; a commit reaches ` +
        `IndexedDB in ${median} ms (median of ${kTimedCommits}, worst ${worst} ms)`;
    if (bytes > kBytesPerMinute) {
      t.fail(t.step(), `${line}: over ${kBytesPerMinute / 1024} KiB`);
    } else {
      t.pass(t.step(), line);
    }
  }

  return {full, badTimestamp, noStorage: kNoStorage.map(noStorage), damaged, bytesPerMinute};
}
