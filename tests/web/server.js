// The page and the house feed on 127.0.0.1, as scripts/play-web.sh serves them; the feed can be
// taken away (404) and put back while the page runs. The records API (/api/) goes on to a real
// frostwheel-server of the test's own, on a fresh database, so the page's records requests are
// answered as a player's would be.
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

/// A frostwheel-server on a free loopback port with a data folder of its own.
function startRecordsServer(serverPath) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'fw-web-records-'));
  const child = spawn(serverPath, ['--port', '0', '--quiet', '--data', data, '--checkers', '2', '--threads', '32'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`frostwheel-server ended (${code}) before it listened`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (!m) return;
      child.removeAllListeners('exit');
      resolve({
        port: Number(m[1]),
        stop: () => new Promise((r) => {
          child.on('exit', () => { fs.rmSync(data, { recursive: true, force: true }); r(); });
          child.kill('SIGTERM');
        }),
      });
    });
  });
}

function forward(req, res, port, state) {
  const upstream = http.request({ host: '127.0.0.1', port, path: req.url, method: req.method, headers: req.headers },
    (answer) => {
      state.answers.push({ path: req.url, status: answer.statusCode });
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
  upstream.on('error', () => { res.writeHead(502); res.end(); });
  req.pipe(upstream);
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.xml': 'application/xml', '.png': 'image/png' };

async function startServer(pageDir, promoDir, recordsServerPath) {
  const records = await startRecordsServer(recordsServerPath);
  const state = { feed: true, requests: [], answers: [] };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const p = decodeURIComponent(url.pathname);
    state.requests.push(p);
    if (p.startsWith('/api/')) { forward(req, res, records.port, state); return; }
    let file;
    if (p.startsWith('/reclm/') || p.startsWith('/pictures/')) {
      if (!state.feed) { res.writeHead(404); res.end(); return; }
      file = path.join(promoDir, path.normalize(p).replace(/^(\.\.[/\\])+/, ''));
    } else {
      file = path.join(pageDir, path.normalize(p === '/' ? '/index.html' : p).replace(/^(\.\.[/\\])+/, ''));
    }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      if (p.startsWith('/reclm/')) body = Buffer.from(body.toString('utf8').replaceAll('{{BASE}}', 'http://' + req.headers.host));
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      state.base = 'http://127.0.0.1:' + server.address().port;
      state.close = () => new Promise((r) => { server.closeAllConnections(); server.close(r); })
        .then(records.stop);
      resolve(state);
    });
  });
}

module.exports = { startServer };
