// The page and the house feed on 127.0.0.1, as scripts/play-web.sh serves them; the feed can be
// taken away (404) and put back while the page runs.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.xml': 'application/xml', '.png': 'image/png' };

function startServer(pageDir, promoDir) {
  const state = { feed: true, requests: [] };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const p = decodeURIComponent(url.pathname);
    state.requests.push(p);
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
      state.close = () => new Promise((r) => { server.closeAllConnections(); server.close(r); });
      resolve(state);
    });
  });
}

module.exports = { startServer };
