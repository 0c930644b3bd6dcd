// Headless Chromium driven through its DevTools protocol, and a static file server for the page.
// Shared by the browser test and the web benchmark; needs only Node 20 run with
// --experimental-websocket (its built-in WebSocket client), no npm packages.
import {spawn} from 'node:child_process';
import {createWriteStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize, resolve, sep} from 'node:path';

// A step that took too long: names the step and the limit.
export class StepTimeout extends Error {}

export function withTimeout(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer =
        setTimeout(() => reject(new StepTimeout(`${what}: no answer within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const kMimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  // application/wasm lets the page compile the module while it downloads.
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.css': 'text/css',
  '.ico': 'image/x-icon',
};

// Serves the files under `root` on 127.0.0.1 at a port the system picks (a free one). Only GET and
// HEAD of files inside `root`; the query string is ignored. Resolves to { url, close() }.
export function serveFolder(root) {
  const base = resolve(root);
  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405).end();
      return;
    }
    let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(base, path));
    if (!(file === base || file.startsWith(base + sep)) || !existsSync(file) ||
        !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const body = readFileSync(file);
    response.writeHead(200, {
      'Content-Type': kMimeTypes[extname(file)] ?? 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      done({url: `http://127.0.0.1:${port}/`, close: () => new Promise((c) => server.close(c))});
    });
  });
}

// The site in `folder` served by webpage/serve.py (as ./web serves it: compressed copies, cache
// headers, HTTP/1.1) on 127.0.0.1 at `port` (0: one the system picks). Resolves to { url, port,
// close() }; close() waits for the server to be gone, so the same port can serve another folder.
export function serveSite(folder, {port = 0, python = 'python3'} = {}) {
  const script = resolve(import.meta.dirname, '../../../webpage/serve.py');
  const child = spawn(python, [script, folder, String(port)], {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  const exited = new Promise((done) => child.once('exit', done));
  const listening = new Promise((done, fail) => {
    const read = (chunk) => {
      output += chunk.toString();
      const found = /served on (http:\/\/127\.0\.0\.1:(\d+)\/)/.exec(output);
      if (found) done({url: found[1], port: Number(found[2])});
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('error', (error) => fail(new Error(`cannot start serve.py: ${error.message}`)));
    exited.then((code) => fail(new Error(`serve.py ended (status ${code}): ${output.trim()}`)));
  });
  const close = async () => {
    if (child.exitCode === null) child.kill('SIGTERM');
    await exited;
  };
  return withTimeout(listening, 10000, `serving ${folder}`)
      .then((at) => ({...at, close}), async (error) => {
        await close();
        throw error;
      });
}

// One DevTools connection to a page: commands by method name, events by listeners.
class PageSession {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    socket.addEventListener('message', (event) => this.onMessage(JSON.parse(event.data)));
    socket.addEventListener('close', () => {
      for (const {reject, method} of this.pending.values())
        reject(new Error(`${method}: the browser closed the connection`));
      this.pending.clear();
    });
  }

  onMessage(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) {
        waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      } else {
        waiting.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners.get(message.method) ?? []) listener(message.params);
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.socket.send(JSON.stringify({id, method, params}));
    });
  }

  on(method, listener) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(listener);
  }

  // The next `method` event for which `match` holds.
  once(method, match = () => true) {
    return new Promise((resolve) => {
      const listener = (params) => {
        if (!match(params)) return;
        const list = this.listeners.get(method);
        list.splice(list.indexOf(listener), 1);
        resolve(params);
      };
      this.on(method, listener);
    });
  }

  // Evaluates `expression` in the page (awaiting a promise it gives) and returns its value; a
  // thrown exception becomes an Error carrying the page's description of it.
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (result.exceptionDetails) {
      const details = result.exceptionDetails;
      throw new Error(details.exception?.description ?? details.text ?? 'exception in the page');
    }
    return result.result.value;
  }

  // Navigates and waits for the page's load event.
  async navigate(url) {
    const loaded = this.once('Page.loadEventFired');
    const answer = await this.send('Page.navigate', {url});
    if (answer.errorText) throw new Error(`cannot open ${url}: ${answer.errorText}`);
    await loaded;
  }

  async reload() {
    const loaded = this.once('Page.loadEventFired');
    await this.send('Page.reload', {ignoreCache: true});
    await loaded;
  }

  // A left click at CSS pixel (x, y): move, press, release, as a mouse does.
  async click(x, y) {
    await this.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y});
    await this.send(
        'Input.dispatchMouseEvent',
        {type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1});
    await this.send(
        'Input.dispatchMouseEvent',
        {type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1});
  }

  // The viewport as CSS pixels at one device pixel each, so a screenshot is the page's pixels.
  async setViewport(width, height) {
    await this.send(
        'Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
  }

  // A PNG of the viewport as a Buffer.
  async screenshot() {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(data, 'base64');
  }
}

export const kChromiumFlags = [
  '--headless=new',
  '--no-sandbox',
  '--autoplay-policy=no-user-gesture-required',
  // WebGL on the software rasteriser: the machines running the tests have no GPU.
  '--enable-unsafe-swiftshader',
  '--no-first-run',
  '--no-default-browser-check',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--hide-scrollbars',
  '--mute-audio',
];

// Headless Chromium compositing on its GPU process (SwiftShader's, on the CPU) as a phone's
// browser does on its GPU, rather than in software, where every frame of a WebGL canvas is read
// back to the page's main thread.
export const kGpuCompositingFlags = ['--use-angle=swiftshader', '--ignore-gpu-blocklist'];

// Headless Chromium with its own fresh profile (in a temp folder, removed by close()), its
// stderr appended to `logPath`, and one page open at about:blank, with `flags` after its own.
// `autoplay: false` keeps the browser's rule that sound starts only after a gesture.
// Resolves to { page: PageSession, openTab(), close() }.
export async function launchChromium(
    {logPath, width = 640, height = 1136, binary = 'chromium', flags = [], autoplay = true}) {
  const profile = mkdtempSync(join(tmpdir(), 'blockhop-chromium-'));
  const log = createWriteStream(logPath, {flags: 'a'});
  const child = spawn(
      binary,
      [
        ...kChromiumFlags.filter((flag) => autoplay || !flag.startsWith('--autoplay-policy=')),
        ...flags,
        `--user-data-dir=${profile}`,
        '--remote-debugging-port=0',
        `--window-size=${width},${height}`,
        'about:blank',
      ],
      {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
  let exited = false;
  const endpoint = new Promise((resolve, reject) => {
    let seen = '';
    child.stderr.on('data', (chunk) => {
      log.write(chunk);
      seen += chunk.toString();
      const found = /DevTools listening on (ws:\/\/[^\s]+)/.exec(seen);
      if (found) resolve(found[1]);
    });
    child.once('error', (error) => reject(new Error(`cannot start ${binary}: ${error.message}`)));
    child.once('exit', (code) => {
      exited = true;
      reject(new Error(`${binary} exited (code ${code}) before it listened; see ${logPath}`));
    });
  });
  // Chromium's helper processes share its process group (detached above): the group goes too,
  // so none is left writing into the profile while it is removed.
  const signalGroup = (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // already gone
    }
  };
  const close = async () => {
    if (!exited) {
      const gone = new Promise((done) => child.once('exit', done));
      signalGroup('SIGTERM');
      await Promise.race([gone, sleep(5000)]);
    }
    signalGroup('SIGKILL');
    log.end();
    rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  };
  const sockets = [];
  // A DevTools session on the page `target` (an entry of /json/list), viewport set.
  const connect = async (target) => {
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    sockets.push(socket);
    await withTimeout(
        new Promise((resolve, reject) => {
          socket.addEventListener('open', resolve, {once: true});
          socket.addEventListener(
              'error', () => reject(new Error('cannot reach the page')), {once: true});
        }),
        10000, 'connecting to the page');
    const page = new PageSession(socket);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.setViewport(width, height);
    return page;
  };
  try {
    const browserUrl = await withTimeout(endpoint, 30000, 'starting Chromium');
    const devtools = `http://127.0.0.1:${new URL(browserUrl).port}`;
    const targets = await (await fetch(`${devtools}/json/list`)).json();
    const target = targets.find((t) => t.type === 'page');
    if (!target) throw new Error('Chromium opened no page');
    const page = await connect(target);
    return {
      page,
      // Another tab of the same browser (same profile, so the same sites' storage), at
      // about:blank: { page, close() }, where close() closes the tab as its user would.
      openTab: async () => {
        const response = await fetch(`${devtools}/json/new?about:blank`, {method: 'PUT'});
        if (!response.ok) throw new Error(`Chromium opened no new tab: HTTP ${response.status}`);
        const tab = await response.json();
        const tabPage = await connect(tab);
        return {
          page: tabPage,
          close: async () => {
            // The tab's DevTools connection ends when the tab is gone.
            const closed =
                new Promise((done) => tabPage.socket.addEventListener('close', done, {once: true}));
            const answer = await fetch(`${devtools}/json/close/${tab.id}`);
            if (!answer.ok) throw new Error(`Chromium did not close a tab: HTTP ${answer.status}`);
            await withTimeout(closed, 10000, 'closing a tab');
          },
        };
      },
      close: async () => {
        for (const socket of sockets) socket.close();
        await close();
      }
    };
  } catch (error) {
    await close();
    throw error;
  }
}

// Resolves once the page's game is on its start screen: window.blockhop appears when page.js has
// run, and its `ready` resolves at the start screen's first frame.
export function blockhopReady(page) {
  return page.evaluate(
      'new Promise((ok, no) => { const wait = () => window.blockhop ?' +
      ' blockhop.ready.then(ok, no) : setTimeout(wait, 5); wait(); })');
}

// Writes every console message, exception and browser log entry of `page` to `stream`, one
// line each, prefixed by `label` (which part of the test was running).
export function keepConsole(page, stream, label) {
  const text = (arg) => arg.value !== undefined ? String(arg.value) : (arg.description ?? arg.type);
  page.on(
      'Runtime.consoleAPICalled',
      (e) => stream.write(`[${label()}] console.${e.type}: ${e.args.map(text).join(' ')}\n`));
  page.on(
      'Runtime.exceptionThrown',
      (e) => stream.write(`[${label()}] exception: ${
          e.exceptionDetails.exception?.description ?? e.exceptionDetails.text}\n`));
  page.on(
      'Log.entryAdded',
      (e) => stream.write(`[${label()}] log.${e.entry.level}: ${e.entry.text}${
          e.entry.url ? ` (${e.entry.url})` : ''}\n`));
}
