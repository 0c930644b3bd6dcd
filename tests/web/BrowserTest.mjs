// The browser test: the web build's page in headless Chromium, driven through DevTools. It
// checks that the page reaches the start screen, that a real click on START starts play (and one
// beside it does not), that the perfect bot lands blocks, that the best score and the coins
// survive a reload, that of two tabs on the site only the first keeps the saves (with Web Locks
// and with the IndexedDB lease of browsers without them), that after a fixed script the page's
// `state` line and frame are the headless desktop run's (the frame within the golden-image
// tolerance), and that frames shown one at a time while the bot plays end on the desktop's frame
// too, through WebGL 2, WebGL 1 and the 2D canvas of a browser without WebGL; the saves in
// IndexedDB when storage fills, is refused or absent, holds a bad entry or a damaged save, and
// the bytes a minute of play writes (SavesTest.mjs); that the sound plays through the
// AudioWorklet (no ScriptProcessorNode), riding out a busy frame, and starts at a phone's first
// tap; and that a hidden page holds the game's time, frames and sound and goes on without a
// catch-up burst.
//
//   node --experimental-websocket tests/web/BrowserTest.mjs --site build/web/release \
//     --exe build/debug/blockhop --imgdiff build/debug/tests/imgdiff --out build/debug/web-test
//
// Prints one line per check; exits 1 when one failed, naming it. Chromium's console goes to
// OUT/console.log, its own messages to OUT/chromium.log.
import {spawnSync} from 'node:child_process';
import {createWriteStream, mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';

import {loadingChecks} from './LoadingChecks.mjs';
import {releaseChecks, serveRelease} from './ReleaseChecks.mjs';
import {checkDesktop, checkPhone, checkTablet, checkTurn} from './ScreenFitChecks.mjs';
import {blockhopReady, keepConsole, launchChromium, sleep, withTimeout} from './support/Browser.mjs';
import {savesChecks} from './SavesTest.mjs';

// The reference screen of scripts and of the page's default `screen`; START's centre on it (the
// start group's wide button, 170 px below the middle).
const kScreen = {
  width: 640,
  height: 1136
};
const kStartButton = {
  x: 320,
  y: 738
};
const kBesideStart = {
  x: 320,
  y: 60
};  // the header band between the best score and the coins: a tap elsewhere on the start screen
    // starts the run as START does
const kLandscape = {
  width: 1280,
  height: 720
};
// The fixed frame: the same lines run in the page and in a headless desktop run.
const kFixedFrameSeed = 5;
const kFixedFrameLines = ['wait 1.5', 'press StartGame', 'wait 2', 'tap 320 568', 'frames 20'];
// Frames shown one at a time while the bot plays: every present puts only what changed on the
// canvas, so a change it missed stays on the page's last frame.
const kStepwiseLines =
    ['wait 1.5', 'press StartGame', 'bot perfect', 'wait 3', ...Array(150).fill('frames 1')];
// How the page shows its frames: WebGL 2, WebGL 1 (rows, not rectangles, go up) and the 2D
// canvas of a browser without WebGL; `hide` is the canvas contexts the page cannot get.
const kPresenters = [
  {name: 'WebGL 2', presenter: 'webgl2', hide: null},
  {name: 'WebGL 1', presenter: 'webgl', hide: '^webgl2$'},
  {name: '2D canvas, no WebGL', presenter: '2d', hide: 'webgl'},
];
const hideContexts = (pattern) => `(() => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return /${pattern}/i.test(kind) ? null : getContext.call(this, kind, ...rest);
  };
})();`;
// The saved run for the reload check: long enough for the perfect bot to collect coins.
const kSavedRunLines = ['wait 1', 'press StartGame', 'bot perfect', 'wait 40'];
const kBotBlocks = 5;  // blocks the perfect bot must land

// Two tabs of the game on one site: what the first saves, and what the second saves over it.
const kTabsQuery = `paused=1&seed=${kFixedFrameSeed}&audio=0&language=en`;
const kWriterSaves = {
  HIGHSCORE: 900,
  MRLO_COINS: 5000,
  Character_Unlock: {'0': true, '1': true, '2': true}
};
const kSecondTabSaves = {
  HIGHSCORE: 3,
  MRLO_COINS: 7,
  Character_Unlock: {'0': true, '1': false, '2': false}
};
const kNewWriterSaves = {
  MRLO_COINS: 42
};
// How tabs agree on the writer: Web Locks, and the lease of a browser without them (the page
// then finds no navigator.locks).
const kTabLocks = [
  {name: 'Web Locks', hideWebLocks: false},
  {name: 'IndexedDB lease', hideWebLocks: true},
];

// Time limits (ms), generous for the software rasteriser on a loaded machine.
const kLimits = {
  ready: 60000,
  command: 60000,
  started: 10000,
  bot: 90000,
  leaseEnd: 40000,  // a lease not renewed is free after 10 s
  screenshot: 20000
};

const {values: args} = parseArgs({
  options: {
    site: {type: 'string'},
    exe: {type: 'string'},
    imgdiff: {type: 'string'},
    out: {type: 'string'},
    chromium: {type: 'string', default: 'chromium'},
    // The development site the release was made from (default: the release's sibling "site").
    'dev-site': {type: 'string'},
  },
});
for (const name of ['site', 'exe', 'imgdiff', 'out']) {
  if (!args[name]) {
    console.error(
        `usage: BrowserTest.mjs --site DIR --exe BLOCKHOP --imgdiff IMGDIFF --out DIR (missing --${
            name})`);
    process.exit(2);
  }
}
const outDir = resolve(args.out);
mkdirSync(outDir, {recursive: true});
const consoleLog = createWriteStream(join(outDir, 'console.log'));
const chromiumLog = join(outDir, 'chromium.log');
writeFileSync(chromiumLog, '');

let step = 'start';
const failures = [];
function pass(name, detail) { console.log(`ok   ${name}: ${detail}`); }
function fail(name, detail) {
  failures.push(name);
  console.log(`FAIL ${name}: ${detail}`);
}

// The loading screen's checks (LoadingChecks.mjs).
const loading = loadingChecks({
  pass,
  fail,
  setStep: (name) => {
    step = name;
  },
  outDir,
  // Its copies of the site lose a file by its plain name: the development site beside the release.
  sitePath: args['dev-site'] ?? join(args.site, '..', 'site')
});

// The page's `state` JSON as an object.
async function state(page) {
  const line = await withTimeout(
      page.evaluate('blockhop.run("state")'), kLimits.command, `${step}: blockhop.run("state")`);
  try {
    return JSON.parse(line);
  } catch {
    throw new Error(`${step}: "state" did not print JSON: ${String(line).slice(0, 200)}`);
  }
}

// Runs one script line in the page; a line the game refuses ("error: ...") fails the step.
async function run(page, line) {
  const printed = await withTimeout(
      page.evaluate(`blockhop.run(${JSON.stringify(line)})`), kLimits.command,
      `${step}: blockhop.run("${line}")`);
  if (String(printed).startsWith('error')) throw new Error(`blockhop.run("${line}"): ${printed}`);
  return printed;
}

async function open(page, site, query) {
  const url = `${site}index.html${query ? `?${query}` : ''}`;
  await withTimeout(page.navigate(url), kLimits.ready, `${step}: loading ${url}`);
  await withTimeout(blockhopReady(page), kLimits.ready, `${step}: blockhop.ready at ${url}`);
}

// Polls `state` until `holds(s)`; the last state either way.
async function waitForState(page, holds, ms) {
  const end = Date.now() + ms;
  let last = await state(page);
  while (!holds(last) && Date.now() < end) {
    await sleep(200);
    last = await state(page);
  }
  return last;
}

// Two animation frames, so the compositor has taken the canvas's latest picture.
const kTwoFrames = 'new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)))';

async function checkStartScreen(page, site) {
  step = 'start screen';
  await open(page, site, `seed=${kFixedFrameSeed}`);
  const s = await waitForState(page, (s) => s.state === 'Prepare', kLimits.started);
  const firstFrame = await page.evaluate('blockhop.firstFrameMs');
  if (s.state !== 'Prepare') {
    fail(step, `blockhop.ready resolved but the game is in "${s.state}", not "Prepare"`);
  } else if (!(firstFrame > 0)) {
    fail(step, `blockhop.firstFrameMs is ${firstFrame}, not a time`);
  } else {
    pass(step, `ready, state Prepare, first frame at ${Math.round(firstFrame)} ms`);
  }
}

// Clicks beside START (nothing happens) and then on it (play starts), at places scaled to the
// canvas as the page shows it.
async function clickStart(page) {
  const rect = await page.evaluate(
      '(() => { const r = document.querySelector("canvas").getBoundingClientRect();' +
      ' return { x: r.left, y: r.top, w: r.width, h: r.height }; })()');
  const at = (p) =>
      ({x: rect.x + (p.x / kScreen.width) * rect.w, y: rect.y + (p.y / kScreen.height) * rect.h});
  const where = (p) => `(${Math.round(p.x)}, ${Math.round(p.y)})`;
  const miss = at(kBesideStart);
  await page.click(miss.x, miss.y);
  await sleep(1000);
  const missed = await state(page);
  if (missed.state !== 'Prepare') {
    fail(
        step,
        `a click beside START, at ${where(miss)}, left the start screen: state "${missed.state}"`);
    return;
  }
  const hit = at(kStartButton);
  await page.click(hit.x, hit.y);
  const after = await waitForState(page, (s) => s.state === 'Playing', kLimits.started);
  if (after.state === 'Playing') {
    pass(
        step,
        `a click at ${where(hit)} on the canvas at ${where(rect)}, ${Math.round(rect.w)} x ` +
            `${Math.round(rect.h)}, went from Prepare to Playing`);
  } else {
    fail(step, `after a click at ${where(hit)} the state is "${after.state}", not "Playing"`);
  }
}

async function checkClickStart(page) {
  step = 'click START';
  await clickStart(page);
}

// The same on a landscape window, where the canvas is scaled down and letterboxed.
async function checkClickStartLandscape(page, site) {
  step = 'click START, landscape window';
  await page.setViewport(kLandscape.width, kLandscape.height);
  try {
    await open(page, site, `seed=${kFixedFrameSeed}&audio=0`);
    await waitForState(page, (s) => s.state === 'Prepare', kLimits.started);
    await clickStart(page);
  } finally {
    await page.setViewport(kScreen.width, kScreen.height);
  }
}

async function checkBot(page, site) {
  step = 'perfect bot';
  await open(page, site, `bot=perfect&seed=${kFixedFrameSeed}&audio=0`);
  const first = await waitForState(page, (s) => s.state === 'Playing' && s.stack >= 1, kLimits.bot);
  const later = await waitForState(page, (s) => s.stack >= first.stack + kBotBlocks, kLimits.bot);
  if (first.state !== 'Playing') {
    fail(step, `the bot did not start a game: state "${first.state}"`);
  } else if (later.stack < first.stack + kBotBlocks) {
    fail(
        step,
        `${later.stack - first.stack} blocks landed in ${kLimits.bot / 1000} s, ` +
            `not ${kBotBlocks} (state "${later.state}")`);
  } else if (!(later.score > first.score)) {
    fail(
        step,
        `the stack grew from ${first.stack} to ${later.stack} but the score stayed ${later.score}`);
  } else {
    pass(step, `stack ${first.stack} -> ${later.stack}, score ${first.score} -> ${later.score}`);
  }
}

// The desktop's `state` line and picture after `lines`: a headless run with a fresh save file.
function desktopFrame(lines, seed, png) {
  const work = mkdtempSync(join(tmpdir(), 'blockhop-desktop-'));
  try {
    const script = join(work, 'frame.txt');
    writeFileSync(script, [...lines, 'state', `screenshot ${png}`, ''].join('\n'));
    const result = spawnSync(
        args.exe,
        [
          '--headless', '--seed', String(seed), '--language', 'en', '--screen',
          `${kScreen.width}x${kScreen.height}`, '--save', join(work, 'save.db'), '--script', script
        ],
        {encoding: 'utf8', timeout: 120000});
    if (result.status !== 0) {
      throw new Error(
          `the desktop run of the fixed frame failed (status ${result.status}` +
          `${result.error ? `, ${result.error.message}` : ''}): ${result.stderr.slice(-400)}`);
    }
    return JSON.parse(result.stdout.trim().split('\n').pop());
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}

// The page's frame as shown (a screenshot) against the desktop's after the same `lines` (the
// page has run them), within the golden-image tolerance: null when alike, else what differs.
// `name` names the pictures left in the output folder.
async function unlikeDesktop(page, lines, name) {
  await withTimeout(page.evaluate(kTwoFrames), kLimits.screenshot, `${step}: animation frames`);
  const webPng = join(outDir, `${name}-web.png`);
  writeFileSync(
      webPng, await withTimeout(page.screenshot(), kLimits.screenshot, `${step}: screenshot`));
  const desktopPng = join(outDir, `${name}-desktop.png`);
  const desktopState = desktopFrame(lines, kFixedFrameSeed, desktopPng);
  const diffPng = join(outDir, `${name}-diff.png`);
  const compared = spawnSync(
      args.imgdiff, ['--diff', diffPng, desktopPng, webPng], {encoding: 'utf8', timeout: 60000});
  const line = (compared.stdout + compared.stderr).trim();
  return {
    desktopState,
    line,
    unlike: compared.status === 0 ? null : `${line}; see ${desktopPng}, ${webPng} and ${diffPng}`,
  };
}

async function openPaused(page, site) {
  await open(
      page, site,
      `paused=1&seed=${kFixedFrameSeed}&audio=0&language=en` +
          `&screen=${kScreen.width}x${kScreen.height}`);
}

async function checkFixedFrame(page, site) {
  step = 'fixed frame';
  await openPaused(page, site);
  for (const line of kFixedFrameLines) await run(page, line);
  const webState = await state(page);
  const frame = await unlikeDesktop(page, kFixedFrameLines, 'frame');
  const desktopState = frame.desktopState;

  step = 'state line';
  // The same game on the same clock: every field alike, the scripted services' record included.
  const differing = [...new Set([...Object.keys(desktopState), ...Object.keys(webState)])].filter(
      (key) => JSON.stringify(desktopState[key]) !== JSON.stringify(webState[key]));
  if (differing.length === 0) {
    pass(step, `the page's "state" after the fixed frame's lines is the desktop's`);
  } else {
    const shown = (v) => v === undefined ? 'absent' : JSON.stringify(v).slice(0, 120);
    fail(
        step,
        `the page's "state" differs from the headless desktop run's in ` +
            differing
                .map(
                    (key) => `${key} (desktop ${shown(desktopState[key])}, page ${
                        shown(webState[key])})`)
                .join('; '));
  }

  step = 'fixed frame';
  if (frame.unlike === null) {
    pass(step, `within the golden-image tolerance: ${frame.line}`);
  } else {
    fail(step, `the page's frame differs from the desktop's beyond the tolerance: ${frame.unlike}`);
  }
}

// Frames shown one at a time while the bot plays, through `presenter`: the page's last frame is
// the desktop's.
function checkStepwiseFrames({name, presenter, hide}) {
  return async (page, site) => {
    step = `frames one at a time (${name})`;
    if (hide) {
      await page.send('Page.addScriptToEvaluateOnNewDocument', {source: hideContexts(hide)});
    }
    await openPaused(page, site);
    const shownBy = await page.evaluate('blockhop.presenter');
    for (const line of kStepwiseLines) await run(page, line);
    const frame = await unlikeDesktop(page, kStepwiseLines, `stepwise-${presenter}`);
    if (shownBy !== presenter) {
      fail(step, `the page shows its frames through "${shownBy}", not "${presenter}"`);
    } else if (frame.unlike !== null) {
      fail(
          step,
          `after ${kStepwiseLines.length} lines, each shown, the page's frame differs from the ` +
              `desktop's beyond the tolerance: ${frame.unlike}`);
    } else {
      pass(step, `through ${presenter}, ${kStepwiseLines.length} frames shown: ${frame.line}`);
    }
  };
}

async function checkReload(page, site) {
  step = 'saves after a reload';
  await open(page, site, `paused=1&seed=${kFixedFrameSeed}&audio=0`);
  for (const line of kSavedRunLines) await run(page, line);
  const before = await state(page);
  await withTimeout(
      page.evaluate('blockhop.synced()'), kLimits.command, `${step}: blockhop.synced()`);
  await withTimeout(page.reload(), kLimits.ready, `${step}: reload`);
  await withTimeout(
      page.evaluate('blockhop.ready'), kLimits.ready, `${step}: blockhop.ready after the reload`);
  // The managers read their saved values in their first frames.
  await run(page, 'wait 1');
  const after = await state(page);
  if (!(before.highScore > 0 && before.coins > 0)) {
    fail(
        step,
        `the saved run ended with best score ${before.highScore} and ${before.coins} coins: ` +
            'nothing to keep (the bot should have scored and collected coins)');
  } else if (after.highScore !== before.highScore || after.coins !== before.coins) {
    fail(
        step,
        `before the reload best score ${before.highScore} and ${before.coins} coins, ` +
            `after it ${after.highScore} and ${after.coins}`);
  } else {
    pass(step, `best score ${after.highScore} and ${after.coins} coins kept`);
  }
}

// The page's saved values (`store`) as an object.
async function store(page) {
  const line = await run(page, 'store');
  try {
    return JSON.parse(line);
  } catch {
    throw new Error(`${step}: "store" did not print JSON: ${String(line).slice(0, 200)}`);
  }
}

async function saveAll(page, values) {
  for (const [key, value] of Object.entries(values)) {
    await run(page, `save ${key} ${typeof value === 'object' ? JSON.stringify(value) : value}`);
  }
}

// The keys of `wanted` whose stored value differs (a map: any entry of it), as "KEY stored X".
function differences(stored, wanted) {
  const differs = (key) => typeof wanted[key] === 'object' ?
      Object.entries(wanted[key]).some(([i, flag]) => stored[key]?.[i] !== flag) :
      stored[key] !== wanted[key];
  return Object.keys(wanted).filter(differs).map(
      (key) => `${key} stored ${JSON.stringify(stored[key]) ?? 'nothing'}`);
}

// Whether the tab saves, and the tab notice as shown: its text when visible, else null.
async function tabRole(page) {
  return withTimeout(
      page.evaluate(
          '(() => { const n = document.getElementById("tab-notice");' +
          ' const shown = n && !n.hidden && n.offsetWidth > 0 && n.offsetHeight > 0;' +
          ' return { writer: blockhop.writer, notice: shown ? n.textContent : null }; })()'),
      kLimits.command, `${step}: the tab's role`);
}

// How blockhop.synced() ends: "resolved", or the message it rejected with.
function syncedEnd(page) {
  return withTimeout(
      page.evaluate('blockhop.synced().then(() => "resolved", (e) => `rejected: ${e.message}`)'),
      kLimits.command, `${step}: blockhop.synced()`);
}

// A role check: null when `role` is the writer's (or the second tab's), else what is wrong.
function wrongRole(role, writer) {
  if (role.writer !== writer) return `blockhop.writer is ${role.writer}, not ${writer}`;
  if (writer && role.notice !== null) return `the writer shows the tab notice "${role.notice}"`;
  if (!writer && !/another tab/.test(role.notice ?? '')) {
    return `the second tab shows ${
               role.notice === null ? 'no tab notice' : `the notice "${role.notice}"`}, ` +
        'not one saying the game is open in another tab';
  }
  return null;
}

// A new tab of `browser` on the game's page, added to `tabs` (closed by the caller); with
// `hideWebLocks` the page runs as in a browser without Web Locks.
async function openGameTab(browser, site, tabs, hideWebLocks) {
  const tab = await browser.openTab();
  tabs.push(tab);
  watch(tab.page);
  if (hideWebLocks) {
    await tab.page.send(
        'Page.addScriptToEvaluateOnNewDocument', {source: 'delete Navigator.prototype.locks;'});
  }
  await open(tab.page, site, kTabsQuery);
  return tab;
}

async function reloadTab(page) {
  await withTimeout(page.reload(), kLimits.ready, `${step}: reload`);
  await withTimeout(blockhopReady(page), kLimits.ready, `${step}: blockhop.ready after the reload`);
}

// Two tabs on one site: the first keeps its saves although the second saves over them; the
// second says so on the page and stores nothing; after the first closes a new tab is the writer.
// `hideWebLocks` runs every tab as a browser without Web Locks does.
function checkTabs({name, hideWebLocks}) {
  return async (page, site, browser) => {
    const tabs = [];
    const openTab = () => openGameTab(browser, site, tabs, hideWebLocks);
    try {
      step = `two tabs (${name}): the first saves`;
      const first = await openTab();
      let wrong = wrongRole(await tabRole(first.page), true);
      if (!wrong && hideWebLocks &&
          !(await first.page.evaluate(
              'indexedDB.databases().then((d) => !navigator.locks && ' +
              'd.some((db) => db.name === "blockhop-tabs"))'))) {
        wrong = 'the page has Web Locks or made no lease database';
      }
      await saveAll(first.page, kWriterSaves);
      const firstSynced = await syncedEnd(first.page);
      if (!wrong && firstSynced !== 'resolved') wrong = `blockhop.synced() ${firstSynced}`;
      if (wrong) {
        fail(step, wrong);
      } else {
        pass(step, `writer, no tab notice, ${JSON.stringify(kWriterSaves)} in IndexedDB`);
      }

      step = `two tabs (${name}): the second does not`;
      const second = await openTab();
      const secondRole = await tabRole(second.page);
      wrong = wrongRole(secondRole, false);
      await saveAll(second.page, kSecondTabSaves);
      const kept = differences(await store(second.page), kSecondTabSaves);
      const secondSynced = await syncedEnd(second.page);
      if (!wrong && kept.length > 0) {
        wrong = `its store in memory did not take its saves: ${kept.join(', ')}`;
      }
      if (!wrong && !/rejected: .*another tab/.test(secondSynced)) {
        wrong = `blockhop.synced() ${secondSynced}, not rejected naming the other tab`;
      }
      if (wrong) {
        fail(step, wrong);
      } else {
        pass(step, `not the writer, shows "${secondRole.notice}"; its saves stay in memory`);
      }

      step = `two tabs (${name}): both reloaded`;
      await reloadTab(second.page);
      await reloadTab(first.page);
      await run(first.page, 'wait 1');
      const lost = differences(await store(first.page), kWriterSaves);
      wrong = wrongRole(await tabRole(first.page), true) ??
          wrongRole(await tabRole(second.page), false);
      if (lost.length > 0) {
        fail(step, `the first tab's saves were replaced in IndexedDB: ${lost.join(', ')}`);
      } else if (wrong) {
        fail(step, wrong);
      } else {
        pass(step, `the first tab still saves and reads its own values back; the second does not`);
      }

      step = `two tabs (${name}): a new tab after the first closes`;
      await first.close();
      tabs.splice(tabs.indexOf(first), 1);
      const third = await openTab();
      wrong = wrongRole(await tabRole(third.page), true) ??
          wrongRole(await tabRole(second.page), false);
      await run(third.page, 'wait 1');
      const inherited = differences(await store(third.page), kWriterSaves);
      if (!wrong && inherited.length > 0) {
        wrong = `it did not read the first tab's saves: ${inherited.join(', ')}`;
      }
      await saveAll(third.page, kNewWriterSaves);
      const thirdSynced = await syncedEnd(third.page);
      await reloadTab(third.page);
      const ownKept = differences(await store(third.page), kNewWriterSaves);
      if (!wrong && (thirdSynced !== 'resolved' || ownKept.length > 0)) {
        wrong = `its saves were not kept: blockhop.synced() ${thirdSynced}; after a reload ${
            ownKept.join(', ') || 'kept'}`;
      }
      if (wrong) {
        fail(step, wrong);
      } else {
        pass(step, 'the new tab is the writer, reads the first tab\'s saves and keeps its own');
      }
    } finally {
      for (const tab of tabs) await tab.close().catch(() => {});
    }
  };
}

// Without Web Locks: a writer held back (frozen, as a browser freezes a background tab) until its
// lease runs out loses it to a new tab, and when it runs again its next save is not written over
// the new writer's.
async function checkHeldBackWriter(page, site, browser) {
  step = 'two tabs (IndexedDB lease): a writer held back';
  const tabs = [];
  const openTab = () => openGameTab(browser, site, tabs, true);
  try {
    const first = await openTab();
    await saveAll(first.page, kWriterSaves);
    await syncedEnd(first.page);
    await first.page.send('Page.setWebLifecycleState', {state: 'frozen'});
    // A tab opened meanwhile is the second; reloaded, it becomes the writer once the lease is out.
    const second = await openTab();
    const end = Date.now() + kLimits.leaseEnd;
    let role = await tabRole(second.page);
    while (!role.writer && Date.now() < end) {
      await sleep(1000);
      await reloadTab(second.page);
      role = await tabRole(second.page);
    }
    if (!role.writer) {
      fail(step, `the second tab was not the writer within ${kLimits.leaseEnd / 1000} s`);
      return;
    }
    await saveAll(second.page, kNewWriterSaves);
    await syncedEnd(second.page);
    await first.page.send('Page.setWebLifecycleState', {state: 'active'});
    await saveAll(first.page, kSecondTabSaves);
    const firstEnd = Date.now() + kLimits.command;
    let firstRole = await tabRole(first.page);
    while (firstRole.writer && Date.now() < firstEnd) {
      await sleep(200);
      firstRole = await tabRole(first.page);
    }
    const firstSynced = await syncedEnd(first.page);
    await reloadTab(second.page);
    await run(second.page, 'wait 1');
    const overwritten = differences(await store(second.page), kNewWriterSaves);
    const wrong = wrongRole(firstRole, false);
    if (overwritten.length > 0) {
      fail(step, `the held-back tab wrote over the new writer's saves: ${overwritten.join(', ')}`);
    } else if (wrong) {
      fail(step, `the held-back tab, running again: ${wrong}`);
    } else if (!firstSynced.startsWith('rejected')) {
      fail(step, `the held-back tab's blockhop.synced() ${firstSynced}`);
    } else {
      pass(step, `a new tab took the lease; the old writer now shows "${firstRole.notice}"`);
    }
  } finally {
    for (const tab of tabs) await tab.close().catch(() => {});
  }
}

// Page parameters and the browser's languages: a key given twice keeps its first value (with a
// warning) and the game still starts; without `language=`, the first of the browser's languages
// the game speaks chooses its texts, as the page's own do.
const kLanguageCases = [
  {query: 'seed=1&seed=2', accept: 'en-US,en', column: 'en', warns: /seed=2.*more than once/},
  {query: 'language=ja&language=fr', accept: 'de-DE', column: 'jp', warns: /language=fr/},
  {query: '', accept: 'xx-YY,fr-CA,en', column: 'fr', warns: null},
  {query: '', accept: 'zh-TW,en', column: 'c_tc', warns: null},
  {query: 'language=ru', accept: 'ja-JP', column: 'ru', warns: null},
];

async function checkParametersAndLanguages(page, site) {
  const {userAgent} = await page.send('Browser.getVersion');
  const warnings = [];
  page.on('Runtime.consoleAPICalled', (e) => {
    if (e.type === 'warning') warnings.push(e.args.map((a) => String(a.value)).join(' '));
  });
  try {
    for (const c of kLanguageCases) {
      step = `page parameters "${c.query}", browser languages ${c.accept}`;
      warnings.length = 0;
      await page.send('Emulation.setUserAgentOverride', {userAgent, acceptLanguage: c.accept});
      await open(page, site, `${c.query}${c.query ? '&' : ''}paused=1&audio=0`);
      const s = await state(page);
      const pageColumn = await page.evaluate('BlockhopTexts.column');
      if (s.lang?.column !== c.column || pageColumn !== c.column) {
        fail(step, `the game's texts are in "${s.lang?.column}", the page's in "${pageColumn}", ` +
                       `not "${c.column}"`);
      } else if (c.warns && !warnings.some((w) => c.warns.test(w))) {
        fail(step, `no warning about the repeated key; warnings: ${JSON.stringify(warnings)}`);
      } else {
        pass(step, `started, texts in "${c.column}"${c.warns ? ', the repeat warned of' : ''}`);
      }
    }
  } finally {
    await page.send('Emulation.setUserAgentOverride', {userAgent});
  }
}

// The ad counter's diagnostic line at each game over is the console's log, not an error.
async function checkDiagnosticLine(page, site) {
  step = 'diagnostic line at game over';
  const seen = [];
  page.on('Runtime.consoleAPICalled', (e) => {
    const text = e.args.map((a) => String(a.value)).join(' ');
    if (/^gameCount[0-9]+$/.test(text)) seen.push(`${e.type}: ${text}`);
  });
  await open(page, site, `paused=1&audio=0&seed=${kFixedFrameSeed}&language=en`);
  // With no tap the first block strikes the character.
  for (const line of ['wait 1.5', 'press StartGame', 'wait 8']) await run(page, line);
  const s = await state(page);
  if (s.state !== 'GameOver') {
    fail(step, `no game over after a run without taps: state "${s.state}"`);
  } else if (seen.length === 0 || seen.some((line) => !line.startsWith('log:'))) {
    fail(step, `the line reached the console as ${JSON.stringify(seen)}, not one log`);
  } else {
    pass(step, `"${seen[0]}"`);
  }
}

// The saves' checks (SavesTest.mjs), on this test's helpers.
const saves = savesChecks({
  outDir, exe: args.exe, pass, fail, open, run, state, store, syncedEnd, waitForState, reload: reloadTab,
  step: () => step, setStep: (name) => { step = name; },
});

// The sound's output as the page reports it (blockhop.audio).
function audio(page) {
  return withTimeout(page.evaluate('blockhop.audio'), kLimits.command, `${step}: blockhop.audio`);
}

// Polls blockhop.audio until `holds(a)`; the last report either way.
async function waitForAudio(page, holds, ms) {
  const end = Date.now() + ms;
  let last = await audio(page);
  while (!holds(last) && Date.now() < end) {
    await sleep(100);
    last = await audio(page);
  }
  return last;
}

const kSoundSeconds = 2;  // how long the sound's blocks are counted
// A busy stretch of the page's thread that the queued sound covers, and one far longer.
const kCoveredBusyMs = 40;
const kStallMs = 400;
const busy = (ms) =>
    `(() => { const end = performance.now() + ${ms}; while (performance.now() < end) {} })()`;

// The sound goes through the AudioWorklet: its blocks are played, and nothing uses the deprecated
// ScriptProcessorNode (Chromium says so on the console at its first use).
async function checkSoundWorklet(page, site) {
  step = 'sound through the AudioWorklet';
  const deprecated = [];
  page.on('Log.entryAdded', (e) => {
    if (/ScriptProcessorNode/.test(e.entry.text)) deprecated.push(e.entry.text);
  });
  await open(page, site, `seed=${kFixedFrameSeed}&bot=perfect`);
  const running = (a) => a.state === 'running' && a.blocksPlayed > 0;
  const first = await waitForAudio(page, running, kLimits.started);
  await sleep(kSoundSeconds * 1000);
  const later = await audio(page);
  const played = later.blocksPlayed - first.blocksPlayed;
  // A busy frame: the worklet plays on from its queue. A stall past the queue: it plays
  // silence and counts it.
  await page.evaluate(busy(kCoveredBusyMs));
  await sleep(500);
  const covered = await audio(page);
  await page.evaluate(busy(kStallMs));
  const stalled = await waitForAudio(
      page, (a) => a.underflows > covered.underflows && a.silentMs > 0, kLimits.started);
  if (deprecated.length > 0) {
    fail(step, `the console says "${deprecated[0]}"`);
  } else if (first.state !== 'running' || !(first.blocksPlayed > 0)) {
    fail(
        step,
        `the output is "${first.state}"${first.silentWhy ? ` (${first.silentWhy})` : ''} with ` +
            `${first.blocksPlayed} blocks played`);
  } else if (!(played > 0)) {
    fail(step, `no block played in ${kSoundSeconds} s (${later.blocksPlayed} in all)`);
  } else if (covered.underflows !== later.underflows) {
    fail(
        step,
        `a busy stretch of ${kCoveredBusyMs} ms on the page's thread broke the sound ` +
            `(${covered.underflows - later.underflows} underflows; the lead was ` +
            `${Math.round(later.leadMs)} ms)`);
  } else if (!(stalled.underflows > covered.underflows)) {
    fail(step, `a stall of ${kStallMs} ms counted no underflow`);
  } else {
    pass(
        step,
        `${played} blocks of ${later.framesPerBlock} frames played in ${kSoundSeconds} s, lead ` +
            `${Math.round(later.leadMs)} ms (lowest ${Math.round(later.lowestLeadMs)}), ` +
            `${later.underflows} underflows, ${later.feedMsPerFrame.toFixed(2)} ms feeding a ` +
            `frame; a busy ${kCoveredBusyMs} ms covered, a ${kStallMs} ms stall counted ` +
            `${Math.round(stalled.silentMs - covered.silentMs)} ms of silence`);
  }
}

// A browser without AudioWorklet: the game plays on without sound, and says why on the console.
async function checkWithoutWorklet(page, site) {
  step = 'sound without AudioWorklet';
  await page.send(
      'Page.addScriptToEvaluateOnNewDocument', {source: 'delete window.AudioWorkletNode;'});
  await open(page, site, `seed=${kFixedFrameSeed}&bot=perfect`);
  const silent = await waitForAudio(page, (a) => a.state === 'silent', kLimits.started);
  const played = await waitForState(page, (s) => s.stack >= 2, kLimits.bot);
  if (silent.state !== 'silent' || !/AudioWorklet/.test(silent.silentWhy ?? '')) {
    fail(step, `the sound is "${silent.state}" (${silent.silentWhy}), not silent for want of it`);
  } else if (played.stack < 2) {
    fail(step, `the game did not play on: state "${played.state}", stack ${played.stack}`);
  } else {
    pass(step, `silent ("${silent.silentWhy}"), the bot played on to stack ${played.stack}`);
  }
}

// A phone's screen, as CSS pixels at 3 device pixels each.
const kPhone = {
  width: 390,
  height: 844,
  deviceScaleFactor: 3
};

// In a browser that starts sound only after a gesture, the sound waits, its first blocks queued,
// and the first tap on a phone's touch screen starts it.
async function checkTapStartsSound(page, site) {
  step = 'first tap starts the sound';
  await page.send('Emulation.setDeviceMetricsOverride', {...kPhone, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true});
  await open(page, site, `seed=${kFixedFrameSeed}`);
  const waiting = await waitForAudio(
      page, (a) => a.state === 'suspended' && a.blocksPosted > 0, kLimits.started);
  const at = [{x: kPhone.width / 2, y: kPhone.height / 2}];
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: at});
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  const playing =
      await waitForAudio(page, (a) => a.state === 'running' && a.blocksPlayed > 0, kLimits.started);
  if (waiting.state !== 'suspended' || waiting.blocksPlayed !== 0) {
    fail(
        step,
        `before any gesture the sound is "${waiting.state}" with ${waiting.blocksPlayed} blocks ` +
            'played, not suspended and waiting');
  } else if (playing.state !== 'running' || !(playing.blocksPlayed > 0)) {
    fail(step, `after a tap the sound is "${playing.state}" with no block played`);
  } else {
    pass(
        step,
        `suspended with ${waiting.blocksPosted} blocks queued, then playing after a tap ` +
            `(${playing.blocksPlayed} blocks, ${playing.underflows} underflows)`);
  }
}

// Makes the page hidden or visible, as the browser does when its tab goes to the background.
const setHidden = (hidden) => `(() => {
  for (const [key, value] of [['visibilityState', ${hidden} ? 'hidden' : 'visible'],
                              ['hidden', ${hidden}]]) {
    Object.defineProperty(document, key, {configurable: true, get: () => value});
  }
  document.dispatchEvent(new Event('visibilitychange'));
})()`;
const kHiddenSeconds = 2;
const kShownFrames = 3;  // frames run after the page shows again

// A hidden page stops the game's time, its frames and its sound; shown again, the game steps
// frame by frame from where it was (no catch-up burst) and the sound plays on.
async function checkHiddenPage(page, site) {
  step = 'hidden page';
  await open(page, site, `seed=${kFixedFrameSeed}&bot=perfect`);
  await waitForState(page, (s) => s.state === 'Playing', kLimits.bot);
  await waitForAudio(page, (a) => a.state === 'running' && a.blocksPlayed > 0, kLimits.started);
  await page.evaluate(setHidden(true));
  await waitForAudio(page, (a) => a.state === 'suspended', kLimits.started);
  const hidden = {state: await state(page), frames: await page.evaluate('blockhop.frames')};
  hidden.audio = await audio(page);
  await sleep(kHiddenSeconds * 1000);
  const still = {state: await state(page), frames: await page.evaluate('blockhop.frames')};
  still.audio = await audio(page);
  // Shown again: the game time the next frames add, against the real time they took.
  const shown = await page.evaluate(`(async () => {
    const time = () => JSON.parse(blockhop.run('state')).time;
    const before = { time: time(), frames: blockhop.frames, at: performance.now() };
    ${setHidden(false)};
    while (blockhop.frames < before.frames + ${kShownFrames}) {
      await new Promise((ok) => requestAnimationFrame(ok));
    }
    return { gameSeconds: time() - before.time, realSeconds: (performance.now() - before.at) / 1000,
             frames: blockhop.frames - before.frames };
  })()`);
  const resumed = await waitForAudio(
      page, (a) => a.state === 'running' && a.blocksPlayed > still.audio.blocksPlayed,
      kLimits.started);
  const frameSeconds = 1 / 60;
  if (hidden.audio.state !== 'suspended') {
    fail(step, `the sound is "${hidden.audio.state}" on a hidden page, not suspended`);
  } else if (still.state.time !== hidden.state.time || still.frames !== hidden.frames) {
    fail(
        step,
        `while hidden for ${kHiddenSeconds} s the game time went from ${hidden.state.time} to ` +
            `${still.state.time} and the frames from ${hidden.frames} to ${still.frames}`);
  } else if (still.audio.blocksPlayed !== hidden.audio.blocksPlayed) {
    fail(
        step,
        `while hidden the sound played ${still.audio.blocksPlayed - hidden.audio.blocksPlayed} ` +
            'blocks');
  } else if (shown.gameSeconds > shown.realSeconds + frameSeconds) {
    fail(
        step,
        `shown again, ${shown.frames} frames stepped ${shown.gameSeconds.toFixed(3)} s of game ` +
            `time in ${shown.realSeconds.toFixed(3)} s: a catch-up burst`);
  } else if (resumed.state !== 'running' || !(resumed.blocksPlayed > still.audio.blocksPlayed)) {
    fail(step, `shown again, the sound is "${resumed.state}" and plays no block`);
  } else {
    pass(
        step,
        `hidden ${kHiddenSeconds} s: time ${hidden.state.time} and ${hidden.frames} frames ` +
            `held, sound suspended; shown again, ${shown.frames} frames stepped ` +
            `${shown.gameSeconds.toFixed(3)} s in ${shown.realSeconds.toFixed(3)} s, ` +
            'sound playing');
  }
}

// Exceptions the page threw and did not catch, with the check that was running.
const exceptions = [];

// Keeps a page's console and the exceptions it leaves uncaught.
function watch(page) {
  keepConsole(page, consoleLog, () => step);
  page.on(
      'Runtime.exceptionThrown',
      (e) => exceptions.push(
          `[${step}] ${e.exceptionDetails.exception?.description ?? e.exceptionDetails.text}`));
}

// Runs `checks` in order in one fresh browser (one profile: saves carry from check to check),
// launched with `options` too.
async function inBrowser(site, checks, options = {}) {
  let browser;
  try {
    browser =
        await launchChromium({logPath: chromiumLog, binary: args.chromium, ...kScreen, ...options});
    watch(browser.page);
    for (const check of checks) {
      try {
        await check(browser.page, site, browser);
      } catch (error) {
        fail(step, error.message);
      }
    }
  } catch (error) {
    fail(step, error.message);
  } finally {
    if (browser) await browser.close();
  }
}

// What the screen checks (ScreenFitChecks.mjs) use of this test.
const screenTest = {
  pass,
  fail,
  open,
  run,
  state,
  waitForState,
  outDir,
  limits: kLimits,
  twoFrames: kTwoFrames,
  step: () => step,
  setStep: (name) => { step = name; },
};

async function main() {
  const server = await serveRelease(args.site);
  const release = releaseChecks({
    pass,
    fail,
    run,
    state,
    outDir,
    server,
    setStep: (name) => {
      step = name;
    },
    siteFolder: args.site,
    devSite: args['dev-site'] ?? join(args.site, '..', 'site'),
  });
  try {
    await release.checkHeaders();
    await inBrowser(
        server.url,
        [checkStartScreen, checkClickStart, checkClickStartLandscape, checkBot, checkReload]);
    // Its own profile: the desktop's frame is of a first start, with no save.
    await inBrowser(server.url, [checkFixedFrame]);
    for (const shown of kPresenters) await inBrowser(server.url, [checkStepwiseFrames(shown)]);
    await inBrowser(server.url, [loading.checkFailureMessages]);
    await inBrowser(server.url, [loading.checkRetry]);
    await inBrowser(server.url, [loading.checkProgress]);
    // Each in a fresh profile: the first tab opens on an empty save.
    for (const locks of kTabLocks) await inBrowser(server.url, [checkTabs(locks)]);
    await inBrowser(server.url, [checkHeldBackWriter]);
    await inBrowser(server.url, [checkParametersAndLanguages, checkDiagnosticLine]);
    await inBrowser(server.url, [release.checkInstallable, release.checkOfflineReload]);
    await inBrowser(server.url, [release.checkNewVersion]);
    await inBrowser(server.url, [checkPhone, checkTurn, checkTablet, checkDesktop].map((c) => c(screenTest)));
    await inBrowser(server.url, [saves.full]);
    await inBrowser(server.url, [saves.badTimestamp]);
    for (const check of saves.noStorage) await inBrowser(server.url, [check]);
    await inBrowser(server.url, [saves.damaged]);
    await inBrowser(server.url, [saves.bytesPerMinute]);
    await inBrowser(server.url, [checkSoundWorklet]);
    await inBrowser(server.url, [checkTapStartsSound], {autoplay: false});
    await inBrowser(server.url, [checkWithoutWorklet]);
    await inBrowser(server.url, [checkHiddenPage]);
    step = 'page exceptions';
    if (exceptions.length === 0) {
      pass(step, 'the page threw none');
    } else {
      fail(step, `${exceptions.length} uncaught, the first: ${exceptions[0].split('\n')[0]}`);
    }
  } finally {
    await server.close();
    await new Promise((done) => consoleLog.end(done));
  }
  if (failures.length > 0) {
    console.log(
        `browser test: ${failures.length} check(s) failed: ${failures.join(', ')}; ` +
        `the page's console is in ${join(outDir, 'console.log')}`);
    process.exit(1);
  }
  console.log('browser test: every check passed');
}

await main();
