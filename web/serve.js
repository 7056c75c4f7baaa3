#!/usr/bin/env node
// Serves a built web folder on 127.0.0.1 as a good host would: with the two
// headers that make the page cross-origin isolated (the threaded build's
// shared memory needs them), the precompressed .br or .gz copy the browser
// accepts, a validator on every file, and files named by their contents kept
// by the browser for good.
//   node web/serve.js FOLDER [PORT]      (port 0: any free one)
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8', '.zip': 'application/zip',
};
const HASHED = /\.[0-9a-f]{12}\.[a-z.]+$/;

// The copy to send: brotli, then gzip, when the browser takes it and the folder has it.
function pickEncoding(file, accepted) {
  for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!new RegExp(`\\b${encoding}\\b`).test(accepted)) continue;
    try {
      return { encoding, file: file + ext, stat: fs.statSync(file + ext) };
    } catch (e) { /* no such copy */ }
  }
  return { encoding: null, file, stat: fs.statSync(file) };
}

// onSent(path, bytes), when given, hears of every answer: what a visit costs.
function serve(folder, port, onListening, onSent = null) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    // Body bytes and the header block as sent: what the answer costs on the wire.
    if (onSent) res.on('finish', () => onSent(req.url, (res.bodyBytes || 0) + res._header.length));
    let url;
    try {
      url = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    const file = path.join(root, url.endsWith('/') ? url + 'index.html' : url);
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    let chosen;
    try {
      chosen = pickEncoding(file, String(req.headers['accept-encoding'] || ''));
      if (!chosen.stat.isFile()) throw new Error('not a file');
    } catch (e) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const etag = '"' + crypto.createHash('sha1')
      .update(`${chosen.file}:${chosen.stat.size}:${chosen.stat.mtimeMs}`).digest('hex').slice(0, 20) + '"';
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': etag,
      'Vary': 'Accept-Encoding',
    };
    if (chosen.encoding) headers['Content-Encoding'] = chosen.encoding;
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = chosen.stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    res.bodyBytes = chosen.stat.size;
    fs.createReadStream(chosen.file).pipe(res);
  });
  server.listen(port, '127.0.0.1', () => onListening(server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2] || 'build-web-dist/pitapitabox';
  const port = Number(process.argv[3] || 8017);
  serve(folder, port, (p) => console.log(`serving ${folder} at http://127.0.0.1:${p}/ (Ctrl+C stops)`));
}
