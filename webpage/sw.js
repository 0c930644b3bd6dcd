// The released site's service worker: keeps one version of the site's files in a cache of its
// own, so a second visit starts from the cache and the game plays with no network at all.
// The release (scripts/release-site.py) fills BLOCKHOP_RELEASE with the version's digest and its
// files; a new version is a new worker, whose install fetches its whole list into a new cache
// and whose activation, once no page of the old version is open, deletes the old caches.
// Pages of one version only ever see that version's files: the index names its files by digest,
// and the index in a cache is the one its version was installed with. Saves stay in IndexedDB:
// this worker never opens it.
'use strict';

self.BLOCKHOP_RELEASE = null;

const kCachePrefix = 'blockhop-';
// The names that stay the same from version to version: asked of the network first, and taken
// from the cache only when it cannot answer.
const kPlainNames = new Set(['index.html', 'manifest.webmanifest']);
// How long a plain name's network answer may take before the cache's copy is used instead.
const kNetworkWaitMs = 4000;

const release = self.BLOCKHOP_RELEASE;
const cacheName = release ? `${kCachePrefix}${release.version}` : null;
const scope = new URL(self.registration.scope);
const listed = new Set(release ? release.files : []);

// The site file a request asks for (its name inside the scope), or null for anything else.
function siteFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (request.mode === 'navigate' && name === 'index.html') return name;
  return listed.has(name) ? name : null;
}

const fileUrl = (name) => new URL(name, scope).href;

// Fetches the whole list into this version's cache; any file that does not arrive fails the
// install (the old version stays) and the half-filled cache goes.
async function fillCache() {
  const cache = await caches.open(cacheName);
  try {
    await Promise.all(release.files.map(async (name) => {
      // The plain names past the browser's own cache: they change with every version.
      const response =
          await fetch(fileUrl(name), { cache: kPlainNames.has(name) ? 'no-cache' : 'default' });
      if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
      if (name === 'index.html') {
        const text = await response.clone().text();
        if (!text.includes(`window.BLOCKHOP_VERSION = "${release.version}"`)) {
          throw new Error('index.html is of another version of the site');
        }
      }
      await cache.put(fileUrl(name), response);
    }));
  } catch (error) {
    await caches.delete(cacheName);
    throw new Error(`blockhop: version ${release.version} not kept offline: ${error.message}`);
  }
}

async function dropOldCaches() {
  for (const name of await caches.keys()) {
    if (name.startsWith(kCachePrefix) && name !== cacheName) await caches.delete(name);
  }
}

// The network's answer, unless it fails, answers with an error status or takes longer than
// kNetworkWaitMs (a connection that stalls): then the cache's copy, where there is one.
async function networkFirst(name, request) {
  const kept = () => caches.open(cacheName).then((cache) => cache.match(fileUrl(name)));
  const network = fetch(request);
  network.catch(() => {});  // answered by the cache meanwhile: its failure is no news
  let timer;
  const stalled = new Promise((done) => { timer = setTimeout(done, kNetworkWaitMs); });
  try {
    const answer = await Promise.race([network, stalled]);
    if (answer && answer.ok) return answer;
    return (await kept()) ?? answer ?? (await network);
  } catch (error) {
    const copy = await kept();
    if (copy) return copy;
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

async function cacheFirst(name, request) {
  const kept = await (await caches.open(cacheName)).match(fileUrl(name));
  return kept ?? fetch(request);
}

self.addEventListener('install', (event) => {
  if (release) event.waitUntil(fillCache());
});

self.addEventListener('activate', (event) => {
  if (release) event.waitUntil(dropOldCaches());
});

self.addEventListener('fetch', (event) => {
  const name = release ? siteFile(event.request) : null;
  if (name === null) return;
  event.respondWith(kPlainNames.has(name) ? networkFirst(name, event.request)
                                          : cacheFirst(name, event.request));
});
