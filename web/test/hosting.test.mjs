// Hosting: the messages for a host the page cannot run on, the server's
// busy-port message and compression, and a first visit that downloads each
// file once although the service worker keeps them all.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { WEB, findChromium, launchBrowser, startServer, waitForEngine } from './helpers.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// Runs scripts/serve.mjs with the arguments until it ends or prints its
// address; resolves with {code, out, err, url, child}.
function runServer(args) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [join(WEB, 'scripts', 'serve.mjs'), ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (c) => {
      out += c;
      const m = /at (http:\/\/\S+)/.exec(out);
      if (m) resolve({ url: m[1], child, lines: () => out.split('\n') });
    });
    child.stderr.on('data', (c) => (err += c));
    child.on('exit', (code) => resolve({ code, out, err }));
  });
}

const failure = (page) =>
  page.waitForSelector('#engine-state[data-state="failed"]', { timeout: 60000 }).then(() => page.textContent('#status'));

describe('hosts the page cannot run on', () => {
  test('no isolation headers and a refused service worker: a message, not a wait', async () => {
    const plain = await startServer(['--plain']);
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(plain.url);
    assert.match(await failure(page), /does not send the Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy headers, and the (browser refused the service worker|service worker that adds them did not start)/);
    await context.close();
    plain.stop();
  });

  test('plain http from another machine: HTTPS or localhost is needed', async () => {
    const server = await startServer();
    const port = new URL(server.url).port;
    // 127.0.0.1 itself counts as secure: a name mapped to it does not.
    const args = [`--host-resolver-rules=MAP tarvik.test 127.0.0.1`];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const remote = await chromium.launch({ executablePath: findChromium(), headless: true, args });
    const page = await remote.newPage();
    await page.goto(`http://tarvik.test:${port}/`);
    const text = await failure(page);
    assert.match(text, /opened over plain http from another machine \(tarvik\.test:\d+\)/);
    assert.match(text, /HTTPS/);
    assert.match(text, /localhost/);
    await remote.close();
    server.stop();
  });
});

describe('the server', () => {
  test('a busy port: it says so and how to pick another', async () => {
    const blocker = createServer();
    await new Promise((r) => blocker.listen(0, '127.0.0.1', r));
    const port = blocker.address().port;
    const result = await runServer(['--port', String(port)]);
    blocker.close();
    assert.equal(result.code, 1);
    assert.match(result.err, new RegExp(`port ${port} on 127\\.0\\.0\\.1 is in use`));
    assert.match(result.err, new RegExp(`npm start -- --port ${port + 1}`));
  });

  test('files go out gzipped when the browser takes it, and a known ETag gets 304', async () => {
    const server = await runServer(['--port', '0']);
    try {
      await compressed(server);
    } finally {
      server.child.kill();
    }
  });
});

async function compressed(server) {
  for (const path of ['engine/tarvik.wasm', 'app.js', 'eco.tsv']) {
    const file = readFileSync(join(WEB, 'dist', path));
    const zipped = await fetch(server.url + path, { headers: { 'accept-encoding': 'gzip' } });
    assert.equal(zipped.headers.get('content-encoding'), 'gzip', path);
    // fetch gunzips by itself: the body is the file.
    assert.ok(Buffer.from(await zipped.arrayBuffer()).equals(file), path);
    assert.ok(Number(zipped.headers.get('content-length')) < file.length * 0.8, `${path} is smaller gzipped`);
    const again = await fetch(server.url + path, { headers: { 'accept-encoding': 'gzip', 'if-none-match': zipped.headers.get('etag') } });
    assert.equal(again.status, 304);
  }
}

describe('a first visit', () => {
  test('each file comes over the network once, though the service worker keeps them all', async () => {
    const server = await runServer(['--port', '0', '--log']);
    const context = await browser.newContext();
    try {
      await firstVisit(context, server);
    } finally {
      await context.close();
      server.child.kill();
    }
  });
});

async function firstVisit(context, server) {
  const page = await context.newPage();
  await page.goto(server.url);
  await waitForEngine(page);
  const files = JSON.parse(/const FILES = (\[.*\]);/.exec(readFileSync(join(WEB, 'dist', 'sw.js'), 'utf8'))[1]);
  await page.waitForFunction(
    async (n) => {
      const keys = await caches.keys();
      if (keys.length === 0) return false;
      const cache = await caches.open(keys[0]);
          return (await cache.keys()).length === n + 1 && navigator.serviceWorker.controller !== null;
    },
    files.length,
    { timeout: 60000, polling: 250 },
  );
  const full = server.lines().filter((l) => / 200 \d+$/.test(l)).map((l) => l.split(' ')[1].replace(/^\/index\.html$/, '/'));
  const twice = full.filter((p, i) => full.indexOf(p) !== i);
  assert.deepEqual(twice, [], `downloaded twice:\n${server.lines().join('\n')}`);
}
