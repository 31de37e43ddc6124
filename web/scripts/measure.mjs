// Measures a first visit: the bytes the server sends and the time from the
// start of navigation to "Engine ready", on a connection emulated by
// chromium's DevTools (the "Slow 3G" preset unless told otherwise):
//
//   node scripts/measure.mjs [--runs 3] [--fast]
//
// The server is scripts/serve.mjs (isolation headers on, as npm start
// serves); every request it answers is counted, the service worker's too.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { WEB, launchBrowser } from '../test/helpers.mjs';

// Chromium DevTools' "Slow 3G": 400 ms round trip times 5, 500 kbit/s
// times 0.8 each way.
const SLOW_3G = { offline: false, latency: 2000, downloadThroughput: (500 * 1000 / 8) * 0.8, uploadThroughput: (500 * 1000 / 8) * 0.8 };
const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 3;
const conditions = process.argv.includes('--fast') ? null : SLOW_3G;

function startLoggingServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [join(WEB, 'scripts', 'serve.mjs'), '--port', '0', '--log'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const lines = [];
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const parts = out.split('\n');
      out = parts.pop();
      for (const line of parts) {
        const m = /at (http:\/\/\S+)/.exec(line);
        if (m) resolve({ url: m[1], lines, stop: () => server.kill() });
        else lines.push(line);
      }
    });
    server.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
}

const server = await startLoggingServer();
const browser = await launchBrowser();
const results = [];
for (let run = 0; run < runs; run++) {
  server.lines.length = 0;
  const context = await browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (conditions) await cdp.send('Network.emulateNetworkConditions', conditions);
  const start = Date.now();
  await page.goto(server.url, { waitUntil: 'commit' });
  await page.waitForSelector('#engine-state[data-state="ready"]', { timeout: 300000 });
  const ready = (Date.now() - start) / 1000;
  const count = () => server.lines.reduce((sum, l) => sum + Number(l.split(' ')[3] || 0), 0);
  const atReady = count();
  // The offline copy the service worker makes may still be on its way.
  await page.waitForTimeout(conditions ? 20000 : 3000);
  const all = count();
  results.push({ ready, atReady, all, requests: server.lines.slice() });
  console.log(`run ${run + 1}: engine ready after ${ready.toFixed(1)} s; ${(atReady / 1024).toFixed(0)} KB sent by then, ${(all / 1024).toFixed(0)} KB in all (${server.lines.length} responses)`);
  await context.close();
}
console.log('responses of the last run:\n' + results.at(-1).requests.join('\n'));
await browser.close();
server.stop();
