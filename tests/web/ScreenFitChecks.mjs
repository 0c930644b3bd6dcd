// The browser test's checks of the game on the device's own screen: a phone (390 x 844 CSS px at
// 3x, touch, a notch and a home indicator emulated) shows the game edge to edge at its device
// pixels with the header below the notch, and goes fullscreen at the first touch; a turn to
// landscape and back re-fits the running game without a reload; a tablet gets the capped width;
// a desktop landscape window shows a phone's frame centred and stays a window after a click.
// Each check leaves its screenshot in the output folder.
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {sleep, withTimeout} from './support/Browser.mjs';

// The devices, in CSS pixels; `insets` is what the browser reports as env(safe-area-inset-*).
const kPhone = {
  width: 390,
  height: 844,
  deviceScaleFactor: 3,
  mobile: true,
  insets: {top: 47, right: 0, bottom: 34, left: 0},
};
const kPhoneTurned = {
  width: 844,
  height: 390,
  deviceScaleFactor: 3,
  mobile: true,
  insets: {top: 0, right: 47, bottom: 21, left: 47},
  angle: 90,
};
const kTablet = {width: 820, height: 1180, deviceScaleFactor: 2, mobile: true, insets: null};
const kDesktop = {width: 1280, height: 800, deviceScaleFactor: 1, mobile: false, insets: null};
const kDesktopResized = {...kDesktop, width: 1024, height: 700};
// START's centre on the 640 x 1136 reference screen: the frame's shape is the reference's.
const kStart = {x: 320 / 640, y: 738 / 1136};
// What the page promises: the widest canvas, and the shape of a landscape window's frame.
const kMaxWidth = 1440;
const kLandscapeAspect = 1136 / 640;
const kRefitMs = 3000;  // a turn is re-fitted within this (150 ms of settling, then the frame)

const round = (v) => Math.round(v);

// Emulates `device` on `page`: its size, pixel ratio, touch and safe-area insets.
async function emulate(page, device) {
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: device.width,
    height: device.height,
    deviceScaleFactor: device.deviceScaleFactor,
    mobile: device.mobile,
    screenOrientation: device.width > device.height
        ? {type: 'landscapePrimary', angle: device.angle ?? 90}
        : {type: 'portraitPrimary', angle: 0},
  });
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: device.mobile, maxTouchPoints: 5});
  const insets = device.insets ?? {top: 0, right: 0, bottom: 0, left: 0};
  await page.send('Emulation.setSafeAreaInsetsOverride', {insets});
}

// The canvas as the page shows it, and the game's screen.
async function shown(t, page) {
  const view = await page.evaluate(`(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {width: c.width, height: c.height, rect: {x: r.x, y: r.y, w: r.width, h: r.height},
            inner: {w: innerWidth, h: innerHeight}, dpr: devicePixelRatio,
            refits: blockhop.refits, fullscreen: document.fullscreenElement !== null};
  })()`);
  view.game = JSON.parse(await t.run(page, 'screen'));
  return view;
}

async function screenshot(t, page, name) {
  await withTimeout(page.evaluate(t.twoFrames), t.limits.screenshot, `${t.step()}: frames`);
  writeFileSync(join(t.outDir, name), await page.screenshot());
}

// Why the canvas does not stand for the game's screen at `width` x `height`, or null.
function canvasFault(view, width, height) {
  if (view.width !== width || view.height !== height) {
    return `the canvas is ${view.width} x ${view.height}, not ${width} x ${height}`;
  }
  const [w, h] = view.game.size;
  if (w !== width || h !== height) return `the game's screen is ${w} x ${h}, not ${width} x ${height}`;
  return null;
}

// How far the canvas's CSS rectangle is from covering the viewport (device pixels).
function bandsOf(view) {
  const r = view.rect;
  const dpr = view.dpr;
  return Math.max(Math.abs(r.x), Math.abs(r.y), Math.abs(r.x + r.w - view.inner.w),
                  Math.abs(r.y + r.h - view.inner.h)) * dpr;
}

async function tap(page, x, y) {
  const point = [{x, y, radiusX: 4, radiusY: 4, force: 1, id: 1}];
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point});
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

// The phone: edge to edge at 1170 x 2532, the safe area as the insets say, the header below the
// notch; the first touch makes the page fullscreen.
export function checkPhone(t) {
  return async (page, site) => {
    t.setStep('phone, edge to edge');
    await emulate(page, kPhone);
    await t.open(page, site, 'seed=5&audio=0');
    await t.waitForState(page, (s) => s.state === 'Prepare', t.limits.started);
    const view = await shown(t, page);
    await screenshot(t, page, 'screen-phone.png');
    const dpr = kPhone.deviceScaleFactor;
    const width = kPhone.width * dpr;
    const height = kPhone.height * dpr;
    const top = kPhone.insets.top * dpr;
    const bottom = kPhone.insets.bottom * dpr;
    const safe = view.game.safeArea;
    const fault = canvasFault(view, width, height);
    if (fault) return t.fail(t.step(), fault);
    if (bandsOf(view) > 0.5) {
      return t.fail(t.step(), `bands around the canvas: it is shown at ${JSON.stringify(view.rect)}`);
    }
    if (safe[1] !== bottom || safe[1] + safe[3] !== height - top) {
      return t.fail(t.step(), `the game's safe area is ${safe.join(',')}, not clear of the ` +
                                  `${top} px notch and the ${bottom} px home indicator`);
    }
    if (!view.game.header || view.game.header[1] < top) {
      return t.fail(t.step(), `the header is at ${JSON.stringify(view.game.header)}, ` +
                                  `above the notch's ${top} px`);
    }
    t.pass(t.step(), `canvas ${view.width} x ${view.height} over the whole ${kPhone.width} x ` +
                         `${kPhone.height} viewport at ${dpr}x, safe area ${safe.join(',')}, ` +
                         `header from y ${round(view.game.header[1])}`);

    t.setStep('phone, fullscreen at the first touch');
    // Beside every button, on the ground: the touch starts the run, as any tap there does.
    await tap(page, kPhone.width / 2, kPhone.height * 0.85);
    await sleep(500);
    const after = await shown(t, page);
    if (!after.fullscreen) return t.fail(t.step(), 'the page is not fullscreen after a touch');
    t.pass(t.step(), 'document.fullscreenElement is set after the first touch');
  };
}

// A turn to landscape and back while the bot plays, fullscreen since the touch that started the
// run: the canvas and the game's screen follow each turn, the page is not reloaded, and the run
// goes on.
export function checkTurn(t) {
  return async (page, site) => {
    t.setStep('phone, turned and back');
    await emulate(page, kPhone);
    await t.open(page, site, 'seed=5&audio=0');
    await t.waitForState(page, (s) => s.state === 'Prepare', t.limits.started);
    await page.evaluate('window.blockhopSamePage = true');
    await tap(page, kPhone.width / 2, kPhone.height * 0.85);
    await t.run(page, 'bot perfect');
    const before = await t.waitForState(page, (s) => s.stack >= 1, t.limits.bot);
    const portrait = await shown(t, page);

    const refitted = async (count) => {
      const limit = performance.now() + kRefitMs;
      let view = await shown(t, page);
      while (view.refits.count < count && performance.now() < limit) {
        await sleep(50);
        view = await shown(t, page);
      }
      return view;
    };
    await emulate(page, kPhoneTurned);
    const turned = await refitted(portrait.refits.count + 1);
    await screenshot(t, page, 'screen-phone-turned.png');
    const dpr = kPhoneTurned.deviceScaleFactor;
    const height = kPhoneTurned.height * dpr;
    const width = round(height / kLandscapeAspect);
    let fault = canvasFault(turned, width, height);
    const centre = turned.rect.x + turned.rect.w / 2;
    if (!fault && Math.abs(centre - kPhoneTurned.width / 2) > 1) {
      fault = `the turned frame is not centred: ${JSON.stringify(turned.rect)}`;
    }
    await emulate(page, kPhone);
    const back = await refitted(turned.refits.count + 1);
    await sleep(1000);
    const later = await t.state(page);
    const samePage = await page.evaluate('window.blockhopSamePage === true');
    if (!fault) fault = canvasFault(back, portrait.width, portrait.height);
    if (!fault && JSON.stringify(back.game) !== JSON.stringify(portrait.game)) {
      fault = `back in portrait the game's screen is ${JSON.stringify(back.game)}, ` +
          `not ${JSON.stringify(portrait.game)} as before the turn`;
    }
    if (!fault && !samePage) fault = 'the page was reloaded';
    if (!fault && !turned.fullscreen) fault = 'the page was not fullscreen when turned';
    if (!fault && !(later.state === 'Playing' && later.time > before.time)) {
      fault = `the run did not go on: state ${later.state}, time ${before.time} -> ${later.time}`;
    }
    if (fault) return t.fail(t.step(), fault);
    t.pass(t.step(), `${portrait.width} x ${portrait.height} -> ${turned.width} x ${turned.height} ` +
                         `(safe area ${turned.game.safeArea.join(',')}) -> ${back.width} x ` +
                         `${back.height}, re-fitted in ${turned.refits.lastMs.toFixed(1)} and ` +
                         `${back.refits.lastMs.toFixed(1)} ms, stack ${before.stack} -> ${later.stack}`);
  };
}

// A tablet: the whole viewport, at most kMaxWidth canvas pixels across in its shape.
export function checkTablet(t) {
  return async (page, site) => {
    t.setStep('tablet');
    await emulate(page, kTablet);
    await t.open(page, site, 'seed=5&audio=0');
    await t.waitForState(page, (s) => s.state === 'Prepare', t.limits.started);
    const view = await shown(t, page);
    await screenshot(t, page, 'screen-tablet.png');
    const height = round(kTablet.height * kTablet.deviceScaleFactor * kMaxWidth /
                         (kTablet.width * kTablet.deviceScaleFactor));
    const fault = canvasFault(view, kMaxWidth, height) ??
        (bandsOf(view) > 0.5 ? `bands around the canvas at ${JSON.stringify(view.rect)}` : null);
    if (fault) return t.fail(t.step(), fault);
    t.pass(t.step(), `canvas ${view.width} x ${view.height} (capped from ` +
                         `${kTablet.width * kTablet.deviceScaleFactor} across) over the whole ` +
                         `${kTablet.width} x ${kTablet.height} viewport`);
  };
}

// A desktop window in landscape: a phone's frame at the window's height, centred. Resized, it
// re-fits, and a mouse click on START's new place starts the run and leaves the page a window.
export function checkDesktop(t) {
  return async (page, site) => {
    t.setStep('desktop landscape window');
    await emulate(page, kDesktop);
    await t.open(page, site, 'seed=5&audio=0');
    await t.waitForState(page, (s) => s.state === 'Prepare', t.limits.started);
    const view = await shown(t, page);
    await screenshot(t, page, 'screen-desktop.png');
    const height = kDesktop.height;
    const width = round(height / kLandscapeAspect);
    let fault = canvasFault(view, width, height);
    const left = view.rect.x;
    const right = kDesktop.width - (view.rect.x + view.rect.w);
    if (!fault && Math.abs(left - right) > 1) {
      fault = `the frame is not centred: ${round(left)} px left, ${round(right)} px right`;
    }
    if (fault) return t.fail(t.step(), fault);

    await emulate(page, kDesktopResized);
    const limit = performance.now() + kRefitMs;
    let resized = await shown(t, page);
    while (resized.refits.count === view.refits.count && performance.now() < limit) {
      await sleep(50);
      resized = await shown(t, page);
    }
    fault = canvasFault(resized, round(kDesktopResized.height / kLandscapeAspect),
                        kDesktopResized.height);
    if (fault) return t.fail(t.step(), `resized: ${fault}`);
    const r = resized.rect;
    await page.click(r.x + kStart.x * r.w, r.y + kStart.y * r.h);
    const played = await t.waitForState(page, (s) => s.state === 'Playing', t.limits.started);
    const after = await shown(t, page);
    if (played.state !== 'Playing') {
      fault = `a click on START after the resize left the game in "${played.state}"`;
    } else if (after.fullscreen) {
      fault = 'a mouse click made the page fullscreen';
    }
    if (fault) return t.fail(t.step(), fault);
    t.pass(t.step(), `canvas ${view.width} x ${view.height} centred (${round(left)} px each ` +
                         `side); resized to ${kDesktopResized.width} x ${kDesktopResized.height}, ` +
                         `${resized.width} x ${resized.height}, where a click on START played, ` +
                         'still a window');
  };
}
