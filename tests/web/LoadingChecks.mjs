// The browser test's checks of the loading screen: each reason the game cannot start shows its
// message in place of the bar (a browser without WebAssembly, its SIMD or any canvas, before any
// download; a game that fails to start), a file that did not arrive (missing, or cut short by a
// connection that breaks off) offers Retry, which reaches the start screen without a reload, and on
// a slow link the bar counts both files. Each message is left as a phone's screenshot in OUT.
import {cpSync, mkdtempSync, renameSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {blockhopReady, serveFolder, sleep, withTimeout} from './support/Browser.mjs';

// A phone's screen: CSS pixels at three device pixels each.
const kPhone = {
  width: 390,
  height: 844,
  deviceScaleFactor: 3,
  mobile: true
};
// The slow link: 4 Mbit/s down.
const kSlowLink = {
  offline: false,
  latency: 40,
  downloadThroughput: 500000,
  uploadThroughput: 500000
};
const kLimits = {
  message: 20000,
  ready: 60000,
  slowReady: 120000
};
// The wasm is nine tenths of the bytes: after the data is in, most of the bar is still to fill.
const kMinRiseAfterData = 50;
const kAnswerEndSlackMs = 100;
// Keeps the bar's width every 20 ms from the page's start (performance.now(), ms) as
// window.barSamples, until the loading screen goes.
const kBarSampler = `(() => {
  window.barSamples = [];
  let seen = false;
  const timer = setInterval(() => {
    const fill = document.getElementById('loading-fill');
    if (fill) seen = true;
    if (seen && !(fill && fill.isConnected)) { clearInterval(timer); return; }
    if (fill) window.barSamples.push([performance.now(), parseFloat(fill.style.width) || 0]);
  }, 20);
})();`;

const hideContexts = (pattern) => `(() => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return /${pattern}/i.test(kind) ? null : getContext.call(this, kind, ...rest);
  };
})();`;
// WebAssembly of a browser without SIMD: a module holding a SIMD instruction (prefix 0xfd) or a
// v128 value (0x7b) does not validate.
const kNoSimd = `(() => {
  const validate = WebAssembly.validate;
  WebAssembly.validate = (bytes) => {
    const b = new Uint8Array(bytes.buffer ?? bytes);
    return !(b.includes(0xfd) || b.includes(0x7b)) && validate(bytes);
  };
})();`;

// What the browser lacks or does wrong, and the message and button the page must show for it;
// `downloads`: whether the game's files may be asked for (not where the browser cannot run it).
const kFailures = [
  {
    name: 'no WebAssembly',
    source: 'delete window.WebAssembly;',
    message: /^This browser cannot run the game: it has no WebAssembly/,
    button: null,
    downloads: false
  },
  {
    name: 'no WebAssembly, in French',
    source: 'delete window.WebAssembly;',
    language: 'fr',
    message: /^Ce navigateur ne peut pas lancer le jeu : WebAssembly/,
    button: null,
    downloads: false
  },
  {
    name: 'no WebAssembly SIMD',
    source: kNoSimd,
    message: /^This browser cannot run the game: its WebAssembly is too old/,
    button: null,
    downloads: false
  },
  {
    name: 'no 2D canvas and no WebGL',
    source: hideContexts('2d|webgl'),
    message: /^This browser cannot run the game: it cannot draw/,
    button: null,
    downloads: false
  },
  {
    name: 'the game fails to start',
    source: 'WebAssembly.instantiate = () => Promise.reject(new Error("refused by the test"));',
    message: /^Something went wrong while the game was starting/,
    button: 'Reload',
    downloads: true
  },
];

// The loading screen as shown: the message (null while hidden), the button's label (null while
// hidden), whether the bar shows, and which of the game's files the page asked for.
const kLoadingScreen = `(() => {
  const shown = (id) => { const e = document.getElementById(id);
    return e && e.offsetWidth > 0 ? e.textContent : null; };
  const bar = document.querySelector('#loading .bar');
  return { message: shown('loading-message'), button: shown('loading-retry'),
    bar: !!bar && bar.offsetWidth > 0,
    asked: performance.getEntriesByType('resource').map((e) => e.name.split('/').pop())
      .filter((n) => /^blockhop\\.(wasm|data)$/.test(n)) };
})()`;

// A server in front of `origin` (a serveFolder's url) whose answers `alter(path, headers, body)`
// may change: it returns the headers to send and the body, or null to break the connection off
// after half the body, as a dropped connection does. Resolves to { url, close() }.
async function serveThrough(origin, alter) {
  const server = createServer(async (request, response) => {
    const answer = await fetch(new URL(request.url, origin));
    const body = Buffer.from(await answer.arrayBuffer());
    const path = new URL(request.url, origin).pathname;
    const headers = Object.fromEntries(answer.headers);
    const altered = alter(path, headers, body);
    if (altered === null) {
      response.writeHead(answer.status, headers);
      response.write(body.subarray(0, body.length >> 1), () => response.destroy());
      return;
    }
    response.writeHead(answer.status, altered.headers);
    response.end(altered.body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: async () => {
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    },
  };
}

// Answers without a Content-Length (sent in chunks), as a server compressing on the fly does.
function unsized(path, headers, body) {
  const {'content-length': _, ...rest} = headers;
  return {headers: rest, body};
}

export function loadingChecks({pass, fail, setStep, outDir, sitePath}) {
  async function loadingScreen(page, until) {
    const end = Date.now() + kLimits.message;
    let screen = await page.evaluate(kLoadingScreen);
    while (!until(screen) && Date.now() < end) {
      await sleep(100);
      screen = await page.evaluate(kLoadingScreen);
    }
    return screen;
  }

  async function phoneShot(page, name) {
    const file = join(outDir, `loading-${name.replace(/[^a-z0-9]+/gi, '-')}.png`);
    writeFileSync(file, await page.screenshot());
    return file;
  }

  // Each failure of kFailures on a phone's screen: its message in place of the bar.
  async function checkFailureMessages(page, site) {
    await page.send('Emulation.setDeviceMetricsOverride', kPhone);
    try {
      for (const failure of kFailures) {
        setStep(`loading screen: ${failure.name}`);
        const {identifier} =
            await page.send('Page.addScriptToEvaluateOnNewDocument', {source: failure.source});
        try {
          await page.navigate(`${site}index.html?language=${failure.language ?? 'en'}&audio=0`);
          const screen = await loadingScreen(page, (s) => s.message !== null);
          const shot = await phoneShot(page, failure.name);
          const wrong = screen.message === null     ? 'no message shown' :
              !failure.message.test(screen.message) ? `the message is "${screen.message}"` :
              screen.bar ? 'the bar still shows beside the message' :
              screen.button !== failure.button ?
                           `the button is ${screen.button ?? 'absent'}` :
              !failure.downloads && screen.asked.length > 0 ?
                           `the page still asked for ${screen.asked.join(', ')}` :
                           null;
          if (wrong) {
            fail(`loading screen: ${failure.name}`, `${wrong}; see ${shot}`);
          } else {
            pass(`loading screen: ${failure.name}`, `"${screen.message}" (${shot})`);
          }
        } finally {
          await page.send('Page.removeScriptToEvaluateOnNewDocument', {identifier});
        }
      }
    } finally {
      await page.setViewport(640, 1136);
    }
  }

  // Presses the loading screen's button as a finger would, and waits for the start screen in the
  // same document (a reload would lose the mark set before).
  async function retryToStart(page, step) {
    const where = await page.evaluate(`(() => {
      window.loadingMark = true;
      const r = document.getElementById('loading-retry').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    })()`);
    await page.click(where.x, where.y);
    await withTimeout(blockhopReady(page), kLimits.ready, `${step}: blockhop.ready after Retry`);
    return page.evaluate('window.loadingMark === true');
  }

  // A site copy without each file in turn, and a wasm whose first download breaks off halfway:
  // "did not finish downloading" with Retry, and Retry, the file back, reaches the start screen.
  async function checkRetry(page) {
    const copy = mkdtempSync(join(tmpdir(), 'blockhop-site-'));
    cpSync(sitePath, copy, {recursive: true});
    const server = await serveFolder(copy);
    // The first answer for the wasm breaks off halfway; the next ones are whole.
    let cut = false;
    const cutting = await serveThrough(server.url, (path, headers, body) => {
      if (cut || !path.endsWith('/blockhop.wasm')) return {headers, body};
      cut = true;
      return null;
    });
    await page.send('Emulation.setDeviceMetricsOverride', kPhone);
    try {
      const cases = [
        {name: 'blockhop.wasm missing', file: 'blockhop.wasm', url: server.url},
        {name: 'blockhop.data missing', file: 'blockhop.data', url: server.url},
        {name: 'blockhop.js missing', file: 'blockhop.js', url: server.url},
        {name: 'blockhop.wasm cut short', url: cutting.url},
      ];
      for (const c of cases) {
        const step = `loading screen: ${c.name}, then Retry`;
        setStep(step);
        if (c.file) renameSync(join(copy, c.file), join(copy, `${c.file}.away`));
        await page.navigate(`${c.url}index.html?language=en&audio=0`);
        const screen = await loadingScreen(page, (s) => s.message !== null);
        const shot = await phoneShot(page, c.name);
        if (c.file) renameSync(join(copy, `${c.file}.away`), join(copy, c.file));
        if (!/^The game did not finish downloading/.test(screen.message ?? '') ||
            screen.button !== 'Retry' || screen.bar) {
          fail(
              step,
              `the loading screen shows ${JSON.stringify(screen.message)}, button ` +
                  `${screen.button ?? 'absent'}, bar ${screen.bar ? 'shown' : 'hidden'}; see ${
                      shot}`);
          continue;
        }
        if (!(await retryToStart(page, step))) {
          fail(step, 'Retry reloaded the page instead of downloading again');
        } else {
          pass(step, `"${screen.message}", and Retry reached the start screen without a reload`);
        }
      }
    } finally {
      await page.setViewport(640, 1136);
      await cutting.close();
      await server.close();
      rmSync(copy, {recursive: true, force: true});
    }
  }

  // On the slow link, the bar against the two downloads, for each way of knowing their sizes:
  // never back, below 100% until both are in, rising all the while the wasm arrives after the
  // data, and full once they are, on the development site (`sitePath`).
  async function checkProgress(page) {
    // The development site, plainly served: the files by their plain names, uncompressed.
    const plain = await serveFolder(sitePath);
    const site = plain.url;
    const unsizedSite = await serveThrough(site, unsized);
    const sizes = Object.fromEntries(['blockhop.wasm', 'blockhop.data'].map(
        (name) => [name, statSync(join(sitePath, name)).size]));
    const cases = [
      {name: 'sizes from Content-Length', url: site},
      {name: 'no Content-Length', url: unsizedSite.url},
      {
        name: 'no Content-Length, sizes from the site\'s list',
        url: unsizedSite.url,
        source: `window.BLOCKHOP_SIZES = ${JSON.stringify(sizes)};`
      },
    ];
    try {
      for (const c of cases) await barOnSlowLink(page, c);
    } finally {
      await unsizedSite.close();
      await plain.close();
    }
  }

  async function barOnSlowLink(page, {name, url, source}) {
    const step = `loading bar over both files at 4 Mbit/s, ${name}`;
    setStep(step);
    const scripts = [];
    for (const script of [kBarSampler, source ?? '']) {
      scripts.push(
          (await page.send('Page.addScriptToEvaluateOnNewDocument', {source: script})).identifier);
    }
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', kSlowLink);
    let seen;
    try {
      await page.navigate(`${url}index.html?language=en&audio=0`);
      await withTimeout(blockhopReady(page), kLimits.slowReady, `${step}: blockhop.ready`);
      seen = await page.evaluate(
          `({ samples: window.barSamples, full: window.BlockhopLoader?.progress ?? null,
        firstFrame: blockhop.firstFrameMs,
        ends: Object.fromEntries(performance.getEntriesByType('resource')
          .map((e) => [e.name.split('/').pop(), e.responseEnd])) })`);
    } finally {
      await page.send(
          'Network.emulateNetworkConditions',
          {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      await page.send('Network.disable');
      for (const identifier of scripts) {
        await page.send('Page.removeScriptToEvaluateOnNewDocument', {identifier});
      }
    }
    const {samples, ends} = seen;
    const dataIn = ends['blockhop.data'];
    const bothIn = Math.max(dataIn, ends['blockhop.wasm']);
    const at = (percent) => samples.find(([, w]) => w >= percent)?.[0];
    const back = samples.find(([, w], i) => i > 0 && w < samples[i - 1][1]);
    // Every byte may be in a little before the answer ends (a chunked body's last, empty chunk).
    const early = samples.find(([t, w]) => t < bothIn - kAnswerEndSlackMs && w >= 100);
    // The part of the bar filled while only the wasm was still arriving.
    const during = samples.filter(([t]) => t > dataIn && t < bothIn);
    const rise = during.length > 1 ? during[during.length - 1][1] - during[0][1] : 0;
    const s = (ms) => ms === undefined ? 'never' : `${(ms / 1000).toFixed(2)} s`;
    const times = `data in at ${s(dataIn)}, wasm at ${s(ends['blockhop.wasm'])}; 50% at ` +
        `${s(at(50))}, 100% at ${s(at(100))}, first frame at ${s(seen.firstFrame)}`;
    if (back) {
      fail(step, `the bar went back to ${back[1]}% at ${s(back[0])} (${times})`);
    } else if (early) {
      fail(step, `the bar was full at ${s(early[0])}, before both files were in (${times})`);
    } else if (rise < kMinRiseAfterData) {
      fail(
          step,
          `the bar rose ${rise.toFixed(1)} points while the wasm arrived after the data, ` +
              `not ${kMinRiseAfterData} (${times})`);
    } else if (seen.full !== 1) {
      fail(step, `the bar ended at ${seen.full * 100}% (${times})`);
    } else {
      pass(step, `rose ${rise.toFixed(1)} points after the data was in; ${times}`);
    }
  }

  return {checkFailureMessages, checkRetry, checkProgress};
}
