// Analysis in headless chromium: three lines at full strength whatever the
// game's level, the best move as an arrow, Stop and Analyse again, finished
// positions, and a game that had analysis marked as assisted.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { Chess } from 'chess.js';
import { ARTIFACTS, clickMove, engineLog, importText, moveList, newGame, openPage, useServerAndBrowser, waitIdle } from './helpers.mjs';

const session = useServerAndBrowser();

const lastSent = (log, prefix) => log.filter((l) => l.startsWith(`> ${prefix}`)).at(-1);

describe('analysis', () => {
  test('an Elo800 game is analysed at full strength in three lines, and the level comes back', async () => {
    const page = await openPage(session.browser, session.server.url);
    await newGame(page, { colour: 'w', strength: 'Elo800', book: 'none', clock: '5+0' });
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    await waitIdle(page);
    await page.click('#btn-analyse');
    await page.waitForFunction(() => document.querySelectorAll('#analysis-lines li').length === 3, null, { timeout: 30000 });
    await page.waitForFunction(() => (window.tarvik.state.analysis.lines[0] || {}).depth >= 6, null, { timeout: 30000 });
    let log = await engineLog(page);
    const sinceGo = log.slice(0, log.lastIndexOf('> go infinite'));
    assert.equal(lastSent(sinceGo, 'setoption name Strength'), '> setoption name Strength value GM');
    assert.equal(lastSent(sinceGo, 'setoption name MultiPV'), '> setoption name MultiPV value 3');
    // Each line: a score, then moves with their numbers, legal from the position.
    const lines = await page.$$eval('#analysis-lines li', (items) => items.map((li) => li.textContent));
    const moves = await moveList(page);
    for (const line of lines) {
      const m = /^([+-]?\d+\.\d\d|#-?\d+) (2\.\S+.*)$/.exec(line);
      assert.ok(m, `score and numbered moves: ${line}`);
      const chess = new Chess();
      for (const san of moves) chess.move(san);
      for (const san of m[2].split(' ').map((w) => w.replace(/^\d+\.(\.\.)?/, ''))) chess.move(san);
    }
    assert.match(await page.textContent('#analysis-depth'), /depth \d+ · [\d.]+ [kM] nodes\/s/);
    // The best move of the first line is the arrow on the board.
    const best = await page.evaluate(() => window.tarvik.state.analysis.lines[0].pv[0]);
    const shapes = await page.evaluate(() => window.tarvik.ground.state.drawable.autoShapes.map((s) => s.orig + s.dest));
    assert.deepEqual(shapes, [best]);
    assert.match(await page.textContent('#game-info'), /assisted/);
    await page.screenshot({ path: join(ARTIFACTS, 'analysis.png') });

    // Stop: the time from the click to the engine's bestmove.
    const latency = await page.evaluate(() => {
      const engine = window.tarvik.engine;
      return new Promise((resolve) => {
        const off = engine.onLine((line) => {
          if (line && line.startsWith('bestmove')) {
            off();
            resolve(performance.now() - start);
          }
        });
        const start = performance.now();
        document.getElementById('btn-analysis-stop').click();
      });
    });
    writeFileSync(join(ARTIFACTS, 'stop-latency.txt'), `${latency.toFixed(1)} ms\n`);
    console.log(`# stop to bestmove in the browser: ${latency.toFixed(1)} ms`);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Analysis stopped.');
    assert.ok(await page.isEnabled('#btn-analysis-again'), 'Analyse again after Stop');
    const gos = (await engineLog(page)).filter((l) => l === '> go infinite').length;
    await page.click('#btn-analysis-again');
    await page.waitForFunction((n) => window.tarvik.engine.log.filter((l) => l === '> go infinite').length > n, gos);
    await page.waitForFunction(() => window.tarvik.state.analysis.running);

    // Back to the game: the level is the game's again before its next search.
    await page.click('#btn-back-game');
    await waitIdle(page);
    await clickMove(page, 'd2', 'd4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 4);
    await waitIdle(page);
    log = await engineLog(page);
    const beforeGo = log.slice(0, log.findLastIndex((l) => l.startsWith('> go wtime')));
    assert.equal(lastSent(beforeGo, 'setoption name Strength'), '> setoption name Strength value Elo800');
    assert.equal(lastSent(beforeGo, 'setoption name MultiPV'), '> setoption name MultiPV value 1');
    await page.click('#btn-export');
    assert.match(await page.inputValue('#export-text'), /\[Annotator "Assisted: engine analysis during the game"\]/);
    await page.click('#dlg-export button[value="close"]');
    await page.click('#btn-resign');
    await page.click('#btn-resign-yes');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    await page.click('#btn-games');
    assert.equal(await page.textContent('#games-body tr td:nth-child(2)'), 'Elo800 (assisted)');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a mated or stalemated position shows its result and the bar at the end of its range', async () => {
    const page = await openPage(session.browser, session.server.url);
    for (const [fen, from, to, score, share] of [
      ['6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1', 'd1', 'd8', '1-0', '100%'],
      ['k7/8/1Q6/8/8/8/8/7K w - - 0 1', 'b6', 'c7', '½-½', '50%'],
    ]) {
      await importText(page, fen);
      await waitIdle(page);
      await clickMove(page, from, to);
      await page.waitForFunction(() => window.tarvik.state.result !== null);
      await page.click('#btn-analyse');
      await page.waitForFunction((s) => document.getElementById('analysis-score').textContent === s, score);
      assert.equal(await page.$eval('#eval-fill', (e) => e.style.height), share);
      assert.match(await page.textContent('#status'), /^Analysis: (Checkmate|Draw by stalemate)/);
      await page.click('#btn-back-game');
      await waitIdle(page);
    }
    await page.context().close();
  });
});
