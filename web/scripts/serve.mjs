// Serves dist/ on localhost with the headers that make the page
// cross-origin isolated (the engine's input queue is shared memory):
//
//   npm start [-- --port 8080] [-- --plain]     (or PORT=8080 npm start)
//
// Any static web server can host dist/; without these headers the page's
// service worker adds them after a first reload.
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const dist = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
const portArg = process.argv.indexOf('--port');
const port = Number(portArg > 0 ? process.argv[portArg + 1] : process.env.PORT || 8080);
const host = process.env.HOST || '127.0.0.1';
// --plain: no isolation headers, as a plain static host sends (the page's
// service worker then adds them).
const plain = process.argv.includes('--plain');
// --log: one line per response on standard output, "GET /path 200 1234"
// (the bytes sent, headers included).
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
};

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
  res.writeHead(200, {
    'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
    'Content-Length': statSync(file).size,
    'Cache-Control': 'no-cache',
    ...ISOLATION,
  });
  if (req.method === 'HEAD') return res.end();
  createReadStream(file).pipe(res);
});

server.listen(port, host, () => {
  const address = server.address();
  console.log(`serving ${dist} at http://${host}:${address.port}/`);
});
