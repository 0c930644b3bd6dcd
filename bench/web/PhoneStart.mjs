// The released page's start on a phone's network: headless Chromium with the network of a phone
// on 4G (Network.emulateNetworkConditions) and the machine's CPU as it is, a phone's viewport,
// each run in a fresh browser: the first visit (nothing cached), a second visit (the service
// worker's cache) and a visit with no network at all, each from navigation to the start screen's
// first frame (blockhop.firstFrameMs), and the bytes each file took on the wire.
import {join} from 'node:path';

import {blockhopReady, launchChromium, serveSite, sleep, withTimeout} from '../../tests/web/support/Browser.mjs';

// A phone on a good 4G cell: 9 Mbit/s down, 3 Mbit/s up, 85 ms of latency (bytes a second).
export const kPhoneNetwork = {
  offline: false,
  latency: 85,
  downloadThroughput: (9e6 / 8),
  uploadThroughput: (3e6 / 8),
};
const kOffline = {
  offline: true,
  latency: 0,
  downloadThroughput: -1,
  uploadThroughput: -1
};
const kPhoneScreen = {
  width: 390,
  height: 844,
  deviceScaleFactor: 3,
  mobile: true
};
const kQuery = 'seed=5&audio=0';
const kLimit = 120000;

// Navigation to the start screen's first frame, in ms.
async function visit(page, url) {
  await withTimeout(page.navigate(url), kLimit, `loading ${url}`);
  await withTimeout(blockhopReady(page), kLimit, `blockhop.ready at ${url}`);
  return page.evaluate('blockhop.firstFrameMs');
}

const kWorkerActive = `navigator.serviceWorker.ready.then((r) => new Promise((ok) => {
  const w = r.active;
  if (w.state === 'activated') ok();
  else w.addEventListener('statechange', () => w.state === 'activated' && ok());
}))`;

// One run: the three visits' times, and the first visit's files as
// { name: { wire, size, encoding } } (wire: bytes received, headers included).
async function phoneRun(folder, logPath) {
  const server = await serveSite(folder);
  const browser =
      await launchChromium({logPath, width: kPhoneScreen.width, height: kPhoneScreen.height});
  try {
    const page = browser.page;
    await page.send('Emulation.setDeviceMetricsOverride', kPhoneScreen);
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', kPhoneNetwork);
    const files = {};
    const byRequest = new Map();
    page.on('Network.responseReceived', ({requestId, response}) => {
      const name = new URL(response.url).pathname.split('/').pop() || 'index.html';
      const encoding = Object.entries(response.headers)
                           .find(([key]) => key.toLowerCase() === 'content-encoding')
                           ?.[1];
      byRequest.set(requestId, name);
      files[name] = {wire: 0, encoding: encoding ?? 'none', fromWorker: response.fromServiceWorker};
    });
    page.on('Network.loadingFinished', ({requestId, encodedDataLength}) => {
      const name = byRequest.get(requestId);
      if (name && files[name]) files[name].wire = encodedDataLength;
    });
    const url = `${server.url}index.html?${kQuery}`;
    const first = await visit(page, url);
    const firstFiles = {...files};
    await withTimeout(page.evaluate(kWorkerActive), kLimit, 'the service worker');
    // The worker's install reads its files; let it settle before the next visit.
    await sleep(500);
    const second = await visit(page, url);
    await page.send('Network.emulateNetworkConditions', kOffline);
    await server.close();
    const offline = await visit(page, url);
    return {first, second, offline, files: firstFiles};
  } finally {
    await browser.close();
    await server.close();
  }
}

// `runs` runs on the release in `folder`: { first: [...], second: [...], offline: [...],
// files } (the last run's files).
export async function phoneStarts(folder, runs, workDir) {
  const out = {first: [], second: [], offline: [], files: null};
  for (let i = 0; i < runs; ++i) {
    const run = await phoneRun(folder, join(workDir, 'chromium.log'));
    out.first.push(run.first);
    out.second.push(run.second);
    out.offline.push(run.offline);
    out.files = run.files;
  }
  return out;
}
