// Stepping through a game's moves and trying variations in headless chromium.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Chess } from 'chess.js';
import { clickMove, importText, moveList, openPage, useServerAndBrowser, waitIdle } from './helpers.mjs';

const session = useServerAndBrowser();

const GAME = ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Bc5'];
// The board's own placement of pieces, and the placement after n plies.
const boardFen = (page) => page.evaluate(() => window.tarvik.ground.getFen());
function placementAfter(sans, n) {
  const chess = new Chess();
  for (const san of sans.slice(0, n)) chess.move(san);
  return chess.fen().split(' ')[0];
}

describe('move list navigation', () => {
  test('clicks, keys and buttons show each position; a tried line is a variation; back to the game', async () => {
    const page = await openPage(session.browser, session.server.url);
    await importText(page, `1. ${GAME[0]} ${GAME[1]} 2. ${GAME[2]} ${GAME[3]} 3. ${GAME[4]} ${GAME[5]} *`);
    await waitIdle(page);
    assert.equal(await page.evaluate(() => window.tarvik.state.player), 'w');
    await page.click('#moves .move[data-ply="2"]');
    assert.equal(await boardFen(page), placementAfter(GAME, 2));
    assert.equal(await page.textContent('#moves .move.current'), 'e5');
    for (const [action, ply] of [
      [() => page.keyboard.press('ArrowRight'), 3],
      [() => page.keyboard.press('ArrowLeft'), 2],
      [() => page.keyboard.press('Home'), 0],
      [() => page.click('#btn-next'), 1],
      [() => page.click('#btn-last'), 6],
      [() => page.click('#btn-first'), 0],
      [() => page.keyboard.press('End'), 6],
      [() => page.click('#btn-prev'), 5],
    ]) {
      await action();
      assert.equal(await boardFen(page), placementAfter(GAME, ply), `ply ${ply}`);
    }
    // Analysis of an earlier position: the engine gets that position.
    await page.click('#btn-analyse');
    await page.waitForFunction(() => window.tarvik.engine.log.includes('> go infinite'));
    const position = await page.evaluate(() => {
      const sent = window.tarvik.engine.log.filter((l) => l.startsWith('>'));
      return sent[sent.lastIndexOf('> go infinite') - 1];
    });
    assert.equal(position, '> position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4');
    await page.click('#btn-analysis-stop');
    await page.waitForFunction(() => !window.tarvik.state.analysis.running);
    // At ply 5 (Black to move) a different move starts a variation.
    await clickMove(page, 'g8', 'f6');
    await page.waitForSelector('#variation:not([hidden])');
    await page.waitForFunction(() => window.tarvik.ground.state.movable.color === 'white');
    await clickMove(page, 'd2', 'd3');
    await page.waitForFunction(() => document.getElementById('variation-moves').textContent.trim() === '3...Nf6 4.d3');
    const tried = [...GAME.slice(0, 5), 'Nf6', 'd3'];
    assert.equal(await boardFen(page), placementAfter(tried, 7));
    assert.equal((await page.textContent('#variation-moves')).trim(), '3...Nf6 4.d3');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await boardFen(page), placementAfter(tried, 6));
    await page.keyboard.press('ArrowRight');
    assert.equal(await boardFen(page), placementAfter(tried, 7));
    await page.click('#variation-moves .move[data-index="0"]');
    assert.equal(await boardFen(page), placementAfter(tried, 6));
    assert.deepEqual(await moveList(page), GAME, 'the game is as it was');
    await page.click('#btn-discard');
    assert.ok(await page.isHidden('#variation'));
    assert.equal(await boardFen(page), placementAfter(GAME, 5));
    // A new variation, then back to the game in one click: play resumes there.
    await clickMove(page, 'f8', 'e7');
    await page.click('#btn-back-game');
    assert.equal(await boardFen(page), placementAfter(GAME, 6));
    assert.ok(await page.isHidden('#variation'));
    await clickMove(page, 'd2', 'd3');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move:not(.gap)').length >= 8);
    await waitIdle(page);
    assert.deepEqual((await moveList(page)).slice(0, 7), [...GAME, 'd3']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
