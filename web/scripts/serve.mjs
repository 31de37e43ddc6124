// Serves dist/ on localhost with the headers that make the page
// cross-origin isolated (the engine's input queue is shared memory):
//
//   npm start [-- --port 8080] [-- --plain]     (or PORT=8080 npm start)
//
// Any static web server can host dist/; without these headers the page's
// service worker adds them after a first reload. Files go out gzipped to a
// browser that takes it, with an ETag (a repeated request gets 304). A
// port in use ends the server with a message naming another.
//   --log: one line per response ("GET /path 200 1234", bytes sent).

import { createHash } from 'node:crypto';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const dist = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
const portArg = process.argv.indexOf('--port');
const port = Number(portArg > 0 ? process.argv[portArg + 1] : process.env.PORT || 8080);
const host = process.env.HOST || '127.0.0.1';
// --plain: no isolation headers, as a plain static host sends (the page's
// service worker then adds them).
const plain = process.argv.includes('--plain');
const logRequests = process.argv.includes('--log');
const ISOLATION = plain
  ? {}
  : {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
    };

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.map': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.tsv': 'text/tab-separated-values; charset=utf-8',
  '.pgn': 'application/x-chess-pgn',
};
// Sent gzipped to a browser that takes it (all but images and maps).
const COMPRESSED = new Set(['.html', '.js', '.css', '.wasm', '.json', '.webmanifest', '.svg', '.txt', '.tsv']);

// Each file read once (and gzipped once) until it changes on disk.
const files = new Map();
function load(file) {
  const stat = statSync(file);
  const known = files.get(file);
  if (known && known.mtime === stat.mtimeMs && known.size === stat.size) return known;
  const body = readFileSync(file);
  const entry = {
    mtime: stat.mtimeMs,
    size: stat.size,
    body,
    gzip: COMPRESSED.has(extname(file)) ? gzipSync(body, { level: 9 }) : null,
    etag: `"${createHash('sha256').update(body).digest('hex').slice(0, 20)}"`,
  };
  files.set(file, entry);
  return entry;
}

if (!existsSync(join(dist, 'index.html'))) {
  console.error('serve: dist/ is not built; run npm run build first');
  process.exit(1);
}

const server = createServer((req, res) => {
  if (logRequests) {
    const start = req.socket.bytesWritten;
    res.on('finish', () => console.log(`${req.method} ${req.url} ${res.statusCode} ${req.socket.bytesWritten - start}`));
  }
  const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  let file = normalize(join(dist, path));
  if (file !== dist && !file.startsWith(dist + sep)) {
    res.writeHead(403).end();
    return;
  }
  if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
  if (!existsSync(file)) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const entry = load(file);
  const gzip = entry.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
  const etag = gzip ? entry.etag.replace(/"$/, '-gz"') : entry.etag;
  const headers = {
    'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    ETag: etag,
    ...(entry.gzip ? { Vary: 'Accept-Encoding' } : {}),
    ...ISOLATION,
  };
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304, headers).end();
    return;
  }
  const body = gzip ? entry.gzip : entry.body;
  res.writeHead(200, { ...headers, ...(gzip ? { 'Content-Encoding': 'gzip' } : {}), 'Content-Length': body.length });
  res.end(req.method === 'HEAD' ? undefined : body);
});

server.on('error', (error) => {
  if (error.code === 'EADDRINUSE') {
    console.error(`serve: port ${port} on ${host} is in use (another server runs there).`);
    console.error(`Pick another with  npm start -- --port ${port + 1}  or  PORT=${port + 1} npm start`);
  } else {
    console.error(`serve: ${error.message}`);
  }
  process.exit(1);
});

server.listen(port, host, () => {
  const address = server.address();
  console.log(`serving ${dist} at http://${host}:${address.port}/`);
});
