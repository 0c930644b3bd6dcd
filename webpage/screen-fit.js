// The game on the device's own screen: the canvas takes the window's shape and its device pixels
// (CSS size x devicePixelRatio, one canvas pixel per device pixel), and the game is told that
// screen and the part of it the browser reports as safe (env(safe-area-inset-*), read through a
// probe element), as --screen and --safe-area tell the desktop game. A rotation or a resize
// re-fits once the window has settled; the first touch asks for fullscreen and a portrait lock.
// `screen=WxH` on the page forces a size instead, scaled to the window as a picture.
'use strict';

window.BlockhopScreenFit = (function () {
  // The fit's designer values.
  const kFit = {
    // The game's shapes, height / width: from a 4:3 tablet to a 21:9 phone. A portrait window
    // beyond them gets the nearest shape, centred.
    widestAspect: 4 / 3,
    tallestAspect: 21 / 9,
    // A landscape window (a desktop's, a phone turned where the lock is refused) shows the
    // reference phone's shape, centred.
    landscapeAspect: 1136 / 640,
    // The most canvas pixels across: beyond, a frame costs more than a player sees. The height
    // keeps the shape.
    maxWidth: 1440,
    // The sides the game can be given (as --screen takes them).
    minSide: 64,
    maxSide: 4096,
    // A rotation or a drag of a window's edge sends a run of resize events: the fit follows
    // once they have stopped this long.
    settleMs: 150,
  };

  let probe = null;

  // The safe-area insets the browser reports, in CSS pixels. The probe's padding is the
  // environment's values (0 where the page has no notch, or a browser knows none).
  function insets() {
    if (!probe) {
      probe = document.createElement('div');
      probe.setAttribute('aria-hidden', 'true');
      probe.style.cssText = 'position: fixed; left: 0; top: 0; width: 0; height: 0; ' +
          'visibility: hidden; pointer-events: none; ' +
          'padding: env(safe-area-inset-top, 0px) env(safe-area-inset-right, 0px) ' +
          'env(safe-area-inset-bottom, 0px) env(safe-area-inset-left, 0px);';
      document.body.appendChild(probe);
    }
    const style = getComputedStyle(probe);
    const px = (value) => Math.max(0, parseFloat(value) || 0);
    return {
      top: px(style.paddingTop),
      right: px(style.paddingRight),
      bottom: px(style.paddingBottom),
      left: px(style.paddingLeft),
    };
  }

  // The frame's CSS rectangle: the largest of `aspect` (height / width) the window holds,
  // centred, at whole device pixels.
  function frameIn(view, aspect, dpr) {
    let width = view.width;
    let height = view.height;
    if (height / width > aspect) height = width * aspect;
    else width = height / aspect;
    const snap = (v) => Math.round(v * dpr) / dpr;
    return {
      left: snap((view.width - width) / 2),
      top: snap((view.height - height) / 2),
      width,
      height,
    };
  }

  const clampSide = (v) => Math.min(kFit.maxSide, Math.max(kFit.minSide, Math.round(v)));

  // The part of the frame the insets leave, in canvas pixels with the origin at the bottom left
  // (as the game takes it); the whole canvas when they leave none of it.
  function safeAreaOf(frame, width, height, view, inset) {
    const k = width / frame.width;
    // To the nearest whole pixel: a frame of fractional CSS size (devicePixelRatio 2.625) may
    // pass the window's edge by part of a pixel, which is no inset.
    const pixels = (v) => Math.round(v * k);
    const left = Math.max(inset.left, frame.left) - frame.left;
    const top = Math.max(inset.top, frame.top) - frame.top;
    const right = Math.min(view.width - inset.right, frame.left + frame.width) - frame.left;
    const bottom = Math.min(view.height - inset.bottom, frame.top + frame.height) - frame.top;
    const x = Math.min(width, pixels(left));
    const y0 = Math.min(height, pixels(top));
    const x1 = Math.min(width, Math.max(0, pixels(right)));
    const y1 = Math.min(height, Math.max(0, pixels(bottom)));
    if (x1 <= x || y1 <= y0) return {x: 0, y: 0, width, height};
    return {x, y: height - y1, width: x1 - x, height: y1 - y0};
  }

  // The screen for the window as it is now: {width, height, safeArea: {x, y, width, height},
  // css: {left, top, width, height}}. `forced` ({width, height}, from screen=WxH) keeps that
  // size, scaled by CSS to the largest the window holds, with all of it safe.
  function measure(forced) {
    const view = {width: Math.max(1, window.innerWidth), height: Math.max(1, window.innerHeight)};
    const dpr = window.devicePixelRatio || 1;
    if (forced) {
      const css = frameIn(view, forced.height / forced.width, 1);
      css.width = Math.max(1, Math.floor(css.width));
      css.height = Math.max(1, Math.floor(css.height));
      const whole = {x: 0, y: 0, width: forced.width, height: forced.height};
      return {width: forced.width, height: forced.height, safeArea: whole, css};
    }
    const aspect = view.height / view.width;
    const shape = view.width > view.height
        ? kFit.landscapeAspect
        : Math.min(kFit.tallestAspect, Math.max(kFit.widestAspect, aspect));
    const css = frameIn(view, shape, dpr);
    let width = clampSide(css.width * dpr);
    let height = clampSide(css.height * dpr);
    if (width > kFit.maxWidth) {
      height = clampSide(height * kFit.maxWidth / width);
      width = kFit.maxWidth;
    } else {
      // Shown at exactly the CSS size its pixels stand for.
      css.width = width / dpr;
      css.height = height / dpr;
    }
    return {width, height, safeArea: safeAreaOf(css, width, height, view, insets()), css};
  }

  // Whether the game's screen differs between two fits (the CSS placement alone is no change).
  function sameScreen(a, b) {
    const s = a.safeArea;
    const t = b.safeArea;
    return a.width === b.width && a.height === b.height && s.x === t.x && s.y === t.y &&
        s.width === t.width && s.height === t.height;
  }

  // The game's command line for a fit.
  function commandLine(fit) {
    const s = fit.safeArea;
    return ['--screen', `${fit.width}x${fit.height}`, '--safe-area',
            `${s.x},${s.y},${s.width},${s.height}`];
  }

  function show(canvas, fit) {
    canvas.style.width = `${fit.css.width}px`;
    canvas.style.height = `${fit.css.height}px`;
    canvas.style.left = `${fit.css.left}px`;
    canvas.style.top = `${fit.css.top}px`;
  }

  // Calls `refit` once the window has kept its size for kFit.settleMs after a resize or a turn.
  function watch(refit) {
    let timer = 0;
    const settle = () => {
      clearTimeout(timer);
      timer = setTimeout(refit, kFit.settleMs);
    };
    window.addEventListener('resize', settle);
    window.addEventListener('orientationchange', settle);
  }

  // At the first touch (a gesture the browser lets ask for it) the page goes fullscreen and asks
  // for portrait; a refusal, or a browser without either, leaves the page as it is. A mouse
  // never asks: a desktop window stays a window.
  function fullscreenAtFirstTouch(element) {
    const ask = () => {
      window.removeEventListener('touchend', ask, true);
      if (document.fullscreenElement || !element.requestFullscreen) return;
      const lock = () => screen.orientation?.lock?.('portrait')?.catch(() => {});
      try {
        element.requestFullscreen({navigationUI: 'hide'}).then(lock, () => {});
      } catch {
        // a browser that refuses by throwing
      }
    };
    window.addEventListener('touchend', ask, {capture: true, passive: true});
  }

  return {measure, sameScreen, commandLine, show, watch, fullscreenAtFirstTouch};
})();
