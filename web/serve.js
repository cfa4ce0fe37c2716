// Serves the built page on localhost with what the game needs: the cross-origin isolation headers
// (the game's threads share memory), the right types (wasm), compression (gzip or brotli, as the
// browser asks) and no caching by the browser itself (the service worker keeps the offline copy).
//   node web/serve.js SITE [PORT]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
};
const packed = new Map();  // path -> {mtime, gzip, br}

function compressed(file, stat, encoding) {
  let c = packed.get(file);
  if (!c || c.mtime !== stat.mtimeMs) {
    c = { mtime: stat.mtimeMs };
    packed.set(file, c);
  }
  if (!c[encoding]) {
    const data = fs.readFileSync(file);
    c[encoding] = encoding === 'br' ? zlib.brotliCompressSync(data) : zlib.gzipSync(data, { level: 9 });
  }
  return c[encoding];
}

// A server of the folder `site` (not listening yet). With { isolation: false } it sends no
// cross-origin isolation headers, as a plain static host would not.
function createServer(site, { isolation = true } = {}) {
  site = path.resolve(site);
  return http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    // Only what lies inside the site folder is served.
    if (file !== site && !file.startsWith(site + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
      };
      if (isolation) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
        headers['Cross-Origin-Resource-Policy'] = 'same-origin';
      }
      const accept = String(req.headers['accept-encoding'] || '');
      const encoding = /\bbr\b/.test(accept) ? 'br' : /\bgzip\b/.test(accept) ? 'gzip' : '';
      let body = null;
      if (encoding && !/\.png$/.test(file)) {
        body = compressed(file, stat, encoding);
        headers['Content-Encoding'] = encoding;
      }
      if (req.method === 'HEAD') {
        res.writeHead(200, headers).end();
        return;
      }
      if (req.method !== 'GET') {
        res.writeHead(405).end();
        return;
      }
      res.writeHead(200, headers);
      if (body) res.end(body);
      else fs.createReadStream(file).pipe(res);
  });
  });
}

module.exports = { createServer };

if (require.main === module) {
  const site = path.resolve(process.argv[2] || '.');
  const port = Number(process.argv[3] || 8080);
  const server = createServer(site);
  server.listen(port, '127.0.0.1', () => {
    console.log(`web: serving ${site} on http://localhost:${server.address().port}/ (Ctrl-C stops)`);
  });
}
