// The saves' copy in IndexedDB: each file of the save folder cut into blocks, so a sync stores
// only the blocks whose bytes changed since the copy before it (a commit of the save file
// changes a few), and everything of one sync in one transaction: what is stored is always one
// sync's whole folder. A record that cannot be read is moved aside to the `kept` store (never
// deleted) and the file it belonged to is read with the rest zeroed, for the game to judge and
// salvage as it does a damaged file on the desktop. Saves from before this layout (emscripten's
// IDBFS: whole files in the database "/save") are read when this one holds none yet, copied over
// by the first sync and left where they were.
'use strict';

window.BlockhopSaveBlocks = (function () {
  const kDatabase = 'blockhop-saves';
  const kVersion = 1;
  const kFiles = 'files';  // name -> { size, blockSize, time }
  const kBlocks = 'blocks';  // [name, index] -> Uint8Array, blockSize bytes (the last shorter)
  const kKept = 'kept';  // auto-numbered: { from, key, value, reason, at }
  const kLayout = 'layout';  // kLayoutKey -> { version, at }: this layout holds the saves
  const kLayoutKey = 'saves';
  const kBlockSize = 512;
  const kOldDatabase = '/save';
  const kOldStore = 'FILE_DATA';
  const kOldFolder = '/save/';
  const kFileMode = 0o100000;
  const kModeType = 0o170000;

  // An IndexedDB request as a promise.
  function done(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = (event) => {
        event.preventDefault();
        reject(request.error);
      };
    });
  }

  // A transaction's end as a promise: its error (a full quota, storage refused) when it fails.
  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = () =>
        reject(transaction.error ?? new DOMException('the transaction was aborted', 'AbortError'));
    });
  }

  // Every [key, value] of `store`, in key order.
  function readAll(store) {
    return new Promise((resolve, reject) => {
      const rows = [];
      const request = store.openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) {
          resolve(rows);
          return;
        }
        rows.push([cursor.key, cursor.value]);
        cursor.continue();
      };
      request.onerror = (event) => {
        event.preventDefault();
        reject(request.error);
      };
    });
  }

  // An error saying why IndexedDB cannot be used at all; `kind` is 'absent' or 'refused'.
  function unusable(kind, message) {
    const error = new Error(message);
    error.kind = kind;
    return error;
  }

  function factory() {
    try {
      return typeof indexedDB === 'object' && indexedDB !== null ? indexedDB : null;
    } catch {
      return null;  // a browser that throws on the very name when storage is off
    }
  }

  async function openDatabase() {
    const idb = factory();
    if (!idb) throw unusable('absent', 'this browser has no IndexedDB');
    let request;
    try {
      request = idb.open(kDatabase, kVersion);
    } catch (error) {
      throw unusable('refused', `IndexedDB refused to open ${kDatabase}: ${error}`);
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const name of [kFiles, kBlocks, kLayout]) {
        if (!db.objectStoreNames.contains(name)) db.createObjectStore(name);
      }
      if (!db.objectStoreNames.contains(kKept)) db.createObjectStore(kKept, { autoIncrement: true });
    };
    request.onblocked = () => console.warn(`blockhop: ${kDatabase} waits for another tab to close it`);
    try {
      return await done(request);
    } catch (error) {
      throw unusable('refused', `IndexedDB refused to open ${kDatabase}: ${error}`);
    }
  }

  // The old layout's database, or null where there is none (opening it then creates nothing: the
  // upgrade a new database needs is aborted).
  async function openOldDatabase() {
    const request = factory().open(kOldDatabase);
    request.onupgradeneeded = () => request.transaction.abort();
    try {
      const db = await done(request);
      if (db.objectStoreNames.contains(kOldStore)) return db;
      db.close();
      return null;
    } catch (error) {
      if (error && error.name === 'AbortError') return null;
      throw error;
    }
  }

  const isName = (key) => typeof key === 'string' && /^[^/]+$/.test(key) && key !== '.' &&
    key !== '..';
  const isFileRecord = (value) => value !== null && typeof value === 'object' &&
    Number.isSafeInteger(value.size) && value.size >= 0 && Number.isSafeInteger(value.blockSize) &&
    value.blockSize > 0;
  const blockCount = (size, blockSize) => Math.ceil(size / blockSize);

  // The files of this layout's rows; what cannot be read goes to `aside`, the names of files
  // missing a part to `damaged`.
  function assemble(fileRows, blockRows, aside, damaged) {
    const records = new Map();
    for (const [key, value] of fileRows) {
      if (isName(key) && isFileRecord(value)) records.set(key, value);
      else aside.push({ from: kFiles, key, value, reason: 'not a file record' });
    }
    const files = new Map();
    for (const [name, record] of records) files.set(name, new Uint8Array(record.size));
    const seen = new Map();
    for (const [key, value] of blockRows) {
      const [name, index] = Array.isArray(key) ? key : [];
      const record = records.get(name);
      const count = record ? blockCount(record.size, record.blockSize) : 0;
      if (!record || !Number.isSafeInteger(index) || index < 0 || index >= count) {
        const reason = record ? `not a block of ${name}'s ${record.size} bytes` :
          'a block of no stored file';
        aside.push({ from: kBlocks, key, value, reason });
        continue;
      }
      const start = index * record.blockSize;
      const length = Math.min(record.blockSize, record.size - start);
      if (!(value instanceof Uint8Array) || value.length !== length) {
        aside.push({ from: kBlocks, key, value, reason: `not ${length} bytes of ${name}` });
        continue;
      }
      files.get(name).set(value, start);
      seen.set(name, (seen.get(name) ?? 0) + 1);
    }
    for (const [name, record] of records) {
      if ((seen.get(name) ?? 0) !== blockCount(record.size, record.blockSize)) damaged.add(name);
    }
    return files;
  }

  // The old layout's files (whole, keyed by path); entries that are not files of the folder
  // are moved aside in this layout, the old database is not changed.
  async function readOldLayout(aside) {
    const db = await openOldDatabase();
    if (!db) return new Map();
    try {
      const rows = await readAll(db.transaction(kOldStore, 'readonly').objectStore(kOldStore));
      const files = new Map();
      for (const [key, value] of rows) {
        if (key === kOldFolder.slice(0, -1)) continue;  // the folder's own entry
        const name = typeof key === 'string' && key.startsWith(kOldFolder) ?
          key.slice(kOldFolder.length) : null;
        const contents = value && value.contents;
        if (isName(name) && value && (value.mode & kModeType) === kFileMode &&
            contents instanceof Uint8Array) {
          files.set(name, contents.slice());
        } else {
          aside.push({ from: `${kOldDatabase} ${kOldStore}`, key, value,
                       reason: 'not a file of the save folder' });
        }
      }
      return files;
    } finally {
      db.close();
    }
  }

  // Whether block `index` of `a` and `b` (same block size) holds the same bytes.
  function sameBlock(a, b, index) {
    const start = index * kBlockSize;
    const end = Math.min(start + kBlockSize, a.length);
    if (b.length < end) return false;
    for (let i = start; i < end; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // Opens the store: resolves to { files (name -> bytes), damaged (names), store } or rejects
  // with an Error whose `kind` is 'absent' or 'refused' (and any read error as it came).
  async function open() {
    let db = await openDatabase();
    const read = db.transaction([kFiles, kBlocks, kLayout], 'readonly');
    const [fileRows, blockRows, layout] = await Promise.all([
      readAll(read.objectStore(kFiles)), readAll(read.objectStore(kBlocks)),
      done(read.objectStore(kLayout).get(kLayoutKey))]);
    const aside = [];
    const damaged = new Set();
    let files = assemble(fileRows, blockRows, aside, damaged);
    const oldLayout = layout === undefined;
    if (oldLayout) files = await readOldLayout(aside);
    // What IndexedDB holds, by name: a damaged file is written again whole.
    const stored = new Map(oldLayout ? [] : [...files].filter(([name]) => !damaged.has(name)));
    const storedBlockSizes = new Map(fileRows.filter(([, v]) => isFileRecord(v))
      .map(([k, v]) => [k, v.blockSize]));
    let layoutStored = !oldLayout;

    const watch = () => {
      db.onclose = () => { db = null; };  // storage cleared under the page: opened again
      db.onversionchange = () => { db.close(); db = null; };
    };
    watch();

    // Stores `snapshot` (name -> bytes: the folder's files now), writing only what differs from
    // the last snapshot stored. Resolves to the bytes of block data written; rejects with the
    // transaction's error, and then the next write carries this one's changes too.
    async function write(snapshot) {
      const puts = [];
      const files = [];
      const cuts = [];  // [name, first block to delete]
      for (const [name, bytes] of snapshot) {
        const old = stored.get(name);
        const same = old !== undefined && storedBlockSizes.get(name) === kBlockSize;
        const count = blockCount(bytes.length, kBlockSize);
        for (let i = 0; i < count; ++i) {
          if (same && sameBlock(bytes, old, i)) continue;
          puts.push([[name, i], bytes.slice(i * kBlockSize, (i + 1) * kBlockSize)]);
        }
        if (!same || old.length !== bytes.length) {
          files.push([name, { size: bytes.length, blockSize: kBlockSize, time: new Date() }]);
          cuts.push([name, count]);
        }
      }
      const gone = [...stored.keys()].filter((name) => !snapshot.has(name));
      if (puts.length === 0 && files.length === 0 && gone.length === 0 && aside.length === 0 &&
          layoutStored) {
        return 0;
      }
      if (!db) {
        db = await openDatabase();
        watch();
      }
      let transaction;
      try {
        transaction = db.transaction([kFiles, kBlocks, kKept, kLayout], 'readwrite');
      } catch (error) {
        db = null;  // a connection the browser is closing: the next write opens a new one
        throw error;
      }
      const end = finished(transaction);
      const fileStore = transaction.objectStore(kFiles);
      const blockStore = transaction.objectStore(kBlocks);
      const keptStore = transaction.objectStore(kKept);
      const movedAside = aside.slice();
      const at = new Date();
      for (const { from, key, value, reason } of movedAside) {
        keptStore.add({ from, key, value, reason, at });
        if (from === kFiles) fileStore.delete(key);
        else if (from === kBlocks) blockStore.delete(key);
      }
      for (const name of gone) {
        fileStore.delete(name);
        cuts.push([name, 0]);
      }
      for (const [name, first] of cuts) {
        blockStore.delete(IDBKeyRange.bound([name, first], [name, Infinity]));
      }
      let bytes = 0;
      for (const [key, block] of puts) {
        blockStore.put(block, key);
        bytes += block.length;
      }
      for (const [name, record] of files) fileStore.put(record, name);
      if (!layoutStored) transaction.objectStore(kLayout).put({ version: 1, at }, kLayoutKey);
      await end;
      for (const name of gone) {
        stored.delete(name);
        storedBlockSizes.delete(name);
      }
      for (const [name, data] of snapshot) {
        stored.set(name, data);
        storedBlockSizes.set(name, kBlockSize);
      }
      aside.splice(0, movedAside.length);
      layoutStored = true;
      return bytes;
    }

    return {
      files,
      damaged,
      // Records that could not be read, moved aside at the next write.
      get aside() { return aside.length; },
      write,
    };
  }

  return { open, blockSize: kBlockSize };
})();
