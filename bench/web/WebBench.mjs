// The web page's costs against the desktop build's: the download (target at most 3 MB),
// the time from navigation to the start screen's first frame in headless Chromium against the
// desktop window's start (start_bench) and against a bare WebGL page's first frame, and the cost of
// a frame with a tower of 10 and of 1000 blocks against the desktop's headless frame
// (blockhop_bench's BM_FrameAtStack), and the start on a phone's 4G network, first and cached
// (PhoneStart.mjs). A benchmark to run by hand (bench/web/web_bench.sh), not a
// test: it prints numbers and ratios, judges nothing.
//   node --experimental-websocket bench/web/WebBench.mjs --site build/web/release \
//     --release build/release [--runs 5] [--skip-desktop]
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {parseArgs} from 'node:util';
import {gzipSync} from 'node:zlib';

import {blockhopReady, kGpuCompositingFlags, launchChromium, serveFolder, serveSite, sleep, withTimeout} from '../../tests/web/support/Browser.mjs';

import {kPhoneNetwork, phoneStarts} from './PhoneStart.mjs';

const kDownloadTarget = 3 * 1024 * 1024;
const kStartTarget = 2;  // at most twice the desktop window's start
const kHeights = [10, 1000];
const kTimedFrames = 600;
const kFrameBudgetMs = 1000 / 60;
const kParts = ['size', 'start', 'phone', 'frames', 'smooth'];
// The phone's second visit (from the worker's cache) against the desktop window's start.
const kCachedStartTarget = 1.5;
const kFirstVisitTargetMs = 3000;

const {values: args} = parseArgs({
  options: {
    site: {type: 'string'},
    release: {type: 'string'},
    runs: {type: 'string', default: '5'},
    'skip-desktop': {type: 'boolean', default: false},
    parts: {type: 'string', default: kParts.join(',')},
    heights: {type: 'string', default: kHeights.join(',')},
    'smooth-seconds': {type: 'string', default: '60'},
    throttle: {type: 'string', default: '4'},
    'smooth-screen': {type: 'string', default: '1170x2532'},
    'gpu-compositing': {type: 'boolean', default: false},
  },
});
const parts = new Set(args.parts.split(','));
const unknownPart = [...parts].find((part) => !kParts.includes(part));
if (unknownPart) {
  console.error(`--parts: "${unknownPart}" is not one of ${kParts.join(', ')}`);
  process.exit(2);
}
const heights = args.heights.split(',').map(Number);
if (heights.some((h) => !(h >= 1))) {
  console.error(`--heights: "${args.heights}" is not a list of stack heights`);
  process.exit(2);
}
const smoothSeconds = Number(args['smooth-seconds']);
const throttle = Number(args.throttle);
if (!(smoothSeconds > 0) || !(throttle >= 1) || !/^\d+x\d+$/.test(args['smooth-screen'])) {
  console.error(
      '--smooth-seconds and --throttle take numbers (throttle >= 1), ' +
      '--smooth-screen WIDTHxHEIGHT');
  process.exit(2);
}
if (!args.site || (!args.release && !args['skip-desktop'])) {
  console.error(
      'usage: WebBench.mjs --site DIR --release RELEASE_BUILD_DIR [--runs N] [--skip-desktop]');
  process.exit(2);
}
const runs = Math.max(1, Number.parseInt(args.runs, 10) || 5);
const work = mkdtempSync(join(tmpdir(), 'blockhop-web-bench-'));

function summary(values) {
  const v = [...values].sort((a, b) => a - b);
  return {min: v[0], median: v[Math.floor(v.length / 2)], max: v[v.length - 1]};
}
function row(what, values, unit, digits = 1) {
  const s = summary(values);
  console.log(
      `${what.padEnd(46)} min ${s.min.toFixed(digits).padStart(9)}  median ` +
      `${s.median.toFixed(digits).padStart(9)}  max ${s.max.toFixed(digits).padStart(9)} ${unit}` +
      `  (${values.length} runs)`);
  return s;
}
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;

// The release's files by plain name (window.BLOCKHOP_FILES in its index; none in a
// development site).
function releasedNames() {
  const index = readFileSync(join(args.site, 'index.html'), 'utf8');
  const found = /window\.BLOCKHOP_FILES = (\{[^\n]*\});/.exec(index);
  return found ? JSON.parse(found[1]) : {};
}

function sizes() {
  console.log('download: each file raw, and as its gzip and brotli copies (what a server sends)');
  const plain = Object.fromEntries(Object.entries(releasedNames()).map(([p, d]) => [d, p]));
  const total = {gz: 0, br: 0};
  const copy = (file, ext, raw) => existsSync(file + ext) ? statSync(file + ext).size :
      ext === '.gz'                                       ? gzipSync(raw, {level: 9}).length :
                                                            null;
  for (const name of readdirSync(args.site).sort()) {
    const file = join(args.site, name);
    if (!statSync(file).isFile() || /\.(gz|br)$/.test(name)) continue;
    const raw = readFileSync(file);
    const gz = copy(file, '.gz', raw) ?? raw.length;
    const br = copy(file, '.br', raw) ?? gz;
    const shown = plain[name] ?? name;
    if (/^blockhop\.(wasm|data|js)$/.test(shown)) {
      total.gz += gz;
      total.br += br;
    }
    console.log(`  ${shown.padEnd(24)} ${kb(raw.length).padStart(9)} raw ${
        kb(gz).padStart(9)} gzip ${kb(br).padStart(9)} br`);
  }
  const mb = (bytes) => (bytes / 1024 / 1024).toFixed(2);
  console.log(`  wasm + data + js: gzip ${mb(total.gz)} MB, br ${mb(total.br)} MB of ${
      mb(kDownloadTarget)} MB (${(total.br / kDownloadTarget).toFixed(2)} of the target)`);
}

// Where the start goes: the page's files arrive (resource timing), emscripten's runtime is up
// (Module.onRuntimeInitialized) and the game's first frame of any screen is presented
// (Module.blockhopPresented; blockhop.firstFrameMs waits for the start screen, 0.5 s of play
// later, while the desktop's start_bench times its first present). Each moment is read from the
// page's calls when it has them.
const kStartHooks = `(() => {
  window.benchStart = {};
  const hook = (module, name, moment) => {
    const call = module[name];
    if (typeof call !== 'function' || call.benchHooked) return;
    module[name] = function (...args) {
      if (benchStart[moment] === undefined) benchStart[moment] = performance.now();
      return call.apply(this, args);
    };
    module[name].benchHooked = true;
  };
  let module;
  Object.defineProperty(window, 'Module', { configurable: true, get() { return module; }, set(value) {
    module = value;
    if (!value) return;
    hook(value, 'onRuntimeInitialized', 'runtime');
    hook(value, 'blockhopPresented', 'present');
  } });
})();`;
const kFileArrivals = `(() => {
  const out = {};
  for (const e of performance.getEntriesByType('resource')) {
    const name = new URL(e.name).pathname.split('/').pop();
    const plain = /^(blockhop)(?:\\.[0-9a-f]{8})?(\\.(?:js|wasm|data))$/.exec(name);
    if (plain) out[plain[1] + plain[2]] = e.responseEnd;
  }
  return out;
})()`;

// Navigation to blockhop.firstFrameMs (performance.now() counts from the navigation), each run
// in a fresh browser with an empty profile and cache; `moments` collects, by name, the times of
// the steps before it that the page shows.
async function startTimes(site, query = 'seed=5&audio=0', moments = {}) {
  const times = [];
  const keep = (name, value) => {
    if (typeof value === 'number') (moments[name] ??= []).push(value);
  };
  for (let i = 0; i < runs; ++i) {
    const browser = await launchChromium({logPath: join(work, 'chromium.log')});
    try {
      await browser.page.send('Page.addScriptToEvaluateOnNewDocument', {source: kStartHooks});
      await withTimeout(
          browser.page.navigate(`${site}index.html?${query}`), 60000, 'loading the page');
      await withTimeout(blockhopReady(browser.page), 60000, 'blockhop.ready');
      times.push(await browser.page.evaluate('blockhop.firstFrameMs'));
      for (const [file, at] of Object.entries(await browser.page.evaluate(kFileArrivals))) {
        keep(`${file} arrived`, at);
      }
      const hooked = await browser.page.evaluate('window.benchStart');
      keep('runtime initialised', hooked?.runtime);
      keep('first present', hooked?.present);
    } finally {
      await browser.close();
    }
  }
  return times;
}

// Per-frame cost in the paused page with the perfect bot playing on a tower of `height` blocks:
// `frames 600` in one run (steps; one present at the end) and 600 runs of `frames 1` (a step and
// a present each: the canvas's commands are queued, so the GPU's own work is not in it).
async function frameCosts(site) {
  const browser = await launchChromium({logPath: join(work, 'chromium.log')});
  const out = {};
  try {
    const page = browser.page;
    await withTimeout(
        page.navigate(`${site}index.html?paused=1&seed=1&audio=0&language=en`), 60000, 'loading');
    await withTimeout(blockhopReady(page), 60000, 'blockhop.ready');
    await page.evaluate(
        'blockhop.run("wait 1"); blockhop.run("press StartGame"); blockhop.run("bot perfect")');
    for (const height of heights) {
      const built = await withTimeout(
          page.evaluate(`(() => {
        const t0 = performance.now();
        let s = JSON.parse(blockhop.run("state"));
        while (s.state === "Playing" && s.stack < ${height}) {
          blockhop.run("frames 600");
          s = JSON.parse(blockhop.run("state"));
        }
        return { stack: s.stack, state: s.state, level: s.level, ms: performance.now() - t0 };
      })()`),
          1800000, `building a tower of ${height}`);
      if (built.stack < height) {
        console.log(`  stack ${height}: the bot stopped at ${built.stack} (${built.state})`);
        continue;
      }
      const steps = [];
      const presented = [];
      for (let r = 0; r < 5; ++r) {
        steps.push(await page.evaluate(`(() => { const t0 = performance.now();
          blockhop.run("frames ${kTimedFrames}"); return (performance.now() - t0) / ${
            kTimedFrames}; })()`));
        presented.push(await page.evaluate(`(() => { const t0 = performance.now();
          for (let i = 0; i < ${kTimedFrames}; ++i) blockhop.run("frames 1");
          return (performance.now() - t0) / ${kTimedFrames}; })()`));
      }
      out[height] = {steps, presented, buildMs: built.ms, level: built.level};
    }
  } finally {
    await browser.close();
  }
  return out;
}

function desktopStart() {
  const bench = join(args.release, 'bench', 'start_bench');
  if (!existsSync(bench)) return null;
  const result = spawnSync(bench, ['--runs', String(runs)], {encoding: 'utf8', timeout: 600000});
  const rowOf = (label) => {
    const line =
        new RegExp(`${label}\\s+min\\s+([\\d.]+)\\s+median\\s+([\\d.]+)\\s+max\\s+([\\d.]+)`)
            .exec(result.stdout ?? '');
    return line ? {min: +line[1], median: +line[2], max: +line[3]} : null;
  };
  const firstFrame = rowOf('\\(b\\) window start to first present');
  const startScreen = rowOf('\\(d\\) window start to its start screen');
  if (!firstFrame || !startScreen) {
    console.log(`  start_bench gave no window rows (a display is needed): ${
        (result.stdout + result.stderr).trim().split('\n').pop()}`);
    return null;
  }
  return {firstFrame, startScreen};
}

function desktopFrames() {
  const bench = join(args.release, 'bench', 'blockhop_bench');
  if (!existsSync(bench)) return null;
  const result = spawnSync(
      bench, ['--benchmark_filter=BM_FrameAtStack/(10|1000)/', '--benchmark_format=json'],
      {encoding: 'utf8', timeout: 1800000, maxBuffer: 1 << 24});
  const out = {};
  try {
    for (const b of JSON.parse(result.stdout).benchmarks) {
      const found = /BM_FrameAtStack\/(\d+)\/.*_median$/.exec(b.name);
      if (found) out[found[1]] = b.real_time;  // microseconds per frame
    }
  } catch {
    console.log(`  blockhop_bench failed: ${(result.stderr ?? '').trim().split('\n').pop()}`);
    return null;
  }
  return out;
}

// The desktop's step and draw of one frame on the reference screen (BM_RenderedFrame, tower of
// `height`), microseconds, median of its repetitions; null without the bench.
function desktopRenderedFrame(height) {
  const bench = join(args.release, 'bench', 'blockhop_bench');
  if (!existsSync(bench)) return null;
  const result = spawnSync(
      bench,
      [
        `--benchmark_filter=BM_RenderedFrame/stack:${height}/w:640/h:1136`,
        '--benchmark_format=json'
      ],
      {encoding: 'utf8', timeout: 1800000, maxBuffer: 1 << 24});
  try {
    const times = JSON.parse(result.stdout)
                      .benchmarks.filter((b) => b.run_type === 'iteration')
                      .map((b) => b.real_time);
    return times.length > 0 ? summary(times).median : null;
  } catch {
    console.log(`  blockhop_bench failed: ${(result.stderr ?? '').trim().split('\n').pop()}`);
    return null;
  }
}

// Percentiles of a run's per-frame times: median, p99, maximum, and how many went over `limit`
// ms.
function frameRow(what, values, limit, limitText) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  const over = v.filter((ms) => ms > limit).length;
  console.log(
      `${what.padEnd(46)} median ${at(0.5).toFixed(2).padStart(7)}  p99 ${
          at(0.99).toFixed(2).padStart(7)}  max ${v[v.length - 1].toFixed(2).padStart(7)} ms` +
      `  (${v.length} frames, ${over} ${limitText})`);
}

// The animation frames' timestamps, recorded from the moment it is evaluated.
const kAnimationFrames = `(() => {
  window.benchFrames = [];
  const tick = (t) => { benchFrames.push(t); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
})()`;

// The perfect bot playing in real time on the throttled CPU: the page's per-frame times
// (blockhop.frameTimes: its step and present) and the intervals between the browser's animation
// frames, over `smoothSeconds` of play.
async function smoothRun(site) {
  const [width, height] = args['smooth-screen'].split('x').map(Number);
  const browser = await launchChromium({
    logPath: join(work, 'chromium.log'),
    flags: args['gpu-compositing'] ? kGpuCompositingFlags : [],
  });
  try {
    const page = browser.page;
    await page.send('Emulation.setCPUThrottlingRate', {rate: throttle});
    await withTimeout(
        page.navigate(
            `${site}index.html?bot=perfect&seed=1&audio=0&language=en&screen=${width}x${height}`),
        120000, 'loading');
    await withTimeout(blockhopReady(page), 120000, 'blockhop.ready');
    const playing = await withTimeout(
        page.evaluate(`new Promise((ok) => {
      const poll = () => JSON.parse(blockhop.run("state")).state === "Playing" ?
          ok(true) : setTimeout(poll, 100);
      poll(); })`),
        60000, 'the bot starting a game');
    if (!playing) throw new Error('the bot did not start a game');
    await page.evaluate(kAnimationFrames);
    await sleep(smoothSeconds * 1000);
    // The game's frame runs once in each animation frame: the last frames of the page's ring are
    // those the stamps saw.
    return await page.evaluate(`(() => {
      const stamps = benchFrames;
      return {
        times: blockhop.frameTimes.slice(-stamps.length),
        intervals: stamps.slice(1).map((t, i) => t - stamps[i]),
        presenter: blockhop.presenter,
        state: JSON.parse(blockhop.run("state")),
      };
    })()`);
  } finally {
    await browser.close();
  }
}

// start_bench's rows, run once for the sections that compare with them.
let desktop = null;

async function startSection(site) {
  console.log('\nstart: navigation to the start screen\'s first frame');
  const moments = {};
  const web =
      row('  page, to blockhop.firstFrameMs', await startTimes(site, undefined, moments), 'ms');
  for (const name
           of ['blockhop.js arrived', 'blockhop.data arrived', 'blockhop.wasm arrived',
               'runtime initialised']) {
    if (moments[name]) row(`    of which ${name}`, moments[name], 'ms');
  }
  const webPresent = moments['first present'] ?
      row('  page, to its first present', moments['first present'], 'ms') :
      null;
  const bareServer = await serveFolder(
      join(import.meta.dirname ?? new URL('.', import.meta.url).pathname, 'bare'));
  try {
    const bare =
        row('  bare WebGL page (bench/web/bare)', await startTimes(bareServer.url, ''), 'ms');
    console.log(`  page / bare page, medians: ${(web.median / bare.median).toFixed(2)}x`);
  } finally {
    await bareServer.close();
  }
  desktop ??= args['skip-desktop'] ? null : desktopStart();
  if (!desktop) return;
  const show = (label, r) =>
      console.log(`${label.padEnd(46)} min ${r.min.toFixed(1).padStart(9)}  median ${
          r.median.toFixed(1).padStart(9)}  max ${r.max.toFixed(1).padStart(9)} ms`);
  show('  desktop window, first frame (start_bench (b))', desktop.firstFrame);
  show('  desktop window, start screen (start_bench (d))', desktop.startScreen);
  // The same moment on both sides: the start screen comes after the title, in game time.
  console.log(
      `  page / desktop, start screen, medians: ${
          (web.median / desktop.startScreen.median).toFixed(2)}x ` +
      `(target at most ${kStartTarget}x)`);
  if (webPresent) {
    console.log(
        `  page / desktop, first frame, medians: ` +
        `${(webPresent.median / desktop.firstFrame.median).toFixed(2)}x`);
  }
}

// The phone's start on 4G: the first visit, the second (from the service worker's cache) and
// one with no network, against the desktop window's start to its start screen.
async function phoneSection(folder) {
  const net = kPhoneNetwork;
  console.log(`\nphone start: ${(net.downloadThroughput * 8 / 1e6).toFixed(0)} Mbit/s down, ${
      net.latency} ms latency, CPU as it is, 390x844 at 3x; navigation to the start screen`);
  const starts = await phoneStarts(folder, runs, work);
  const first = row('  first visit (nothing cached)', starts.first, 'ms');
  console.log(`    target at most ${kFirstVisitTargetMs} ms: ${
      (first.median / kFirstVisitTargetMs).toFixed(2)} of it`);
  const second = row('  second visit (the worker\'s cache)', starts.second, 'ms');
  const offline = row('  offline visit (no network)', starts.offline, 'ms');
  console.log('  the first visit\'s files on the wire (headers included):');
  let wire = 0;
  for (const [name, file] of Object.entries(starts.files).sort()) {
    wire += file.wire;
    console.log(`    ${name.padEnd(34)} ${kb(file.wire).padStart(9)}  ${file.encoding}`);
  }
  console.log(`    all: ${kb(wire)}`);
  desktop ??= args['skip-desktop'] ? null : desktopStart();
  if (!desktop) return;
  const ratio = (r) => (r.median / desktop.startScreen.median).toFixed(2);
  console.log(
      `  desktop window, start screen (start_bench (d)) median ${
          desktop.startScreen.median.toFixed(1)} ms; second visit / desktop ${ratio(second)}x, ` +
      `offline / desktop ${ratio(offline)}x (target at most ${kCachedStartTarget}x)`);
}

async function framesSection(site) {
  console.log(`\nframe cost with the perfect bot playing, ${kTimedFrames} frames a run, 5 runs`);
  const frames = await frameCosts(site);
  const desk = args['skip-desktop'] ? null : desktopFrames();
  for (const height of heights) {
    const f = frames[height];
    if (!f) continue;
    // The desktop's tower is held at the top level (TowerSetup.h); no script line sets a level,
    // so the page plays at the level the score has reached.
    console.log(
        `  stack ${height} (built in ${(f.buildMs / 1000).toFixed(1)} s, level ${f.level})`);
    const steps = row('    page, steps only', f.steps.map((ms) => ms * 1000), 'us', 0);
    const presented =
        row('    page, step and present', f.presented.map((ms) => ms * 1000), 'us', 0);
    if (desk && desk[height]) {
      console.log(
          `    desktop headless frame (BM_FrameAtStack/${height}) median ${
              desk[height].toFixed(0)} us; ` +
          `page / desktop ${(steps.median / desk[height]).toFixed(2)}x`);
    }
    const rendered = args['skip-desktop'] ? null : desktopRenderedFrame(height);
    if (rendered) {
      console.log(
          `    desktop rendered frame (BM_RenderedFrame/${height}/640x1136) median ${
              rendered.toFixed(0)} us; ` +
          `page step and present / desktop ${(presented.median / rendered).toFixed(2)}x`);
    }
  }
}

async function smoothSection(site) {
  console.log(`\nsmooth play: the perfect bot for ${smoothSeconds} s at ${
      args['smooth-screen']}, CPU throttled ${throttle}x, compositing ${
      args['gpu-compositing'] ? 'on the GPU process' : 'in software'}`);
  const run = await smoothRun(site);
  console.log(
      `  presented through ${run.presenter}; stack ${run.state.stack}, state ${run.state.state}`);
  frameRow(
      '  page, step and present (blockhop.frameTimes)', run.times, kFrameBudgetMs,
      `over ${kFrameBudgetMs.toFixed(1)} ms`);
  // An interval is a display frame or more: over one and a half, a frame was missed.
  frameRow(
      '  between animation frames', run.intervals, 1.5 * kFrameBudgetMs, 'missed a display frame');
  console.log(`  ${(run.intervals.length / smoothSeconds).toFixed(1)} animation frames a second`);
}

async function main() {
  if (parts.has('size')) sizes();
  // The site as ./web serves it (webpage/serve.py: compressed copies, cache headers).
  const server = await serveSite(args.site);
  try {
    if (parts.has('start')) await startSection(server.url);
    if (parts.has('phone')) await phoneSection(args.site);
    if (parts.has('frames')) await framesSection(server.url);
    if (parts.has('smooth')) await smoothSection(server.url);
  } finally {
    await server.close();
    rmSync(work, {recursive: true, force: true});
  }
}

await main();
