// The loading screen: checks that this browser can run the game, downloads blockhop.wasm and
// blockhop.data at once under one progress bar, hands both to the game's module (page.js's
// window.Module; blockhop.js is added once the data is in, since its file packager takes the
// data at once when it runs) and, when the game cannot start, says why in plain words in place
// of the bar, with Retry for a download that did not arrive.
'use strict';

window.BlockhopLoader = (function () {
  // A file whose size neither the server nor the site's size list says counts as this many bytes
  // until more of it has arrived: the bar moves steadily without knowing the total.
  const kSizeGuess = 4 * 1024 * 1024;
  // A module of one function returning i8x16.splat(0): valid only where WebAssembly has SIMD,
  // which the game is compiled with.
  const kSimdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // header, version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // type: () -> v128
    0x03, 0x02, 0x01, 0x00,                          // one function of that type
    0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b,  // i32.const 0, splat, end
  ]);
  const kWasm = 'blockhop.wasm';
  const kData = 'blockhop.data';
  const kScript = 'blockhop.js';

  const loading = document.getElementById('loading');
  const bar = loading.querySelector('.bar');
  const fill = document.getElementById('loading-fill');
  const text = document.getElementById('loading-text');
  const failure = document.getElementById('loading-failure');
  const failureText = document.getElementById('loading-message');
  const failureButton = document.getElementById('loading-retry');
  const say = (key) => window.BlockhopTexts.say(key);

  // A download that did not arrive: which file and why, for the console.
  class LoadFailure extends Error {
    constructor(name, why) {
      super(`${name} did not arrive: ${why}`);
      this.file = name;
    }
  }

  // The first thing this browser lacks that the game needs (a key of texts.js), or null.
  function missingFeature() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.validate !== 'function') {
      return 'noWebAssembly';
    }
    if (!WebAssembly.validate(kSimdProbe)) return 'noSimd';
    if (!canDraw()) return 'noCanvas';
    return null;
  }

  // Frames reach the canvas through WebGL 2 or 1, or else a 2D canvas: either will do. WebGL is
  // asked for (on a canvas of its own, let go at once) only where there is no 2D canvas.
  function canDraw() {
    if (document.createElement('canvas').getContext('2d')) return true;
    for (const kind of ['webgl2', 'webgl']) {
      const gl = document.createElement('canvas').getContext(kind);
      if (gl) {
        gl.getExtension('WEBGL_lose_context')?.loseContext();
        return true;
      }
    }
    return false;
  }

  // Each file: bytes arrived and its size when known. The bar's share moves by the part of the
  // bytes still expected that a chunk brings, so it never goes back (a retried file starts
  // again from nothing), reaches 1 only when every file is in, and with every size known is
  // exactly the bytes arrived over the bytes of both.
  const files = new Map(
    [kWasm, kData].map((name) => [name, { loaded: 0, size: null, done: false }]));
  let shown = 0;

  function expectedLeft(file) {
    if (file.done) return 0;
    if (file.size !== null && file.loaded <= file.size) return file.size - file.loaded;
    return Math.max(kSizeGuess - file.loaded, file.loaded);
  }

  function showProgress() {
    const percent = Math.round(shown * 1000) / 10;
    fill.style.width = `${percent}%`;
    bar.setAttribute('aria-valuenow', String(Math.round(percent)));
  }

  function arrived(file, bytes) {
    file.loaded += bytes;
    const left = [...files.values()].reduce((sum, f) => sum + expectedLeft(f), 0);
    shown += (1 - shown) * (bytes / (left + bytes));
    showProgress();
  }

  function finished(file) {
    file.done = true;
    if ([...files.values()].every((f) => f.done)) {
      shown = 1;
      showProgress();
      text.textContent = say('starting');
    }
  }

  // The file's size as the page will read it, by the site's size list (window.BLOCKHOP_SIZES, by
  // plain name) when it has one, else unknown.
  const listedSize = (name) => (window.BLOCKHOP_SIZES ?? {})[name] ?? null;

  // Once the answer has come: the server's Content-Length when the body is not compressed, else
  // the listed size.
  function sizeOf(name, response) {
    const encoding = response.headers.get('Content-Encoding');
    const length = Number(response.headers.get('Content-Length'));
    if ((!encoding || encoding === 'identity') && length > 0) return length;
    return listedSize(name);
  }

  // The body of `name` as a stream that counts its bytes into the bar. A network error or a body
  // shorter than its Content-Length errors the stream, and is kept in `file.failure` too (what
  // reads the stream may report it in words of its own).
  async function countedBody(name) {
    const file = files.get(name);
    Object.assign(file, { loaded: 0, size: listedSize(name), done: false, failure: null });
    const failed = (why) => {
      file.failure = new LoadFailure(name, why);
      return file.failure;
    };
    let response;
    try {
      response = await fetch(window.BlockhopFileUrl(name), { credentials: 'same-origin' });
    } catch (error) {
      throw failed(`network error (${error.message})`);
    }
    if (!response.ok) throw failed(`HTTP ${response.status} ${response.statusText}`.trim());
    file.size = sizeOf(name, response);
    const length = Number(response.headers.get('Content-Length'));
    const exact = file.size !== null && file.size === length;
    const reader = response.body.getReader();
    return new ReadableStream({
      async pull(controller) {
        let chunk;
        try {
          chunk = await reader.read();
        } catch (error) {
          controller.error(failed(`cut short after ${file.loaded} bytes (${error.message})`));
          return;
        }
        if (chunk.done) {
          if (exact && file.loaded < file.size) {
            controller.error(failed(`cut short at ${file.loaded} of ${file.size} bytes`));
            return;
          }
          finished(file);
          controller.close();
          return;
        }
        arrived(file, chunk.value.byteLength);
        controller.enqueue(chunk.value);
      },
      cancel(reason) { return reader.cancel(reason); },
    });
  }

  // What failed while `name`'s body was read: its own LoadFailure, else `error` as it is.
  const failureOf = (name, error) => files.get(name).failure ?? error;

  // The game's code, compiled while it arrives.
  async function downloadWasm() {
    const body = await countedBody(kWasm);
    const response = new Response(body, { headers: { 'Content-Type': 'application/wasm' } });
    try {
      if (typeof WebAssembly.compileStreaming === 'function') {
        return await WebAssembly.compileStreaming(response);
      }
      return await WebAssembly.compile(await response.arrayBuffer());
    } catch (error) {
      throw failureOf(kWasm, error);
    }
  }

  async function downloadData() {
    const body = await countedBody(kData);
    try {
      return await new Response(body).arrayBuffer();
    } catch (error) {
      throw failureOf(kData, error);
    }
  }

  // A promise settled once by the first attempt that succeeds; failed attempts are retried.
  function deferred() {
    let resolve;
    const promise = new Promise((ok) => { resolve = ok; });
    return { promise, resolve, have: false };
  }
  const wasm = deferred();
  const data = deferred();
  const downloads = [{ name: kWasm, start: downloadWasm, result: wasm },
                     { name: kData, start: downloadData, result: data }];

  function startDownload(download) {
    download.start().then((value) => {
      download.result.have = true;
      download.result.resolve(value);
    }, (error) => {
      if (error instanceof LoadFailure) {
        notArrived(error);
      } else {
        couldNotStart(error);
      }
    });
  }

  // Retry starts again every download that failed, and blockhop.js if it did not arrive.
  let scriptFailed = false;
  function retry() {
    hideFailure();
    for (const download of downloads) {
      if (!download.result.have && files.get(download.name).failure) startDownload(download);
    }
    if (scriptFailed) addScript();
  }

  function addScript() {
    scriptFailed = false;
    const script = document.createElement('script');
    script.src = window.BlockhopFileUrl(kScript);
    script.onerror = () => {
      script.remove();
      scriptFailed = true;
      notArrived(new LoadFailure(kScript, 'the script did not load'));
    };
    document.body.appendChild(script);
  }

  // The data's bytes from their arrival until the file packager takes them.
  let dataBuffer = null;

  function attach(Module) {
    // The file packager asks for the data by the name it would fetch, with the size it was built
    // with: another size is a data file of another build.
    Module.getPreloadedPackage = (name, size) => {
      if (name !== window.BlockhopFileUrl(kData) || dataBuffer === null) return null;
      const buffer = dataBuffer;
      dataBuffer = null;
      if (buffer.byteLength !== size) {
        throw new Error(`blockhop: ${kData} has ${buffer.byteLength} bytes, the game expects ` +
                        `${size}: the site's files are of different builds`);
      }
      return buffer;
    };
    Module.instantiateWasm = (imports, receive) => {
      wasm.promise.then(async (module) => {
        receive(await WebAssembly.instantiate(module, imports), module);
      }).catch(couldNotStart);
      return {};
    };
    Module.onAbort = (what) => couldNotStart(new Error(`aborted: ${what}`));
    data.promise.then((buffer) => {
      dataBuffer = buffer;
      addScript();
    });
  }

  // The message `key` in place of the bar, with a button `buttonKey` doing `action`, or none.
  function showFailure(key, buttonKey = null, action = null) {
    bar.hidden = true;
    text.hidden = true;
    failureText.textContent = say(key);
    failureButton.hidden = buttonKey === null;
    if (buttonKey !== null) failureButton.textContent = say(buttonKey);
    failureButton.onclick = action;
    failure.hidden = false;
  }

  function hideFailure() {
    failure.hidden = true;
    bar.hidden = false;
    text.hidden = false;
  }

  // Only until the game shows its first frame, which takes the loading screen away.
  const starting = () => loading.isConnected;
  let fatal = false;

  function notArrived(error) {
    console.error(`blockhop: ${error.message}`);
    if (!fatal) showFailure('notArrived', 'retry', retry);
  }

  // Later errors are the console's alone.
  function couldNotStart(error) {
    if (!starting()) return;
    console.error(`blockhop: the game could not start: ${error?.message ?? error}`);
    fatal = true;
    showFailure('couldNotStart', 'reload', () => window.location.reload());
  }

  window.addEventListener('error', (event) => couldNotStart(event.error ?? event.message));
  window.addEventListener('unhandledrejection', (event) => couldNotStart(event.reason));

  text.textContent = say('loading');
  const missing = missingFeature();
  if (missing) {
    console.error(`blockhop: this browser cannot run the game (${missing})`);
    fatal = true;
    showFailure(missing);
  } else {
    for (const download of downloads) startDownload(download);
    attach(window.Module);
  }

  return {
    // The bar's share, 0 to 1.
    get progress() { return shown; },
  };
})();
