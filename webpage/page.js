// The page's side of the browser build: reads and checks the page parameters, sets up the game's
// module (canvas, saves: saves.js; loader.js brings its files), fits the canvas to the window
// and offers `window.blockhop` to scripts driving the page (ready, firstFrameMs, run, frames,
// frameTimes, presenter, audio, writer, synced).
'use strict';

// A file of the site by its plain name (blockhop.wasm): a released site's files carry a digest of
// their content in their names, listed by index.html in window.BLOCKHOP_FILES.
window.BlockhopFileUrl = (name) => (window.BLOCKHOP_FILES ?? {})[name] ?? name;

(function () {
  // Frame times kept for blockhop.frameTimes: two minutes at 60 frames a second.
  const kFrameTimesKept = 7200;

  // Page parameters: each one checked against what it may be, never passed on as free text.
  // Returns the game's command line and the page's own options.
  function readParameters(search) {
    const args = [];
    // `screen`: null fits the game to the device (screen-fit.js); `screen=WxH` forces a size.
    const options = { paused: false, audio: true, screen: null };
    const ignore = (key, value, why) =>
      console.warn(`blockhop: ignored the page parameter ${key}=${value} (${why})`);
    const seen = new Set();
    for (const [key, value] of new URLSearchParams(search)) {
      // A key given twice keeps its first value: the game takes each option once.
      if (seen.has(key)) {
        ignore(key, value, `${key} is given more than once; the first value holds`);
        continue;
      }
      seen.add(key);
      switch (key) {
        case 'seed':
          // A whole number from 0 to 2^64 - 1, as --seed takes.
          if (/^[0-9]{1,20}$/.test(value) && BigInt(value) <= 0xffffffffffffffffn) {
            args.push('--seed', String(BigInt(value)));
          } else {
            ignore(key, value, 'a whole number from 0 to 2^64 - 1');
          }
          break;
        case 'bot':
          if (value === 'perfect' || value === 'casual') args.push('--autoplay', value);
          else ignore(key, value, 'perfect or casual');
          break;
        case 'language':
          // A language tag: letters, then subtags of letters or digits (en, pt-BR, zh-Hant).
          if (/^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8}){0,3}$/.test(value)) {
            options.language = value;
          } else {
            ignore(key, value, 'a language tag such as en, ja or pt-BR');
          }
          break;
        case 'screen': {
          const m = /^([0-9]{2,4})x([0-9]{2,4})$/.exec(value);
          const w = m ? Number(m[1]) : 0;
          const h = m ? Number(m[2]) : 0;
          if (w >= 64 && w <= 4096 && h >= 64 && h <= 4096) {
            options.screen = { width: w, height: h };
          } else {
            ignore(key, value, 'WIDTHxHEIGHT, each side 64 to 4096');
          }
          break;
        }
        case 'paused':
          if (value === '1' || value === '0') options.paused = value === '1';
          else ignore(key, value, '1 or 0');
          break;
        case 'audio':
          if (value === '1' || value === '0') options.audio = value === '1';
          else ignore(key, value, '1 or 0');
          break;
        default:
          ignore(key, value, 'not a parameter of this page');
      }
    }
    // Without `language=`, the browser's own languages say which the game speaks.
    const language = options.language ?? window.BlockhopTexts.deviceLanguage();
    if (/^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8}){0,3}$/.test(language)) {
      args.push('--language', language);
      window.BlockhopTexts.setLanguage(language);
      document.documentElement.lang = language;
    }
    return { args, options };
  }

  const { args, options } = readParameters(window.location.search);
  const screenFit = window.BlockhopScreenFit;
  // The game's screen: the device's, or the page's forced size.
  let fit = screenFit.measure(options.screen);
  args.push(...screenFit.commandLine(fit));
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');

  // The canvas fits the window as it is now; a new screen goes to the running game first, which
  // draws its frame at the new size before the canvas is shown at it.
  let changeScreen = null;
  const refits = { count: 0, lastMs: null };
  function fitCanvas() {
    const before = fit;
    // Taken before the game hears of it: its new frame reaches blockhopPresented first.
    fit = screenFit.measure(options.screen);
    if (changeScreen && !screenFit.sameScreen(fit, before)) {
      const started = performance.now();
      const s = fit.safeArea;
      const answer = changeScreen(fit.width, fit.height, s.x, s.y, s.width, s.height);
      if (answer) {
        console.warn(`blockhop: the game keeps its screen: ${answer}`);
        fit = before;
        return;
      }
      refits.count += 1;
      refits.lastMs = performance.now() - started;
    }
    screenFit.show(canvas, fit);
  }

  let resolveReady;
  let runLine = null;
  let frames = 0;
  // How the frames reach the canvas, known at the first: 'webgl2', 'webgl', or '2d' where the
  // page has no WebGL.
  let presenter = null;
  // The time each call of the game's frame took (its step and present), in ms, as a ring.
  const frameTimes = [];
  let frameTimesNext = 0;
  let frameStart = 0;
  const blockhop = {
    ready: new Promise((resolve) => { resolveReady = resolve; }),
    firstFrameMs: null,
    get frames() { return frames; },
    // The last frames' times (ms of the page's own work: the game's step and present), oldest
    // first.
    get frameTimes() {
      return frameTimes.slice(frameTimesNext).concat(frameTimes.slice(0, frameTimesNext));
    },
    get presenter() { return presenter; },
    // The game's screen ({width, height, safeArea: {x, y, width, height} from the bottom left})
    // and the canvas's CSS rectangle; how often a resize gave the game a new screen, and the ms
    // the last one took (the game's change and its frame at the new size).
    get screen() { return JSON.parse(JSON.stringify(fit)); },
    get refits() { return { ...refits }; },
    // The sound's output: its state, lead, blocks played and underflows (audio-output.js).
    get audio() { return window.BlockhopAudio.stats(); },
    // Whether this tab keeps the saves (null until the page has decided, before the game starts).
    get writer() { return window.BlockhopSaves.writer; },
    // One line of the script language, run at once; what it prints (or "error: ...").
    run(line) {
      if (!runLine) throw new Error('blockhop: the game has not started yet (await blockhop.ready)');
      return runLine(String(line));
    },
    // Resolves once every save made so far is in IndexedDB; rejects with the reason when the
    // last copy failed, when the browser keeps nothing, or in a tab that does not save.
    synced() { return window.BlockhopSaves.synced(); },
  };
  window.blockhop = blockhop;

  const Module = {
    canvas,
    locateFile: (name) => window.BlockhopFileUrl(name),
    // SDL's audio device plays through the page's worklet output.
    openAudioOutput: (...args) => window.BlockhopAudio.open(...args),
    arguments: args,
    // `saves`: whether the game keeps its saves in /save (this tab is the writer), set before
    // main runs.
    blockhopOptions: { paused: options.paused, audio: options.audio, saves: false },
    preRun: [() => {
      Module.addRunDependency('blockhop-saves');
      // Which tab writes is settled before anything is read, so another tab's saves are never
      // even loaded here unless this tab is the one that keeps them.
      window.BlockhopSaves.start(Module).then((writer) => {
        Module.blockhopOptions.saves = writer;
        Module.removeRunDependency('blockhop-saves');
      });
    }],
    // Around each call of the game's frame by the browser.
    preMainLoop() { frameStart = performance.now(); },
    postMainLoop() {
      frameTimes[frameTimesNext] = performance.now() - frameStart;
      frameTimesNext = (frameTimesNext + 1) % kFrameTimesKept;
    },
    onRuntimeInitialized() {
      runLine = Module.cwrap('blockhop_run', 'string', ['string']);
      changeScreen = Module.cwrap('blockhop_screen', 'string', Array(6).fill('number'));
    },
    print(text) { console.log(text); },
    // The game's own lines (a damaged save's "SAVE: ..." too) are for the console; saves.js
    // tells the player in plain words.
    printErr(text) {
      console.error(text);
    },
    // Called by the game after each frame it puts on the canvas.
    blockhopPresented(count, startScreen) {
      frames = count;
      // A canvas gives only the kind of context it holds.
      if (presenter === null) {
        presenter = ['webgl2', 'webgl'].find((kind) => canvas.getContext(kind)) ?? '2d';
      }
      if (canvas.style.visibility !== 'visible') {
        fitCanvas();
        canvas.style.visibility = 'visible';
        loading.remove();
        canvas.focus();
      }
      if (startScreen && blockhop.firstFrameMs === null) {
        blockhop.firstFrameMs = performance.now();
        resolveReady();
      }
    },
    // Called by the game after every commit of the save file.
    blockhopSaved() { window.BlockhopSaves.committed(); },
  };
  window.Module = Module;

  screenFit.watch(() => {
    if (canvas.style.visibility === 'visible') fitCanvas();
  });
  screenFit.fullscreenAtFirstTouch(document.documentElement);
  // The page never scrolls or zooms under a finger on the game.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
})();
