// The built page in headless chromium: games played by clicking the board,
// the options the engine gets, analysis, PGN export and import, game ends,
// offline use and a phone-sized screen. Screenshots go to test-artifacts/.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Chess } from 'chess.js';
import {
  ARTIFACTS,
  clickMove,
  clickSquare,
  dragMove,
  engineLog,
  importText,
  launchBrowser,
  moveList,
  newGame,
  openPage,
  startServer,
  waitForEngine,
  waitIdle,
} from './helpers.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.stop();
});

// The moves of the list, replayed from the start with chess.js: each one
// must be legal. Returns the game.
function replay(sans, fen) {
  const chess = fen ? new Chess(fen) : new Chess();
  for (const san of sans) {
    assert.doesNotThrow(() => chess.move(san), `move ${san} after ${chess.history().join(' ')}`);
  }
  return chess;
}

// Plays the player's side with the first legal move chess.js offers that is
// not a capture of nothing in particular: clicks (or drags) it on the board
// and waits for the engine's reply.
async function playMoves(page, count, { drag = false } = {}) {
  for (let i = 0; i < count; i++) {
    const before = await moveList(page);
    const chess = replay(before);
    if (chess.isGameOver()) return;
    const moves = chess.moves({ verbose: true }).filter((m) => !m.promotion);
    const move = moves[(i * 7) % moves.length];
    if (drag && i % 2 === 1) await dragMove(page, move.from, move.to);
    else await clickMove(page, move.from, move.to);
    await page.waitForFunction((n) => document.querySelectorAll('#moves .move:not(.gap)').length >= n, before.length + 1);
    await waitIdle(page);
    const afterMoves = await moveList(page);
    assert.equal(afterMoves[before.length], move.san, 'the move clicked is the move listed');
  }
}

describe('a game on the page', () => {
  test('moves played by clicking and dragging get legal engine replies shown in the move list', async () => {
    const page = await openPage(browser, server.url);
    await newGame(page, { colour: 'w', strength: 'Elo1400', book: 'none' });
    await playMoves(page, 5, { drag: true });
    const moves = await moveList(page);
    assert.ok(moves.length >= 10, `ten plies were played: ${moves.join(' ')}`);
    const chess = replay(moves);
    // Every engine reply in the list is the engine's own bestmove.
    const bestmoves = (await engineLog(page)).filter((l) => l.startsWith('< bestmove')).map((l) => l.split(' ')[2]);
    const replies = chess.history({ verbose: true }).filter((m) => m.color === 'b').map((m) => m.lan);
    assert.deepEqual(bestmoves.slice(-replies.length), replies);
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(ARTIFACTS, 'game-in-progress.png') });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('playing Black: the engine opens, and the board is turned for the player', async () => {
    const page = await openPage(browser, server.url);
    await newGame(page, { colour: 'b' });
    const moves = await moveList(page);
    assert.equal(moves.length, 1, 'the engine made the first move');
    replay(moves);
    assert.ok(await page.isDisabled('#btn-takeback'), 'no move of the player to take back');
    assert.ok(await page.$('.cg-wrap.orientation-black'));
    await page.click('#btn-flip');
    assert.ok(await page.$('.cg-wrap.orientation-white'));
    await page.context().close();
  });

  test('level, style, book and clock chosen for a new game are sent to the engine', async () => {
    const page = await openPage(browser, server.url);
    const levels = await page.$$eval('#sel-strength option', (o) => o.map((x) => x.value));
    assert.deepEqual(levels, ['Elo800', 'Elo1000', 'Elo1200', 'Elo1400', 'Elo1600', 'Elo1800', 'Elo1900', 'Elo2000', 'GM']);
    const gm = await page.$eval('#sel-strength option[value="GM"]', (o) => o.textContent);
    assert.equal(gm, 'GM (full strength)');
    await newGame(page, { colour: 'w', strength: 'Elo1600', style: 'aggressive', book: 'gambit', clock: '3+2' });
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    await waitIdle(page);
    const log = await engineLog(page);
    for (const line of [
      '> setoption name Strength value Elo1600',
      '> setoption name Style value aggressive',
      '> setoption name Book value gambit',
      '> ucinewgame',
    ]) {
      assert.ok(log.includes(line), `${line} was sent`);
    }
    const go = log.filter((l) => l.startsWith('> go ')).at(-1);
    assert.match(go, /^> go wtime \d+ btime \d+ winc 2000 binc 2000$/);
    const [, wtime, btime] = /wtime (\d+) btime (\d+)/.exec(go).map(Number);
    assert.ok(wtime <= 180000 + 2000 && wtime > 150000, `white's clock ${wtime}`);
    assert.ok(btime <= 180000 && btime > 150000, `black's clock ${btime}`);
    assert.match(await page.textContent('#clock-bottom .clock-time'), /^\d+:\d\d/);
    await page.context().close();
  });

  test('take back returns to the player\'s move; resign and a declined draw offer', async () => {
    const page = await openPage(browser, server.url);
    await newGame(page, { colour: 'w', book: 'none' });
    await clickMove(page, 'd2', 'd4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    await waitIdle(page);
    await page.click('#btn-takeback');
    await waitIdle(page);
    assert.deepEqual(await moveList(page), []);
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    await waitIdle(page);
    await page.click('#btn-draw');
    assert.match(await page.textContent('#status'), /declines the draw/);
    await page.click('#btn-resign');
    await page.click('#btn-resign-yes');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    // The end message alone, without the declined offer's note.
    assert.equal(await page.textContent('#status'), 'You resigned: Black wins');
    assert.ok(await page.isDisabled('#btn-resign'));
    await page.context().close();
  });

  test('a pawn reaching the last rank asks for the piece', async () => {
    const page = await openPage(browser, server.url);
    await importText(page, '8/P7/8/8/8/8/6k1/K7 w - - 0 1');
    await waitIdle(page);
    await clickMove(page, 'a7', 'a8');
    await page.waitForSelector('#dlg-promotion[open]');
    await page.click('#dlg-promotion button[value="n"]');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 1);
    assert.equal((await moveList(page))[0], 'a8=N');
    await page.context().close();
  });
});

describe('game ends', () => {
  test('a mate on the board ends the game with its message', async () => {
    const page = await openPage(browser, server.url);
    await importText(page, '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1');
    await waitIdle(page);
    await clickMove(page, 'd1', 'd8');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    assert.equal(await page.textContent('#status'), 'Checkmate: White wins');
    assert.equal(await page.getAttribute('#status', 'data-over'), 'true');
    assert.equal((await moveList(page)).at(-1), 'Rd8#');
    assert.equal(await page.textContent('#moves .result'), '1-0');
    assert.ok(await page.isDisabled('#btn-takeback'));
    await page.context().close();
  });

  test('stalemate and insufficient material are shown as draws', async () => {
    const page = await openPage(browser, server.url);
    for (const [fen, from, to, message] of [
      ['k7/8/1Q6/8/8/8/8/7K w - - 0 1', 'b6', 'c7', 'Draw by stalemate'],
      ['k7/8/8/8/8/8/1r6/K7 w - - 0 1', 'a1', 'b2', 'Draw by insufficient material'],
    ]) {
      await importText(page, fen);
      await waitIdle(page);
      await clickMove(page, from, to);
      await page.waitForFunction(() => window.tarvik.state.result !== null);
      assert.equal(await page.textContent('#status'), message);
    }
    await page.context().close();
  });
  test('in a level endgame the engine accepts a draw offer', async () => {
    const page = await openPage(browser, server.url);
    await importText(page, '4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1');
    await waitIdle(page);
    await clickMove(page, 'e1', 'e2');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move:not(.gap)').length >= 2);
    await waitIdle(page);
    await page.click('#btn-draw');
    assert.equal(await page.textContent('#status'), 'Draw agreed: Tarvik accepts your offer');
    assert.equal(await page.textContent('#moves .result'), '1/2-1/2');
    await page.context().close();
  });
});

describe('PGN and FEN', () => {
  test('the exported PGN has the moves played and the level, style and clock', async () => {
    const page = await openPage(browser, server.url);
    await newGame(page, { colour: 'w', strength: 'Elo1800', style: 'solid', clock: '1+0' });
    await playMoves(page, 3);
    const moves = await moveList(page);
    await page.click('#btn-export');
    const pgn = await page.inputValue('#export-text');
    const chess = new Chess();
    chess.loadPgn(pgn);
    assert.deepEqual(chess.history(), moves);
    const headers = chess.getHeaders();
    assert.equal(headers.Level, 'Elo1800');
    assert.equal(headers.Style, 'solid');
    assert.equal(headers.TimeControl, '60+0');
    assert.equal(headers.White, 'You');
    assert.equal(headers.Black, 'Tarvik (Elo1800, solid)');
    assert.equal(headers.Result, '*');
    await page.context().close();
  });

  test('an imported FEN starts the game there and reaches the engine', async () => {
    const page = await openPage(browser, server.url);
    const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
    await importText(page, fen);
    await waitIdle(page);
    assert.equal(await page.evaluate(() => window.tarvik.state.chess.fen()), fen);
    await clickMove(page, 'f1', 'b5');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move:not(.gap)').length >= 2);
    await waitIdle(page);
    const log = await engineLog(page);
    assert.ok(log.includes(`> position fen ${fen} moves f1b5`));
    assert.equal((await moveList(page))[0], 'Bb5');
    await page.context().close();
  });

  test('an imported PGN game is replayed and continued', async () => {
    const page = await openPage(browser, server.url);
    await importText(page, '[Event "x"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *');
    await waitIdle(page);
    const moves = await moveList(page);
    assert.deepEqual(moves.slice(0, 6).slice(0, 5), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5']);
    assert.equal(await page.evaluate(() => window.tarvik.state.player), 'b');
    await page.context().close();
  });

  test('an illegal FEN or PGN is refused with a message and the game is kept', async () => {
    const page = await openPage(browser, server.url);
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    await waitIdle(page);
    const before = await moveList(page);
    const logBefore = (await engineLog(page)).length;
    for (const [text, message] of [
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /Not a playable FEN: side-to-move is invalid/],
      ['k6R/8/8/8/8/8/8/K7 w - - 0 1', /the side that is not to move is in check/],
      ['8/8/8/8/8/8/8/K7 w - - 0 1', /missing black king/],
      ['1. e4 e5 2. Ke3', /Not a readable PGN game/],
      ['hello', /Not a readable PGN game/],
    ]) {
      await importText(page, text);
      assert.match(await page.textContent('#import-error'), message, text);
      assert.ok(await page.isVisible('#dlg-import'));
      await page.click('#dlg-import button[value="cancel"]');
    }
    assert.deepEqual(await moveList(page), before);
    const sent = (await engineLog(page)).slice(logBefore).filter((l) => l.startsWith('>'));
    assert.deepEqual(sent, [], 'nothing reached the engine');
    await page.context().close();
  });
});

describe('hosting', () => {
  test('after the first load the page works offline, from its service worker', async () => {
    const offline = await startServer();
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(offline.url);
    await waitForEngine(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    offline.stop();
    await new Promise((r) => setTimeout(r, 200));
    await page.reload();
    await waitForEngine(page);
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    replay(await moveList(page));
    await context.close();
  });

  test('a host without isolation headers: the service worker adds them after one reload', async () => {
    const plain = await startServer(['--plain']);
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(plain.url);
    await waitForEngine(page);
    assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
    await clickMove(page, 'd2', 'd4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    replay(await moveList(page));
    await context.close();
    plain.stop();
  });

  test('a phone-sized screen shows the whole board without scrolling sideways', async () => {
    const page = await openPage(browser, server.url, { width: 390, height: 844 });
    const fits = await page.evaluate(() => {
      const board = document.querySelector('cg-board').getBoundingClientRect();
      return {
        board: board.right <= window.innerWidth && board.left >= 0 && board.width > 300,
        page: document.scrollingElement.scrollWidth <= window.innerWidth,
      };
    });
    assert.deepEqual(fits, { board: true, page: true });
    await clickMove(page, 'g1', 'f3');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(ARTIFACTS, 'phone.png'), fullPage: true });
    await page.context().close();
  });
});
