// The small things in headless chromium: sounds and their remembered mute
// switch, captured pieces, the resign question, when the clock starts,
// castling by dropping the king on its rook, auto-queen.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { clickMove, dragMove, importText, moveList, newGame, openPage, useServerAndBrowser, waitForEngine, waitIdle } from './helpers.mjs';

const session = useServerAndBrowser();

const sounds = (page) => page.evaluate(() => window.tarvik.sounds.map((s) => (s.muted ? `(${s.kind})` : s.kind)));
async function playerMove(page, from, to, drag = false) {
  const n = (await moveList(page)).length;
  if (drag) await dragMove(page, from, to);
  else await clickMove(page, from, to);
  await page.waitForFunction((k) => document.querySelectorAll('#moves .move:not(.gap)').length >= k, n + 1);
  await waitIdle(page);
}

describe('details', () => {
  test('moves, captures, checks and the end sound; mute is remembered over a reload', async () => {
    const page = await openPage(session.browser, session.server.url);
    // White: Qxf7 is a capture with check, then the engine's king must move.
    for (const [fen, from, to, kind] of [
      ['4k3/5p2/8/8/8/8/8/4K2Q w - - 0 1', 'h1', 'h2', 'move'],
      ['4k3/5p2/8/8/8/8/8/4K2Q w - - 0 1', 'h1', 'h5', 'move'],
      ['4k3/5p2/8/7Q/8/8/8/4K3 w - - 0 1', 'h5', 'f7', 'check'],
      ['4k3/5p2/8/8/8/8/5Q2/4K3 w - - 0 1', 'f2', 'f7', 'check'],
      ['4k3/8/5p2/8/8/8/5Q2/4K3 w - - 0 1', 'f2', 'f6', 'capture'],
    ]) {
      await importText(page, fen);
      await waitIdle(page);
      const before = (await sounds(page)).length;
      await playerMove(page, from, to);
      assert.equal((await sounds(page))[before], kind, `${from}${to} in ${fen}`);
    }
    await importText(page, '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1');
    await waitIdle(page);
    await clickMove(page, 'd1', 'd8');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    assert.equal((await sounds(page)).at(-1), 'end');
    await page.click('#btn-mute');
    assert.equal(await page.getAttribute('#btn-mute', 'aria-pressed'), 'true');
    await page.reload();
    await waitForEngine(page);
    assert.equal(await page.getAttribute('#btn-mute', 'aria-pressed'), 'true');
    await newGame(page, { colour: 'w', book: 'none' });
    await playerMove(page, 'e2', 'e4');
    assert.ok((await sounds(page)).length > 0 && (await sounds(page)).every((s) => s.startsWith('(')), 'muted after the reload');
    await page.context().close();
  });

  test('captured pieces and the material lead; resign asks first', async () => {
    const page = await openPage(session.browser, session.server.url);
    // White has taken a knight and two pawns, Black a bishop and a pawn: White +1.
    await importText(page, 'rnbqkb1r/ppp2ppp/8/8/8/8/PPPPP1PP/RN1QKBNR w KQkq - 0 1');
    await waitIdle(page);
    assert.equal(await page.textContent('#clock-bottom .captured'), '♞♟♟ +1');
    assert.equal(await page.textContent('#clock-top .captured'), '♗♙');
    await page.click('#btn-resign');
    await page.click('#dlg-resign button[value="cancel"]');
    assert.equal(await page.evaluate(() => window.tarvik.state.result), null, 'Keep playing keeps the game');
    await page.click('#btn-resign');
    await page.click('#btn-resign-yes');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    assert.equal(await page.textContent('#status'), 'You resigned: Black wins');
    await page.context().close();
  });

  test('no clock runs before White\'s first move; then Black\'s does', async () => {
    const page = await openPage(session.browser, session.server.url);
    await newGame(page, { colour: 'w', book: 'none', clock: '3+0' });
    await page.waitForTimeout(1200);
    assert.equal(await page.evaluate(() => window.tarvik.state.clock.running), null);
    assert.equal(await page.textContent('#clock-bottom .clock-time'), '3:00');
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => window.tarvik.state.clock.running !== null);
    assert.equal(await page.evaluate(() => window.tarvik.state.clock.w), 180000, 'White\'s first move took no time');
    await waitIdle(page);
    await page.context().close();
  });

  test('the king dropped on its rook castles; auto-queen promotes without asking', async () => {
    const page = await openPage(session.browser, session.server.url);
    for (const [to, san] of [['h1', 'O-O'], ['a1', 'O-O-O']]) {
      await importText(page, 'r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq - 0 1');
      await waitIdle(page);
      await playerMove(page, 'e1', to, true);
      assert.equal((await moveList(page))[0], san);
    }
    await page.check('#opt-autoqueen');
    await importText(page, '8/P7/8/8/8/8/6k1/K7 w - - 0 1');
    await waitIdle(page);
    await clickMove(page, 'a7', 'a8');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 1);
    assert.equal((await moveList(page))[0], 'a8=Q+');
    assert.equal(await page.isVisible('#dlg-promotion'), false);
    await page.context().close();
  });
});
