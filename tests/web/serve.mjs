// A static server for the browser version of the game, on 127.0.0.1 only. It serves one folder
// and nothing outside it, with the content types the browser insists on (application/wasm for
// WebAssembly's streaming compile). Files are cached by the browser but asked after at every load
// (an ETag of size and time, answered 304 while unchanged): a rebuilt game is what the next load
// gets, and an unchanged one is neither downloaded nor compiled again (the browser keeps the
// compiled WebAssembly beside its cached file).
//   node tests/web/serve.mjs FOLDER [PORT]      (PORT 0 or missing: 8080)
// The browser test imports serveFolder() and listens on a free port of its own.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};

// Resolves once the server listens; its address tells the port.
export function serveFolder(folder, port = 0, onRequest = () => {}) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((req, res) => {
    let file;
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      const wanted = decodeURIComponent(url.pathname);
      file = path.resolve(root, '.' + (wanted.endsWith('/') ? wanted + 'index.html' : wanted));
    } catch {
      file = null;
    }
    // Only files inside the folder, and only what is really there (no links out of it).
    let real = null;
    let stat = null;
    try {
      if (file) real = fs.realpathSync(file);
      if (real) stat = fs.statSync(real);
    } catch {}
    const inside = real && (real === root || real.startsWith(root + path.sep));
    if (!inside || !stat?.isFile() || (req.method !== 'GET' && req.method !== 'HEAD')) {
      onRequest(req, 404);
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = { 'Cache-Control': 'no-cache', ETag: tag };
    if (req.headers['if-none-match'] === tag) {
      onRequest(req, 304);
      res.writeHead(304, headers);
      res.end();
      return;
    }
    onRequest(req, 200);
    res.writeHead(200, {
      ...headers,
      'Content-Type': kTypes[path.extname(real)] ?? 'application/octet-stream',
      'Content-Length': stat.size,
    });
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(real).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8080);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve: no index.html in '${folder ?? ''}' (make web builds it)`);
    process.exit(2);
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: a port is a whole number from 0 to 65535, got '${process.argv[3]}'`);
    process.exit(2);
  }
  serveFolder(folder, port).then(
    (server) => console.log(`serve: ${folder} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`),
    (error) => {
      console.error(`serve: cannot listen on 127.0.0.1:${port}: ${error.message}`);
      process.exit(1);
    });
}
