// The browser test's checks of the site as released (build/web/release, served by
// webpage/serve.py): the served headers and encodings of each kind of file, that Chromium finds
// the page installable, that a reload with no network at all reaches the start screen from the
// service worker's cache with the saves kept, and that a new version of the site replaces the
// cached one at the next visit without mixing the files of the two.
import {spawnSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {blockhopReady, serveSite, sleep, withTimeout} from './support/Browser.mjs';

const kRepository = resolve(import.meta.dirname, '../..');
// What the offline reload must find again: written through the game's own save command.
const kOfflineSaves = {
  HIGHSCORE: 321,
  MRLO_COINS: 654
};
const kQuery = 'paused=1&seed=5&audio=0&language=en';
// The file the new version changes (any page file would do: its digest name changes with it).
const kChangedFile = 'texts.js';
const kWorkerLimit = 60000;

// The plain names -> released names of `folder`'s index (its window.BLOCKHOP_FILES) and its
// version, or an error naming what is missing.
export function releaseOf(folder) {
  const index = readFileSync(join(folder, 'index.html'), 'utf8');
  const files = /window\.BLOCKHOP_FILES = (\{[^\n]*\});/.exec(index);
  const version = /window\.BLOCKHOP_VERSION = "([0-9a-f]+)";/.exec(index);
  if (!files || !version) {
    throw new Error(
        `${folder} is not a released site (no BLOCKHOP_FILES in its index.html): ` +
        'test build/web/release');
  }
  return {files: JSON.parse(files[1]), version: version[1]};
}

// One raw HTTP/1.1 request (no URL clean-up, so a path can try to leave the folder): status,
// HTTP version, headers and the body's length as sent.
function fetchRaw(base, method, path, headers = {}) {
  const {hostname, port} = new URL(base);
  return new Promise((done, fail) => {
    const req = request({hostname, port, method, path, headers, agent: false}, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => {
        bytes += chunk.length;
      });
      response.on('end', () => done({
                           status: response.statusCode,
                           version: response.httpVersion,
                           headers: response.headers,
                           bytes,
                         }));
    });
    req.once('error', fail);
    req.end();
  });
}

// The headers every kind of file must come with, asked for with each Accept-Encoding.
function headerCases(files) {
  const immutable = 'public, max-age=31536000, immutable';
  const kinds = [
    {name: 'index.html', type: 'text/html; charset=utf-8', cache: 'no-cache'},
    {name: 'sw.js', type: 'text/javascript; charset=utf-8', cache: 'no-cache'},
    {name: 'manifest.webmanifest', type: 'application/manifest+json', cache: 'no-cache'},
    {name: files['blockhop.js'], type: 'text/javascript; charset=utf-8', cache: immutable},
    {name: files['blockhop.wasm'], type: 'application/wasm', cache: immutable},
    {name: files['blockhop.data'], type: 'application/octet-stream', cache: immutable},
    {name: files['icon.svg'], type: 'image/svg+xml', cache: immutable},
    {name: files['icon-512.png'], type: 'image/png', cache: immutable, stored: true},
  ];
  const accepts = [
    {accept: 'gzip, deflate, br', encoding: 'br'},
    {accept: 'gzip;q=1, br;q=0', encoding: 'gzip'},
    {accept: '', encoding: undefined},
  ];
  return kinds.flatMap((kind) => accepts.map((a) => ({
                                               ...kind,
                                               ...a,
                                               encoding: kind.stored ? undefined : a.encoding,
                                             })));
}

// The checks, for BrowserTest.mjs's main(): `server` is serveRelease()'s, serving the release
// `siteFolder`; `devSite` is the development site it was made from (plain names).
// The development site `devSite` with one file changed, released into WORK/release (returned).
function releaseChanged(devSite, work) {
  cpSync(devSite, join(work, 'site'), {recursive: true});
  appendFileSync(join(work, 'site', kChangedFile), '// another version of the site\n');
  const made = spawnSync(
      '/usr/bin/python3',
      [
        join(kRepository, 'scripts/release-site.py'), '--site', join(work, 'site'), '--out',
        join(work, 'release')
      ],
      {encoding: 'utf8'});
  if (made.status !== 0) throw new Error(`release-site.py: ${made.stderr.trim()}`);
  return join(work, 'release');
}

// Requests that try to leave the served folder.
const kPathsOut = ['/../index.html', '/%2e%2e/%2e%2e/etc/passwd', '/..%2fetc/passwd'];
const kCopies = {
  br: '.br',
  gzip: '.gz'
};

// What is wrong with one answer to `method` of the header case `c`, as a list of lines.
async function headerFaults(base, site, c, method) {
  const r = await fetchRaw(base, method, `/${c.name}`, {'accept-encoding': c.accept});
  const what = `${method} ${c.name} (Accept-Encoding "${c.accept}")`;
  const expected = {
    'status': 200,
    'HTTP version': '1.1',
    'content-type': c.type,
    'cache-control': c.cache,
    'content-encoding': c.encoding,
  };
  const got = {...r.headers, 'status': r.status, 'HTTP version': r.version};
  const faults = Object.entries(expected)
                     .filter(([key, value]) => got[key] !== value)
                     .map(([key, value]) => `${what}: ${key} ${got[key]}, not ${value}`);
  if (!c.stored && !/accept-encoding/i.test(r.headers.vary ?? '')) {
    faults.push(`${what}: no "Vary: Accept-Encoding"`);
  }
  const sent = readFileSync(join(site, c.name + (kCopies[c.encoding] ?? '')));
  if (Number(r.headers['content-length']) !== sent.length) {
    faults.push(`${what}: Content-Length ${r.headers['content-length']}, not ${sent.length}`);
  }
  if (r.bytes !== (method === 'GET' ? sent.length : 0)) {
    faults.push(`${what}: a body of ${r.bytes} bytes`);
  }
  return faults;
}

export function releaseChecks(
    {pass, fail, setStep, run, state, outDir, server, siteFolder, devSite}) {
  // Runs `body` as the check `name`; a thrown error fails it.
  const check = (name, body) => async (...args) => {
    setStep(name);
    try {
      const detail = await body(...args);
      if (detail) pass(name, detail);
    } catch (error) {
      fail(name, error.message);
    }
  };

  // Resolves once the page's service worker is active, with every file of its version kept.
  const workerActive = (page) => withTimeout(
      page.evaluate(`navigator.serviceWorker.ready.then((r) => new Promise((ok) => {
        const worker = r.active;
        if (worker.state === 'activated') ok(worker.scriptURL);
        else worker.addEventListener('statechange', () => worker.state === 'activated' &&
                                                          ok(worker.scriptURL));
      }))`),
      kWorkerLimit, 'the service worker becoming active');

  // The site's files the page fetched (resource timing), by name, and the page's version.
  const shownFiles = (page) => page.evaluate(`(async () => ({
    version: window.BLOCKHOP_VERSION,
    files: performance.getEntriesByType('resource').map((e) => new URL(e.name))
        .filter((u) => u.origin === location.origin).map((u) => u.pathname.split('/').pop()),
    caches: await caches.keys(),
  }))()`);

  // Resolves once the browser has installed the worker of `version` (its cache filled).
  const workerInstalled = (page, version) => withTimeout(
      page.evaluate(`navigator.serviceWorker.getRegistration().then((r) => new Promise((ok) => {
        const poll = () => caches.has('blockhop-${version}').then((has) =>
            has && !r.installing ? ok() : setTimeout(poll, 100));
        poll();
      }))`),
      kWorkerLimit, `the worker of version ${version} installing`);

  async function visit(page, url) {
    await withTimeout(page.navigate(url), kWorkerLimit, `opening ${url}`);
    await withTimeout(blockhopReady(page), kWorkerLimit, `blockhop.ready at ${url}`);
  }

  // Cuts the page off the network (and the server off the machine), runs `body`, and restores
  // both; `server.restart()` serves again on the same port.
  async function offline(page, body) {
    await page.send('Network.enable');
    await page.send(
        'Network.emulateNetworkConditions',
        {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await server.stop();
    try {
      return await body();
    } finally {
      await page.send(
          'Network.emulateNetworkConditions',
          {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      await server.restart();
    }
  }

  return {
    // A GET and a HEAD of each kind of file, each Accept-Encoding; and paths out of the folder.
    checkHeaders: check(
        'served headers',
        async () => {
          const cases = headerCases(releaseOf(siteFolder).files);
          const wrong = [];
          for (const c of cases) {
            for (const method of ['GET', 'HEAD']) {
              wrong.push(...await headerFaults(server.url, siteFolder, c, method));
            }
          }
          for (const path of kPathsOut) {
            const r = await fetchRaw(server.url, 'GET', path);
            if (r.status !== 404) wrong.push(`GET ${path}: status ${r.status}, not 404`);
          }
          if (wrong.length > 0) {
            throw new Error(`${wrong.length} wrong: ${wrong.slice(0, 4).join('; ')}`);
          }
          return `${cases.length * 2} requests over HTTP/1.1 with their types, encodings and ` +
              'cache headers; no path out of the folder';
        }),

    // Chromium's own verdict on installing the page, and the manifest it found.
    checkInstallable: check(
        'installable',
        async (page, site) => {
          await visit(page, `${site}index.html?${kQuery}`);
          await workerActive(page);
          const manifest = await page.send('Page.getAppManifest');
          const {installabilityErrors} = await page.send('Page.getInstallabilityErrors');
          if (!manifest.url.endsWith('/manifest.webmanifest') || manifest.errors.length > 0) {
            throw new Error(`the manifest at "${manifest.url}": ${
                JSON.stringify(manifest.errors).slice(0, 300)}`);
          }
          if (installabilityErrors.length > 0) {
            throw new Error(`Chromium finds it not installable: ${
                installabilityErrors.map((e) => e.errorId).join(', ')}`);
          }
          const data = JSON.parse(manifest.data);
          return `manifest "${data.name}" found, ${data.icons.length} icons, no installability ` +
              'errors';
        }),

    // A reload with no network at all: the worker's cache starts the game, saves kept.
    checkOfflineReload: check(
        'offline reload',
        async (page, site) => {
          await visit(page, `${site}index.html?${kQuery}`);
          for (const [key, value] of Object.entries(kOfflineSaves))
            await run(page, `save ${key} ${value}`);
          await withTimeout(page.evaluate('blockhop.synced()'), kWorkerLimit, 'blockhop.synced()');
          await workerActive(page);
          const after = await offline(page, async () => {
            const loaded = page.once('Page.loadEventFired');
            await page.send('Page.reload', {ignoreCache: false});
            await withTimeout(loaded, kWorkerLimit, 'the offline reload');
            await withTimeout(blockhopReady(page), kWorkerLimit, 'blockhop.ready offline');
            await run(page, 'wait 1');
            const s = await state(page);
            writeFileSync(join(outDir, 'offline-reload.png'), await page.screenshot());
            return s;
          });
          if (after.state !== 'Prepare')
            throw new Error(`offline, the game is in "${after.state}"`);
          if (after.highScore !== kOfflineSaves.HIGHSCORE ||
              after.coins !== kOfflineSaves.MRLO_COINS) {
            throw new Error(`offline, best score ${after.highScore} and ${after.coins} coins, not ${
                kOfflineSaves.HIGHSCORE} and ${kOfflineSaves.MRLO_COINS}`);
          }
          return `no network: start screen from the cache, best score ${after.highScore} and ` +
              `${after.coins} coins kept (${join(outDir, 'offline-reload.png')})`;
        }),

    // The site served again with one file changed: the next visit shows that version's files
    // only, and its cache replaces the old one (offline too).
    checkNewVersion: check(
        'new version',
        async (page, site, browser) => {
          const work = mkdtempSync(join(tmpdir(), 'blockhop-version-'));
          const url = `${site}index.html?${kQuery}`;
          try {
            const old = releaseOf(siteFolder);
            const first = await browser.openTab();
            await visit(first.page, url);
            await workerActive(first.page);
            const changed = releaseChanged(devSite, work);
            const next = releaseOf(changed);
            await server.restart(changed);
            // Another visit in the same tab reads the new index from the network; the new worker
            // installs meanwhile and takes over once no page of the old version is open: at the
            // next visit.
            await visit(first.page, url);
            const during = await shownFiles(first.page);
            await workerInstalled(first.page, next.version);
            await first.close();
            const later = await browser.openTab();
            await visit(later.page, url);
            let after = await shownFiles(later.page);
            const end = Date.now() + kWorkerLimit;
            while (after.caches.length !== 1 && Date.now() < end) {
              await sleep(200);
              after = await shownFiles(later.page);
            }
            const offlineVersion = await offline(later.page, async () => {
              await visit(later.page, url);
              return shownFiles(later.page);
            });
            await later.close();
            const newNames = new Set(
                [...Object.values(next.files), 'index.html', 'manifest.webmanifest', 'sw.js']);
            for (const [label, seen] of [
                     ['the same tab', during], ['the next visit', after],
                     ['offline', offlineVersion]]) {
              const foreign = seen.files.filter((name) => !newNames.has(name));
              if (seen.version !== next.version || foreign.length > 0) {
                throw new Error(`${label} shows version ${seen.version} (new ${next.version}, old ${
                    old.version}) with files not of the new version: ${
                    foreign.join(', ') || 'none'}`);
              }
            }
            if (JSON.stringify(after.caches) !== JSON.stringify([`blockhop-${next.version}`])) {
              throw new Error(`the caches are ${JSON.stringify(after.caches)}, not only blockhop-${
                  next.version}`);
            }
            return `${kChangedFile} ${old.files[kChangedFile]} -> ${next.files[kChangedFile]}: ` +
                `version ${next.version} shown, online and offline, in one cache`;
          } finally {
            await server.restart(siteFolder);
            rmSync(work, {recursive: true, force: true});
          }
        }),
  };
}

// The release served as ./web serves it, with the test's switches: stop() takes it off the
// machine, restart(folder) serves `folder` (by default the last one) on the same port again.
export async function serveRelease(site) {
  let folder = site;
  let served = await serveSite(folder);
  const {port, url} = served;
  return {
    url,
    stop: async () => {
      if (served) await served.close();
      served = null;
    },
    restart: async (next = folder) => {
      if (served) await served.close();
      folder = next;
      served = await serveSite(folder, {port});
    },
    close: async () => {
      if (served) await served.close();
      served = null;
    },
  };
}
