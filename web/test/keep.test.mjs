// Games kept in the browser: the game in progress across a reload, the
// list of finished games, and a full storage.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Chess } from 'chess.js';
import { clickMove, engineLog, importText, moveList, newGame, openPage, useServerAndBrowser, waitForEngine, waitIdle } from './helpers.mjs';

const session = useServerAndBrowser();

async function playerMove(page, from, to) {
  const n = (await moveList(page)).length;
  await clickMove(page, from, to);
  await page.waitForFunction((k) => document.querySelectorAll('#moves .move:not(.gap)').length >= k, n + 1);
  await waitIdle(page);
}

const snapshot = (page) =>
  page.evaluate(() => {
    const { state, clockLeft } = window.tarvik;
    return { fen: state.chess.fen(), w: clockLeft('w'), b: clockLeft('b'), running: state.clock && state.clock.running, settings: state.settings, player: state.player };
  });

describe('the game in progress', () => {
  test('a reload mid-game gives the same position, clocks and settings, and the engine gets the position', async () => {
    const page = await openPage(session.browser, session.server.url);
    await newGame(page, { colour: 'w', strength: 'Elo1200', style: 'solid', book: 'none', clock: '5+0' });
    await playerMove(page, 'e2', 'e4');
    await playerMove(page, 'g1', 'f3');
    await page.waitForTimeout(1500); // White's clock runs meanwhile
    const before = await snapshot(page);
    assert.equal(before.running, 'w');
    await page.reload();
    await waitForEngine(page);
    const after = await page.evaluate(() => {
      const { state } = window.tarvik;
      // The clock values as restored (the running side's clock restarts at them).
      return { fen: state.chess.fen(), w: state.clock.w, b: state.clock.b, running: state.clock.running, settings: state.settings, player: state.player };
    });
    assert.equal(after.fen, before.fen);
    assert.deepEqual(after.settings, before.settings);
    assert.ok(Math.abs(after.w - before.w) < 1000, `White's clock ${before.w} then ${after.w}`);
    assert.ok(Math.abs(after.b - before.b) < 1000, `Black's clock ${before.b} then ${after.b}`);
    assert.equal(after.running, 'w');
    const log = await engineLog(page);
    const position = log.filter((l) => l.startsWith('> position')).at(-1);
    const chess = new Chess();
    for (const uci of position.split(' moves ')[1].split(' ')) chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4) });
    assert.equal(chess.fen(), before.fen, 'the engine got the position');
    assert.ok(log.includes('> setoption name Strength value Elo1200'));
    // The game goes on from there, in a new tab too.
    const tab = await page.context().newPage();
    await tab.goto(session.server.url);
    await waitForEngine(tab);
    assert.equal(await tab.evaluate(() => window.tarvik.state.chess.fen()), before.fen);
    await playerMove(tab, 'd2', 'd4');
    assert.equal((await moveList(tab)).length, 6);
    await page.context().close();
  });

  test('a full storage gives its message and the game goes on; room again clears it', async () => {
    const page = await openPage(session.browser, session.server.url);
    await newGame(page, { colour: 'w', book: 'none' });
    // Fill the page's storage to the last byte.
    await page.evaluate(() => {
      let i = 0;
      for (let size = 1 << 22; size >= 1; size >>= 1) {
        const chunk = 'x'.repeat(size);
        try {
          for (;;) localStorage.setItem(`filler-${i++}`, chunk);
        } catch (e) {
          // next smaller size
        }
      }
    });
    await playerMove(page, 'e2', 'e4');
    assert.match(await page.textContent('#storage-note'), /not being saved: the browser's storage for this page is full/);
    assert.ok(await page.isVisible('#storage-note'));
    await playerMove(page, 'd2', 'd4');
    assert.equal((await moveList(page)).length, 4, 'the game went on');
    await page.evaluate(() => {
      for (const key of Object.keys(localStorage)) if (key.startsWith('filler-')) localStorage.removeItem(key);
    });
    await playerMove(page, 'g1', 'f3');
    assert.ok(await page.isHidden('#storage-note'));
    await page.context().close();
  });


  test('a storage the browser refuses gives its message and the game goes on', async () => {
    const context = await session.browser.newContext();
    // What a browser that blocks site data does: localStorage throws.
    await context.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('The user denied access', 'SecurityError');
        },
      });
    });
    const page = await context.newPage();
    await page.goto(session.server.url);
    await waitForEngine(page);
    await playerMove(page, 'e2', 'e4');
    assert.match(await page.textContent('#storage-note'), /not being saved: the browser does not let this page keep data/);
    await playerMove(page, 'd2', 'd4');
    assert.equal((await moveList(page)).length, 4);
    await context.close();
  });
});

describe('past games', () => {
  test('a finished game is listed, reopened, exported and deleted', async () => {
    const page = await openPage(session.browser, session.server.url);
    await newGame(page, { colour: 'w', strength: 'Elo1400' });
    await importText(page, '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1');
    await waitIdle(page);
    await clickMove(page, 'd1', 'd8');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    await newGame(page, { colour: 'w' });
    await page.reload();
    await waitForEngine(page);
    await page.click('#btn-games');
    const rows = await page.$$eval('#games-body tr', (trs) => trs.map((tr) => [...tr.cells].slice(1, 5).map((c) => c.textContent)));
    assert.deepEqual(rows, [['Elo1400', '1-0', '', '1']]);
    await page.click('#games-body button[data-action="open"]');
    await waitIdle(page);
    assert.equal(await page.evaluate(() => window.tarvik.state.chess.fen()), '3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 1 1');
    assert.equal(await page.textContent('#status'), 'Checkmate: White wins');
    await page.click('#btn-games');
    await page.click('#games-body button[data-action="pgn"]');
    const pgn = await page.inputValue('#export-text');
    assert.match(pgn, /\[Result "1-0"\]/);
    assert.match(pgn, /1\. Rd8# 1-0/);
    await page.click('#dlg-export button[value="close"]');
    await page.click('#btn-games');
    await page.click('#games-body button[data-action="delete"]');
    assert.equal(await page.$$eval('#games-body tr', (trs) => trs.length), 0);
    await page.context().close();
  });
});
