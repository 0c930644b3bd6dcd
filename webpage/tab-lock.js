// Which tab of the site keeps the saves. Every tab of the game shares one IndexedDB copy of the
// save file, and a tab that writes its own copy back replaces everything another tab saved, so
// one tab at a time is the writer: the first to claim it, for as long as it lives. Any other tab
// plays without saving. The claim is made before the game reads its save, so a tab that is not
// the writer never touches the stored copy.
//
// Where the browser has Web Locks (a secure context: https, localhost or 127.0.0.1), the writer
// holds an exclusive lock, which the browser lets go when the tab closes, reloads or crashes.
// Elsewhere (plain http on another address, an older browser) the writer holds a lease record in
// IndexedDB that it renews while it runs; a lease not renewed for kLeaseMs is free. A writer
// whose lease was taken (its timers stopped long enough) learns so before its next save and
// saves no more: it never writes a copy older than the one the new writer read.
'use strict';

window.BlockhopTabLock = (function () {
  const kLockName = 'blockhop-saves';
  // A tab's new page (a reload) may start while its old page still holds the lock: a tab that
  // finds the lock held waits this long for it before it plays without saving.
  const kReplacedPageWaitMs = 1000;

  const kLeaseDatabase = 'blockhop-tabs';
  const kLeaseStore = 'lease';
  const kLeaseKey = 'saves';
  const kLeaseMs = 10000;
  const kRenewMs = 2000;
  // A closing page's IndexedDB transaction is often never committed, so the writer also leaves
  // the lease it gives up in local storage, whose writes survive the page: a claim finding that
  // very lease there takes it at once.
  const kReleasedKey = 'blockhop-saves-released';

  // A claim: `writer` says whether this tab saves; `confirm()` resolves true while it still may
  // (asked before each save reaches IndexedDB); `onLost` is called once if it stops being the
  // writer.
  function makeClaim(writer, confirm) {
    return { writer, confirm, onLost: null };
  }

  // Web Locks: the lock is held by a callback whose promise never settles.
  function requestLock(options) {
    return new Promise((resolve, reject) => {
      navigator.locks
        .request(kLockName, options, (lock) => {
          resolve(lock !== null);
          return lock ? new Promise(() => {}) : undefined;
        })
        .catch(reject);
    });
  }

  async function claimLock() {
    let held = await requestLock({ ifAvailable: true });
    if (!held) {
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), kReplacedPageWaitMs);
      // Aborted, or refused now that another tab's lock shows Web Locks work: not the writer.
      held = await requestLock({ signal: abort.signal }).catch(() => false);
      clearTimeout(timer);
    }
    return makeClaim(held, () => Promise.resolve(held));
  }

  function openLeaseDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(kLeaseDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kLeaseStore);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error(`${kLeaseDatabase} is blocked by another tab`));
    });
  }

  // Reads the lease record and stores what `change(record, now)` gives back, in one transaction
  // (so two tabs never both take it): change returns [newRecord or undefined to keep it, answer].
  // Resolves to the answer once the transaction has committed.
  function changeLease(db, change) {
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(kLeaseStore, 'readwrite');
      const store = transaction.objectStore(kLeaseStore);
      let answer;
      const read = store.get(kLeaseKey);
      read.onsuccess = () => {
        const [record, result] = change(read.result, Date.now());
        answer = result;
        if (record !== undefined) store.put(record, kLeaseKey);
      };
      transaction.oncomplete = () => resolve(answer);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error ?? new Error('the lease was not stored'));
    });
  }

  function randomOwner() {
    const bytes = crypto.getRandomValues(new Uint8Array(12));
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  function readReleased() {
    try {
      return JSON.parse(localStorage.getItem(kReleasedKey)) ?? null;
    } catch {
      return null;  // no local storage, or not ours: nothing released there
    }
  }

  function writeReleased(lease) {
    try {
      if (lease) localStorage.setItem(kReleasedKey, JSON.stringify(lease));
      else localStorage.removeItem(kReleasedKey);
    } catch {
      // without local storage the next tab waits for the release or the lease's end
    }
  }

  async function claimLease() {
    const db = await openLeaseDatabase();
    const mine = { owner: randomOwner(), generation: 0 };
    const released = readReleased();
    const took = await changeLease(db, (record, now) => {
      const free = !record || record.owner === null || record.until <= now ||
        (released !== null && record.owner === released.owner &&
         record.generation === released.generation);
      if (!free) return [undefined, false];
      // The generation tells this writer from any that took the lease after it.
      mine.generation = (record ? record.generation : 0) + 1;
      return [{ ...mine, until: now + kLeaseMs }, true];
    });
    if (!took) return makeClaim(false, () => Promise.resolve(false));
    if (released) writeReleased(null);

    // Still the writer while nobody else has taken the lease since, even if it ran out or was
    // released (a page kept for the back button and shown again).
    let lost = false;
    const renew = () => changeLease(db, (record, now) => {
      const ours = record && record.generation === mine.generation &&
        (record.owner === mine.owner || record.owner === null);
      return ours ? [{ ...mine, until: now + kLeaseMs }, true] : [undefined, false];
    });
    const claim = makeClaim(true, async () => {
      if (lost) return false;
      const still = await renew().catch((error) => {
        console.error(`SAVE: cannot renew this tab's hold on the saves: ${error}`);
        return false;
      });
      if (!still && !lost) {
        lost = true;
        clearInterval(timer);
        if (claim.onLost) claim.onLost();
      }
      return still;
    });
    const timer = setInterval(() => { claim.confirm(); }, kRenewMs);
    window.addEventListener('pagehide', () => {
      if (lost) return;
      writeReleased(mine);
      changeLease(db, (record) => {
        const ours = record && record.owner === mine.owner && record.generation === mine.generation;
        return ours ? [{ ...record, owner: null, until: 0 }, null] : [undefined, null];
      }).catch(() => {});
    });
    // Shown again from the back-forward cache: the lease is this page's again unless another
    // tab took it meanwhile (the next confirm finds out).
    window.addEventListener('pageshow', (event) => {
      const left = readReleased();
      if (event.persisted && left && left.owner === mine.owner) writeReleased(null);
    });
    return claim;
  }

  // Resolves to this tab's claim. A browser without Web Locks uses the lease; one whose
  // IndexedDB cannot even hold the lease cannot keep saves from any tab, and this one plays as
  // the writer (saves.js tells the player that progress is not kept).
  async function claim() {
    if (navigator.locks && typeof navigator.locks.request === 'function') {
      try {
        return await claimLock();
      } catch (error) {
        console.warn(`blockhop: Web Locks refused (${error}); using a lease in IndexedDB`);
      }
    }
    try {
      return await claimLease();
    } catch (error) {
      console.error(`SAVE: cannot decide which tab saves (${error}); this tab saves`);
      return makeClaim(true, () => Promise.resolve(true));
    }
  }

  return { claim };
})();
