// The review's marks and the opening table, under Node.js; then in headless
// chromium a game with a hung queen reviewed, and an opening named in the
// header, the PGN and the list of games.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Chess } from 'chess.js';
import { after, before, describe, test } from 'node:test';
import { buildTable, readScidEco } from '../scripts/eco-table.mjs';
import { openingOf, parseEco } from '../src/eco.js';
import { markMoves, whiteExpected } from '../src/review.js';
import { WEB, clickMove, importText, launchBrowser, moveList, newGame, openPage, startServer, waitIdle } from './helpers.mjs';

describe('review marks', () => {
  test('the drop in the mover\'s expected score picks the mark; the engine\'s own move is never marked', () => {
    const e = (cp) => ({ expected: whiteExpected({ cp }, 'w'), best: 'a2a3' });
    for (const [before, afterCp, color, kind] of [
      [0, -30, 'w', undefined], // a small loss
      [0, -60, 'w', 'inaccuracy'],
      [0, -120, 'w', 'mistake'],
      [0, -900, 'w', 'blunder'],
      [0, 900, 'b', 'blunder'], // Black's move gave White nine pawns
      [600, 520, 'w', undefined], // still winning by much: a small drop in expected score
    ]) {
      const marks = markMoves([e(before), e(afterCp)], [{ san: 'x', lan: 'h2h3', color }]);
      assert.equal(marks[0]?.kind, kind, `${before} to ${afterCp} by ${color}`);
    }
    assert.deepEqual(markMoves([e(0), e(-900)], [{ san: 'a3', lan: 'a2a3', color: 'w' }]), []);
    assert.equal(whiteExpected({ mate: 3 }, 'b'), 0);
    assert.equal(whiteExpected({ mate: -2 }, 'b'), 1);
  });
});

describe('opening table', () => {
  const tsv = readFileSync(join(WEB, 'src', 'eco.tsv'), 'utf8');
  const started = performance.now();
  const table = parseEco(tsv);
  console.log(`# eco.tsv read in ${(performance.now() - started).toFixed(0)} ms`);
  test('it is small and names the deepest listed beginning of a game', () => {
    const gz = gzipSync(tsv, { level: 9 }).length;
    console.log(`# eco.tsv: ${tsv.length} bytes, ${gz} gzipped, ${table.size} lines`);
    assert.ok(gz <= 60 * 1024, `${gz} bytes gzipped`);
    for (const [moves, code, name] of [
      ['e4 e5 Nf3 Nc6 Bb5', 'C60', 'Spanish (Ruy Lopez)'],
      // Listed as 7...O-O 8.c3 d6: found by its position.
      ['e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Na5 Bc2 c5 d4 Qc7', 'C97', 'Spanish: Closed, Chigorin'],
      ['e4 c5', 'B20', 'Sicilian Defence'],
      ['d4 Nf6 c4 e6 Nc3 Bb4', 'E20', null],
    ]) {
      const chess = new Chess();
      const found = openingOf(table, moves.split(' ').map((san) => (chess.move(san), chess.fen())));
      assert.equal(found?.code, code, moves);
      if (name) assert.equal(found.name, name);
    }
    assert.equal(openingOf(table, []), null);
    console.log(`# the table replayed into ${table.size} positions`);
  });
  test('it is what the ECO file of Debian\'s scid-data gives', { skip: !existsSync('/usr/share/scid/data/scid.eco') && 'scid-data is not installed' }, () => {
    const { text, refused } = buildTable(readScidEco(readFileSync('/usr/share/scid/data/scid.eco', 'latin1')));
    assert.equal(refused, 0);
    assert.equal(text, tsv, 'node scripts/eco-table.mjs writes src/eco.tsv again');
  });
});

describe('in the browser', () => {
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

  test('a hung queen is marked as a blunder with the engine\'s better move; the graph leads to the move', async () => {
    const page = await openPage(browser, server.url);
    await importText(page, '[Event "Hung queen"]\n\n1. e4 e5 2. Nf3 Qg5 3. Nxg5 *');
    await waitIdle(page);
    await page.click('#btn-review');
    await page.waitForSelector('#review-progress-row:not([hidden])');
    await page.waitForFunction(() => window.tarvik.state.review && !window.tarvik.state.review.running, null, { timeout: 120000 });
    const marks = await page.evaluate(() => window.tarvik.state.review.marks.map((m) => [m.ply, m.kind, m.bestSan]));
    const blunder = marks.find((m) => m[0] === 4);
    assert.ok(blunder && blunder[1] === 'blunder', `2...Qg5 is a blunder: ${JSON.stringify(marks)}`);
    assert.notEqual(blunder[2], 'Qg5');
    assert.ok(!marks.some((m) => m[0] === 5 || m[0] === 1), `Nxg5 and e4 unmarked: ${JSON.stringify(marks)}`);
    assert.equal(await page.getAttribute('#moves .move[data-ply="4"]', 'data-mark'), '??');
    assert.match(await page.textContent('#review-marks'), new RegExp(`2\\.\\.\\.Qg5\\?\\? blunder; better ${blunder[2].replace(/[+]/g, '\\+')}`));
    assert.equal((await page.$$('#review-graph circle')).length, 6);
    await page.click('#review-graph circle[data-ply="4"]', { force: true });
    assert.equal(await page.textContent('#moves .move.current'), 'Qg5');
    await page.screenshot({ path: join(WEB, 'test-artifacts', 'review.png') });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('Cancel stops a review on its way; the game can be reviewed again', async () => {
    const page = await openPage(browser, server.url);
    await importText(
      page,
      '1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7 8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7 14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0',
    );
    await waitIdle(page);
    assert.equal(await page.textContent('#status'), 'Checkmate: White wins');
    await page.click('#btn-review');
    await page.waitForFunction(() => window.tarvik.state.review && window.tarvik.state.review.done >= 3);
    await page.click('#btn-review-cancel');
    await page.waitForFunction(() => window.tarvik.state.review === null && !window.tarvik.engine.busy);
    const searches = await page.evaluate(() => window.tarvik.engine.log.filter((l) => l.startsWith('> go nodes')).length);
    assert.ok(searches < 34, `stopped after ${searches} of 34 positions`);
    assert.ok(await page.isHidden('#review'));
    assert.ok(await page.isEnabled('#btn-review'));
    await page.context().close();
  });

  test('1.e4 e5 2.Nf3 Nc6 3.Bb5 is C60, in the header, the PGN and the list of games', async () => {
    const page = await openPage(browser, server.url);
    await newGame(page, { colour: 'w', book: 'none', strength: 'Elo1000' });
    await importText(page, '1. e4 e5 2. Nf3 Nc6 *');
    await waitIdle(page);
    await page.waitForFunction(() => document.getElementById('opening').textContent !== '');
    assert.equal(await page.textContent('#opening'), 'C44 Open Game');
    await importText(page, '1. e4 e5 2. Nf3 Nc6 3. Bb5 *');
    await waitIdle(page);
    assert.equal(await page.textContent('#opening'), 'C60 Spanish (Ruy Lopez)');
    await page.click('#btn-export');
    const pgn = await page.inputValue('#export-text');
    assert.match(pgn, /\[ECO "C60"\]/);
    assert.match(pgn, /\[Opening "Spanish \(Ruy Lopez\)"\]/);
    await page.click('#dlg-export button[value="close"]');
    await page.click('#btn-resign');
    await page.click('#btn-resign-yes');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    await page.click('#btn-games');
    assert.equal(await page.textContent('#games-body tr td:nth-child(4)'), 'C60 Spanish (Ruy Lopez)');
    await page.context().close();
  });
});
