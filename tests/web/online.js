// The page's side of the records client in Debian's headless Chromium: requests through the
// browser's fetch (method, headers, body bytes and status as sent and answered, a server that does
// not answer, the size cap, a path resolved against the page) and the name field laid over the
// game (what typing in it reports, Enter, Escape, the close button, and its keys kept from the
// game). Prints each check; exits non-zero on a failure.
// Usage: node online.js PAGE_DIR
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pageDir] = process.argv.slice(2);
const CHROMIUM = process.env.FROSTWHEEL_CHROMIUM || '/usr/bin/chromium';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok    ' : 'FAIL  ') + what);
  if (!ok) failures.push(what);
}

/// The page's files, and a records server of made-up answers that keeps what arrived.
function startServer() {
  const arrived = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const parts = [];
    req.on('data', (d) => parts.push(d));
    req.on('end', () => {
      if (url.pathname.startsWith('/api/')) {
        arrived.push({ method: req.method, path: req.url, headers: req.headers, body: Buffer.concat(parts) });
        const status = /^\/api\/v1\/status\/(\d{3})$/.exec(url.pathname);
        if (url.pathname === '/api/v1/quiet') return;  // never answers
        if (url.pathname === '/api/v1/big') {
          res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
          res.end(Buffer.alloc(5000, 120));
          return;
        }
        const code = status ? Number(status[1]) : 201;
        const head = { 'Content-Type': 'application/json' };
        if (code === 429) head['Retry-After'] = '17';
        res.writeHead(code, head);
        res.end(JSON.stringify({ error: 'code-' + code }));
        return;
      }
      const file = path.join(pageDir, path.normalize(url.pathname === '/' ? '/index.html' : url.pathname).replace(/^(\.\.[/\\])+/, ''));
      fs.readFile(file, (err, body) => {
        if (err) { res.writeHead(404); res.end(); return; }
        res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
        res.end(body);
      });
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    base: 'http://127.0.0.1:' + server.address().port, arrived,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

/// One request through the page's fetch bridge (library_frostwheel.js), and what came back.
function send(page, request) {
  return page.evaluate((r) => new Promise((resolve) => {
    const put = (text) => { const n = lengthBytesUTF8(text) + 1; const at = Module._malloc(n); stringToUTF8(text, at, n); return at; };
    const bytes = new Uint8Array(r.body);
    const body = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, body);
    const token = 900000 + Math.floor(Math.random() * 1000);
    const before = Module._fw_web_answer;
    Module._fw_web_answer = (t, answered, status, at, length, wait, why) => {
      if (t !== token) return before(t, answered, status, at, length, wait, why);
      Module._fw_web_answer = before;
      resolve({ answered, status, body: Array.from(Module.HEAPU8.slice(at, at + length)),
                retryAfter: UTF8ToString(wait), error: UTF8ToString(why) });
    };
    _fw_js_send(token, put(r.method), put(r.url), put(r.headers), body, bytes.length, r.timeoutMs || 5000, r.maxBytes || 4096);
  }), request);
}

(async () => {
  const server = await startServer();
  const args = ['--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(server.base + '/', { waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && Module.FS && document.getElementById('loading').classList.contains('hidden'),
                               { timeout: 60000 });

    const ride = [70, 87, 82, 0, 1, 255, 13, 10, 32];
    let got = await send(page, { method: 'POST', url: server.base + '/api/v1/rides', body: ride,
                                 headers: 'Content-Type: application/octet-stream\nAuthorization: Bearer 0a.1b\n' });
    const sent = server.arrived[server.arrived.length - 1];
    check(got.answered === 1 && got.status === 201, 'a POST is answered with its status (' + got.status + ')');
    check(sent && sent.method === 'POST' && Buffer.compare(sent.body, Buffer.from(ride)) === 0, 'its body bytes arrive as sent');
    check(sent && sent.headers['content-type'] === 'application/octet-stream' && sent.headers.authorization === 'Bearer 0a.1b',
          'its headers arrive as sent');
    got = await send(page, { method: 'PUT', url: '/api/v1/status/409', body: [], headers: '' });
    check(server.arrived[server.arrived.length - 1].method === 'PUT', 'a path alone goes to the page\'s own server');
    for (const code of [401, 409, 422, 429, 503]) {
      got = await send(page, { method: 'POST', url: '/api/v1/status/' + code, body: [123, 125], headers: 'Content-Type: application/json\n' });
      check(got.answered === 1 && got.status === code && Buffer.from(got.body).toString() === '{"error":"code-' + code + '"}' &&
            got.retryAfter === (code === 429 ? '17' : ''), code + ' comes back as an answer with its body');
    }
    got = await send(page, { method: 'GET', url: '/api/v1/quiet', body: [], headers: '', timeoutMs: 700 });
    check(got.answered === 0 && /timed out/.test(got.error), 'a server that does not answer is a failure (' + got.error + ')');
    got = await send(page, { method: 'GET', url: '/api/v1/big', body: [], headers: '', maxBytes: 4999 });
    check(got.answered === 0 && /larger than 4999/.test(got.error), 'a body over the cap is a failure (' + got.error + ')');
    got = await send(page, { method: 'GET', url: 'ftp://127.0.0.1/x', body: [], headers: '' });
    check(got.answered === 0 && /refused/.test(got.error), 'another scheme is refused');

    // The name field, as the game opens it, with the game's listener watched.
    await page.evaluate(() => {
      window.__typed = [];
      Module._fw_web_text_entry = (kind, at) => window.__typed.push([kind, UTF8ToString(at)]);
      window.__keysReachedWindow = 0;
      window.addEventListener('keydown', () => ++window.__keysReachedWindow);
      _fw_js_show_text_field((() => { const at = Module._malloc(8); stringToUTF8('Bo', at, 8); return at; })(), 16);
    });
    const field = await page.evaluate(() => {
      const f = document.getElementById('entry-field');
      return { shown: !document.getElementById('entry').classList.contains('hidden'), focused: document.activeElement === f,
               value: f.value, max: f.maxLength, caps: f.getAttribute('autocapitalize'), hint: f.getAttribute('enterkeyhint') };
    });
    check(field.shown && field.focused && field.value === 'Bo' && field.max === 16 && field.caps === 'off' && field.hint === 'done',
          'the field opens focused over the game with the name so far ' + JSON.stringify(field));
    await page.keyboard.type('a é');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.click('#entry-close');
    const typed = await page.evaluate(() => ({ typed: window.__typed, keys: window.__keysReachedWindow }));
    const last = typed.typed.filter((t) => t[0] === 0).pop();
    check(last && last[1] === 'Boa é', 'every change goes as the whole text (' + JSON.stringify(last) + ')');
    check(JSON.stringify(typed.typed.slice(-3).map((t) => t[0])) === '[1,2,2]', 'Enter submits, Escape and the close button cancel');
    check(typed.keys === 0, 'no key typed in the field reaches the game (' + typed.keys + ')');
    await page.evaluate(() => _fw_js_hide_text_field());
    check(await page.evaluate(() => document.getElementById('entry').classList.contains('hidden')), 'the field hides when the game is done');
  } catch (e) {
    check(false, 'stopped: ' + (e && e.stack ? e.stack : e));
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(failures.length ? failures.length + ' failed' : 'all passed');
  process.exit(failures.length ? 1 : 0);
})();
