// The page's memory in headless Chromium: the byte length of the game module's WebAssembly
// memory (it only grows: the high-water mark of the game's heap, stack and statics) at the start
// screen and along a perfect-bot run of ten minutes of game time, against the target. By
// default the run is fast-forwarded: the paused page (paused=1) steps the game with
// blockhop.run("frames 1"), one step and one present a call, as fast as the browser allows;
// --real-time lets the page play on its own clock with bot=perfect for that long instead.
// Each run is in a fresh browser, at each size of --screens (`screen=WxH` on the page: 640x1136,
// and a 390x844 phone's own pixels at 3x). A benchmark to run by hand, not a test: it prints
// numbers.
//   node --experimental-websocket bench/web/MemoryBench.mjs --site build/web/site
//     [--minutes 10] [--runs 1] [--audio 1] [--real-time] [--screens 640x1136,1170x2532]
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {parseArgs} from 'node:util';

import {blockhopReady, launchChromium, serveFolder, sleep, withTimeout} from '../../tests/web/support/Browser.mjs';

// After ten minutes of play, at 640x1136; at a phone's own pixels, after three minutes.
const kTargetMiB = 60;
const kPhoneTargetMiB = 150;
const kPhoneMinutes = 3;
const kFramesPerMinute = 3600;
const kSampleMinutes = [0.5, 1, 2, 3, 4, 6, 8, 10];  // when the run's memory is printed
const kFramesPerCall = 600;  // frames stepped in one evaluation (each `frames 1`, presented)

const {values: args} = parseArgs({
  options: {
    site: {type: 'string'},
    minutes: {type: 'string', default: '10'},
    runs: {type: 'string', default: '1'},
    audio: {type: 'string', default: '1'},
    'real-time': {type: 'boolean', default: false},
    screens: {type: 'string', default: '640x1136,1170x2532'},
  },
});
if (!args.site) {
  console.error(
      'usage: MemoryBench.mjs --site DIR [--minutes M] [--runs N] [--audio 0|1] [--real-time]' +
      ' [--screens WxH,WxH]');
  process.exit(2);
}
const screens = args.screens.split(',');
if (!screens.every((s) => /^[1-9][0-9]*x[1-9][0-9]*$/.test(s))) {
  console.error(`MemoryBench.mjs: --screens takes sizes as WxH,WxH, not "${args.screens}"`);
  process.exit(2);
}
const minutes = Math.max(0.5, Number.parseFloat(args.minutes) || 10);
const runs = Math.max(1, Number.parseInt(args.runs, 10) || 1);
const audio = args.audio === '0' ? '0' : '1';
const work = mkdtempSync(join(tmpdir(), 'blockhop-memory-bench-'));
const MiB = (bytes) => bytes / (1024 * 1024);

// Keeps every WebAssembly memory the page makes or is handed by an instantiation (emscripten's
// module exports its memory; a build that imports it makes it with the constructor), so its
// byte length can be read whatever the build exports to JavaScript.
const kMemoryHook = `(() => {
  const memories = window.benchMemories = [];
  const keep = (m) => { if (m instanceof WebAssembly.Memory && !memories.includes(m)) memories.push(m); };
  const fromInstance = (instance) => { for (const v of Object.values(instance.exports)) keep(v); };
  const Memory = WebAssembly.Memory;
  WebAssembly.Memory = function (...a) { const m = new Memory(...a); keep(m); return m; };
  WebAssembly.Memory.prototype = Memory.prototype;
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const call = WebAssembly[name];
    WebAssembly[name] = async function (...a) {
      const result = await call.apply(this, a);
      fromInstance(result.instance ?? result);
      return result;
    };
  }
  window.benchWasmBytes = () => memories.reduce((sum, m) => sum + m.buffer.byteLength, 0);
})();`;

async function openPage(site, query) {
  const browser = await launchChromium({logPath: join(work, 'chromium.log')});
  await browser.page.send('Page.addScriptToEvaluateOnNewDocument', {source: kMemoryHook});
  await withTimeout(browser.page.navigate(`${site}index.html?${query}`), 60000, 'loading');
  await withTimeout(blockhopReady(browser.page), 60000, 'blockhop.ready');
  return browser;
}

const state = async (page) => JSON.parse(await page.evaluate('blockhop.run("state")'));
const bytes = (page) => page.evaluate('window.benchWasmBytes()');

// One run: the start screen's memory, then the samples along the play. Resolves to
// { start, samples: [{ minute, bytes, stack, state }] }.
async function fastRun(site, screen) {
  const browser =
      await openPage(site, `paused=1&seed=5&audio=${audio}&language=en&screen=${screen}`);
  try {
    const page = browser.page;
    const start = await bytes(page);
    await page.evaluate(
        'blockhop.run("wait 1"); blockhop.run("press StartGame"); blockhop.run("bot perfect")');
    const samples = [];
    let frames = 0;
    for (const minute of kSampleMinutes.filter((m) => m <= minutes)) {
      const until = Math.round(minute * kFramesPerMinute);
      while (frames < until) {
        const n = Math.min(kFramesPerCall, until - frames);
        await withTimeout(
            page.evaluate(`(() => { for (let i = 0; i < ${n}; ++i) blockhop.run("frames 1"); })()`),
            600000, 'stepping the game');
        frames += n;
      }
      const s = await state(page);
      samples.push({minute, bytes: await bytes(page), stack: s.stack, state: s.state});
    }
    return {start, samples};
  } finally {
    await browser.close();
  }
}

async function realTimeRun(site, screen) {
  const browser =
      await openPage(site, `bot=perfect&seed=5&audio=${audio}&language=en&screen=${screen}`);
  try {
    const page = browser.page;
    const start = await bytes(page);
    const began = Date.now();
    const samples = [];
    for (const minute of kSampleMinutes.filter((m) => m <= minutes)) {
      await sleep(Math.max(0, began + minute * 60000 - Date.now()));
      const s = await state(page);
      samples.push({minute, bytes: await bytes(page), stack: s.stack, state: s.state});
    }
    return {start, samples};
  } finally {
    await browser.close();
  }
}

// Prints one run's samples, with the target for its screen.
function report(screen, r, run) {
  console.log(`${screen} run ${r + 1}: start screen ${MiB(run.start).toFixed(1)} MiB`);
  for (const s of run.samples) {
    console.log(`  after ${String(s.minute).padStart(4)} min of play  ${
        MiB(s.bytes).toFixed(1).padStart(7)} MiB  (stack ${s.stack}, ${s.state})`);
  }
  const phone = screen !== '640x1136';
  const [minute, target] = phone ? [kPhoneMinutes, kPhoneTargetMiB] : [10, kTargetMiB];
  const at = run.samples.filter((s) => s.minute <= minute).pop();
  if (at && at.minute === minute) {
    console.log(`  after ${minute} min: ${MiB(at.bytes).toFixed(1)} MiB, target <= ${target} MiB: ${
        MiB(at.bytes) <= target ? 'ok' : 'OVER'}`);
  }
}

async function main() {
  const server = await serveFolder(args.site);
  try {
    console.log(`wasm memory (the module's memory buffer), audio=${audio}, ${
        args['real-time'] ? 'real time, bot=perfect' :
                            'fast-forwarded: paused=1, blockhop.run("frames 1") per frame'}`);
    for (const screen of screens) {
      for (let r = 0; r < runs; ++r) {
        const run = args['real-time'] ? await realTimeRun(server.url, screen) :
                                        await fastRun(server.url, screen);
        report(screen, r, run);
      }
    }
  } finally {
    await server.close();
    rmSync(work, {recursive: true, force: true});
  }
}

await main();
