// The two kinds of host the browser tests serve the bundle from: `web-serve`
// (web/serve.js: isolation headers, precompressed files, validators) and
// `plain`, Python's own static server, which sends none of that, as an
// ordinary file host does.
'use strict';
const { spawn } = require('child_process');
const { serve } = require('./serve.js');

// A web-serve host counts what it sends in `sent` (requests, bytes, paths).
async function startHost(kind, folder) {
  if (kind === 'web-serve') {
    let server;
    const sent = { requests: 0, bytes: 0, paths: [] };
    const count = (url, bytes) => { sent.requests++; sent.bytes += bytes; sent.paths.push(url); };
    const port = await new Promise((resolve) => { server = serve(folder, 0, resolve, count); });
    // Open connections would keep a closed server answering; "network gone" means gone.
    const sockets = new Set();
    server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
    return { kind, port, sent, close: () => { server.close(); for (const s of sockets) s.destroy(); } };
  }
  if (kind !== 'plain') throw new Error(`no host kind ${kind}`);
  const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    const timer = setTimeout(() => reject(new Error(`python3 -m http.server did not start: ${said}`)), 20000);
    child.stdout.on('data', (d) => {
      said += d;
      const m = /port (\d+)/.exec(said);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    child.stderr.on('data', () => {});  // one line per request
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`python3 -m http.server ended (${code}): ${said}`)); });
  });
  return { kind, port, close: () => child.kill() };
}

module.exports = { startHost };
