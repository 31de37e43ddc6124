// PGN: the writer and the splitting of files under Node.js; in headless
// chromium imported tags and comments kept, a file of several games, the
// Termination tag, [%clk] comments and Copy.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Chess } from 'chess.js';
import { clkComment, splitGames, terminationOf, writePgn } from '../src/pgn.js';
import { ARTIFACTS, clickMove, importText, launchBrowser, moveList, newGame, openPage, startServer, waitIdle } from './helpers.mjs';

const TWO_GAMES = `[Event "Club"]
[White "Anna"]
[Black "Ben"]
[Result "1-0"]

1. e4 {the king's pawn} e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0

[Event "Club"]
[White "Carla"]
[Black "Dan"]
[Result "*"]
[Annotator "Dan"]

{A quiet start} 1. d4 d5 2. c4 {the gambit} e6 *
`;

describe('PGN writing', () => {
  test('tags, numbers after comments, clocks, wrapping; what chess.js reads back', () => {
    const text = writePgn({
      headers: { Event: 'E', White: 'W', Black: 'B', ECO: 'C60' },
      sans: ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5'],
      comments: { 0: 'start', 2: 'open game' },
      clocks: [179000, 178500, 170000, null, 160999],
      result: '*',
    });
    assert.match(text, /^\[Event "E"\]\n\[Site "\?"\]\n\[Date "\?"\]\n\[Round "\?"\]\n\[White "W"\]\n\[Black "B"\]\n\[Result "\*"\]\n\[ECO "C60"\]\n\n/);
    assert.match(text.replace(/\n(?!\n|\[)/g, ' '), /\{start\} 1\. e4 \{\[%clk 0:02:59\]\} 1\.\.\. e5 \{\[%clk 0:02:58\] open game\} 2\. Nf3 \{\[%clk 0:02:50\]\} 2\.\.\. Nc6 3\. Bb5 \{\[%clk 0:02:40\]\} \*/s);
    assert.ok(text.split('\n').every((l) => l.length <= 79));
    const chess = new Chess();
    chess.loadPgn(text);
    assert.deepEqual(chess.history(), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5']);
    for (const [ms, clk] of [[0, '[%clk 0:00:00]'], [3599999, '[%clk 0:59:59]'], [3600000, '[%clk 1:00:00]']]) assert.equal(clkComment(ms), clk);
    for (const [result, termination] of [[null, 'unterminated'], [{ result: '*' }, 'unterminated'], [{ result: '1-0' }, 'normal'], [{ result: '0-1', termination: 'time forfeit' }, 'time forfeit']]) {
      assert.equal(terminationOf(result), termination);
    }
  });
  test('a file is split at the tags that follow move text', () => {
    const games = splitGames(TWO_GAMES);
    assert.equal(games.length, 2);
    assert.match(games[1], /^\[Event "Club"\]\n\[White "Carla"\]/);
    assert.equal(splitGames('1. e4 e5 *').length, 1);
  });
});

describe('PGN in the browser', () => {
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

  test('a file of two games asks which; its tags and comments come back on export', async () => {
    const page = await openPage(browser, server.url);
    const file = join(ARTIFACTS, 'two-games.pgn');
    writeFileSync(file, TWO_GAMES);
    await page.click('#btn-import');
    await page.setInputFiles('#import-file', file);
    await page.waitForSelector('#import-choice:not([hidden])');
    const options = await page.$$eval('#import-game option', (o) => o.map((x) => x.textContent));
    assert.deepEqual(options, ['1. Anna – Ben (Club, 1-0)', '2. Carla – Dan (Club)']);
    await page.selectOption('#import-game', '1');
    await page.click('#btn-import-ok');
    await waitIdle(page);
    assert.deepEqual((await moveList(page)).slice(0, 4), ['d4', 'd5', 'c4', 'e6']);
    await page.click('#btn-export');
    const pgn = await page.inputValue('#export-text');
    for (const tag of ['[White "Carla"]', '[Black "Dan"]', '[Annotator "Dan"]', '[Termination "unterminated"]']) assert.ok(pgn.includes(tag), `${tag} in\n${pgn}`);
    assert.match(pgn, /\{A quiet start\} 1\. d4 d5 2\. c4 \{the gambit\} 2\.\.\. e6/);
    await page.context().close();
  });

  test('a game with a clock: [%clk] after each move, Termination; Copy says it copied', async () => {
    const page = await openPage(browser, server.url);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await newGame(page, { colour: 'w', book: 'none', clock: '3+2' });
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length >= 2);
    await waitIdle(page);
    await page.click('#btn-resign');
    await page.click('#btn-resign-yes');
    await page.waitForFunction(() => window.tarvik.state.result !== null);
    await page.click('#btn-export');
    const pgn = await page.inputValue('#export-text');
    assert.match(pgn, /\[Termination "normal"\]/);
    assert.match(pgn, /\[TimeControl "180\+2"\]/);
    // White's first move took no time and earned the increment.
    assert.match(pgn, /1\. e4 \{\[%clk 0:03:02\]\} 1\.\.\. \S+ \{\[%clk 0:0[23]:\d\d\]\} 0-1/);
    await page.click('#btn-copy');
    await page.waitForFunction(() => document.getElementById('copy-state').textContent !== '');
    assert.equal(await page.textContent('#copy-state'), 'Copied to the clipboard.');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), pgn);
    await page.context().close();
  });
});
