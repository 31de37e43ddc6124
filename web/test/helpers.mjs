// Shared pieces of the browser tests: the built page served on localhost,
// Debian's chromium driven by playwright-core, and board clicks.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const WEB = join(dirname(fileURLToPath(import.meta.url)), '..');
export const ARTIFACTS = join(WEB, 'test-artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

// The installed browser: CHROMIUM, else chromium on PATH. Nothing here
// downloads one.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium)');
}

// Starts scripts/serve.mjs on a free port (with the extra arguments);
// resolves with {url, stop}.
export function startServer(extra = []) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [join(WEB, 'scripts', 'serve.mjs'), '--port', '0', ...extra], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /at (http:\/\/[^\s]+)/.exec(out);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${out}`)));
  });
}

export async function launchBrowser() {
  const args = [];
  // Chromium's sandbox does not run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// A fresh context (no service worker, no storage) with the page loaded and
// the engine ready. Page errors are collected in page.errors.
export async function openPage(browser, url, viewport = { width: 1200, height: 860 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url);
  await waitForEngine(page);
  return page;
}

export async function waitForEngine(page) {
  await page.waitForSelector('#engine-state[data-state="ready"]', { timeout: 30000 });
  await waitIdle(page);
}

// Waits until no engine search runs for the game and the player may move
// (or the game is over).
export async function waitIdle(page, timeout = 30000) {
  await page.waitForFunction(
    () => {
      const s = window.tarvik.state;
      return s.engineReady && !s.starting && !s.thinking && !window.tarvik.engine.busy;
    },
    null,
    { timeout },
  );
}

// The centre of a square on the screen, from the board's box and side.
export async function squarePoint(page, key) {
  const { box, black } = await page.evaluate(() => {
    const board = document.querySelector('cg-board').getBoundingClientRect();
    return {
      box: { x: board.x, y: board.y, width: board.width, height: board.height },
      black: document.querySelector('.cg-wrap').classList.contains('orientation-black'),
    };
  });
  let file = key.charCodeAt(0) - 97;
  let rank = Number(key[1]) - 1;
  if (black) {
    file = 7 - file;
    rank = 7 - rank;
  }
  return { x: box.x + ((file + 0.5) * box.width) / 8, y: box.y + ((7 - rank + 0.5) * box.height) / 8 };
}

export async function clickSquare(page, key) {
  const p = await squarePoint(page, key);
  await page.mouse.click(p.x, p.y);
}

// A move by two clicks: the piece, then its target square.
export async function clickMove(page, from, to) {
  await clickSquare(page, from);
  await clickSquare(page, to);
}

// A move by dragging the piece.
export async function dragMove(page, from, to) {
  const a = await squarePoint(page, from);
  const b = await squarePoint(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

export async function moveList(page) {
  return page.$$eval('#moves .move:not(.gap)', (spans) => spans.map((s) => s.textContent));
}

export async function engineLog(page) {
  return page.evaluate(() => window.tarvik.engine.log.slice());
}

// Starts a new game from the dialog with the given choices.
export async function newGame(page, { colour = 'w', strength, style, book, clock } = {}) {
  await page.click('#btn-new');
  await page.check(`#form-new input[name="colour"][value="${colour}"]`);
  if (strength) await page.selectOption('#sel-strength', strength);
  if (style) await page.selectOption('#sel-style', style);
  if (book) await page.selectOption('#sel-book', book);
  if (clock) await page.selectOption('#sel-clock', clock);
  // The game starts once the click has gone through (the page bumps its
  // token then); only after that does "idle" mean the new game is set up.
  const before = await page.evaluate(() => window.tarvik.state.token);
  await page.click('#btn-start');
  await page.waitForFunction((t) => window.tarvik.state.token > t, before);
  await waitIdle(page);
}

export async function importText(page, text) {
  await page.click('#btn-import');
  await page.fill('#import-text', text);
  await page.click('#btn-import-ok');
}

// The page's server and a browser for a test file: started before its tests
// and stopped after them, in the returned record once started.
export function useServerAndBrowser() {
  const session = {};
  before(async () => {
    session.server = await startServer();
    session.browser = await launchBrowser();
  });
  after(async () => {
    await session.browser?.close();
    session.server?.stop();
  });
  return session;
}
