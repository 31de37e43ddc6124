// The page's rules module: which positions reach the engine, how games end,
// the draw-offer rule, scores and the commands built from a game.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Chess } from 'chess.js';
import * as R from '../src/rules.js';

describe('checkFen', () => {
  const cases = [
    // [text, ok, error or normalised FEN]
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -', true, R.START_FEN],
    ['  8/8/8/8/8/8/8/K6k   w - - 3 40 ', true, '8/8/8/8/8/8/8/K6k w - - 3 40'],
    ['r3k2r/8/8/8/8/8/8/4K3 w KQkq - 0 1', true, 'r3k2r/8/8/8/8/8/8/4K3 w kq - 0 1'],
    ['k6R/8/8/8/8/8/8/K7 w - - 0 1', false, /not to move is in check/],
    ['k6R/8/8/8/8/8/8/K7 b - - 0 1', true, 'k6R/8/8/8/8/8/8/K7 b - - 0 1'],
    ['8/8/8/8/8/8/8/K7 w - - 0 1', false, /missing black king/],
    ['kK6/8/8/8/8/8/8/K7 w - - 0 1', false, /too many white kings/],
    ['k7/8/8/8/8/8/8/K6P w - - 0 1', false, /edge rows/],
    ['k7/PPPPPPPP/P7/8/8/8/8/K7 w - - 0 1', false, /more than eight pawns/],
    ['k7/QQQ5/8/8/8/8/PPPPPPPP/K7 w - - 0 1', false, /promoted/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', false, /side-to-move/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', false, /8 '\/'-delimited rows/],
    ['hello world', false, /six space-delimited fields/],
  ];
  for (const [text, ok, expected] of cases) {
    test(text, () => {
      const r = R.checkFen(text);
      assert.equal(r.ok, ok, r.error);
      if (ok) assert.equal(r.fen, expected);
      else assert.match(r.error, expected);
    });
  }
});

describe('readPgn', () => {
  test('a game is replayed with its headers', () => {
    const r = R.readPgn('[White "A"]\n[Black "B"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *');
    assert.ok(r.ok);
    assert.equal(r.startFen, R.START_FEN);
    assert.deepEqual(r.chess.history(), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6']);
    assert.equal(r.chess.getHeaders().White, 'A');
  });

  test('a game from a FEN starts from the checked position', () => {
    const r = R.readPgn('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 Kd7 *');
    assert.ok(r.ok);
    assert.equal(r.startFen, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    assert.deepEqual(r.chess.history(), ['e4', 'Kd7']);
  });

  for (const [text, error] of [
    ['1. e4 e5 2. Ke3', /Ke3/],
    ['hello', /./],
    ['[FEN "k6R/8/8/8/8/8/8/K7 w - - 0 1"]\n\n*', /starting position: .*in check/],
  ]) {
    test(`refuses ${JSON.stringify(text)}`, () => {
      const r = R.readPgn(text);
      assert.equal(r.ok, false);
      assert.match(r.error, error);
    });
  }
});

describe('gameEnd', () => {
  const play = (fen, moves) => {
    const chess = new Chess(fen);
    for (const m of moves) chess.move(m);
    return chess;
  };
  const cases = [
    ['fool\'s mate', play(R.START_FEN, ['f3', 'e5', 'g4', 'Qh4#']), '0-1', 'Checkmate: Black wins'],
    ['stalemate', play('k7/8/1Q6/8/8/8/8/7K w - - 0 1', ['Qc7']), '1/2-1/2', 'Draw by stalemate'],
    ['bare kings', play('k7/8/8/8/8/8/1r6/K7 w - - 0 1', ['Kxb2']), '1/2-1/2', 'Draw by insufficient material'],
    [
      'threefold repetition',
      play(R.START_FEN, ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8']),
      '1/2-1/2',
      'Draw by threefold repetition',
    ],
    ['fifty moves', play('k7/8/8/8/8/8/R7/K7 w - - 99 80', ['Rb2']), '1/2-1/2', 'Draw by the fifty-move rule'],
  ];
  for (const [name, chess, result, reason] of cases) {
    test(name, () => assert.deepEqual(R.gameEnd(chess), { result, reason }));
  }
  test('a game that goes on', () => assert.equal(R.gameEnd(new Chess()), null));
});

describe('the draw offer', () => {
  const rookEnding = new Chess('4k3/r7/8/8/8/8/R7/4K3 w - - 0 1');
  const opening = new Chess();
  const cases = [
    ['balanced endgame', rookEnding, { cp: 12 }, true],
    ['endgame, engine better', rookEnding, { cp: 80 }, false],
    ['balanced middlegame', opening, { cp: 0 }, false],
    ['engine losing', opening, { cp: -250 }, true],
    ['engine being mated', opening, { mate: -3 }, true],
    ['engine mating', rookEnding, { mate: 4 }, false],
    ['no score yet', rookEnding, null, false],
  ];
  for (const [name, chess, score, accepts] of cases) {
    test(name, () => assert.equal(R.acceptsDraw(chess, score), accepts));
  }
});

describe('scores and commands', () => {
  test('scores turn to White\'s view and read as pawns or mates', () => {
    assert.equal(R.formatScore(R.whiteScore({ cp: 35 }, 'w')), '+0.35');
    assert.equal(R.formatScore(R.whiteScore({ cp: 35 }, 'b')), '-0.35');
    assert.equal(R.formatScore(R.whiteScore({ mate: 2 }, 'b')), '#-2');
    assert.equal(R.barShare({ cp: 0 }), 0.5);
    assert.ok(R.barShare({ cp: 300 }) > 0.7 && R.barShare({ cp: -300 }) < 0.3);
    assert.equal(R.barShare({ mate: -1 }), 0);
  });

  test('the position command carries every move in engine notation', () => {
    const chess = new Chess();
    for (const m of ['e4', 'd5', 'exd5', 'c6', 'dxc6', 'Nf6', 'cxb7', 'Nbd7', 'bxa8=Q', 'e5', 'Nf3', 'Bd6', 'Be2', 'O-O']) {
      chess.move(m);
    }
    assert.equal(
      R.positionCommand(R.START_FEN, chess),
      'position startpos moves e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7 b7a8q e7e5 g1f3 f8d6 f1e2 e8g8',
    );
    const fen = '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1';
    assert.equal(R.positionCommand(fen, new Chess(fen)), `position fen ${fen}`);
  });

  test('an engine line is written in SAN up to its first illegal move', () => {
    assert.deepEqual(R.pvToSan(R.START_FEN, ['e2e4', 'e7e5', 'g1f3', 'a1a5', 'b8c6']), ['e4', 'e5', 'Nf3']);
    const chess = new Chess();
    assert.equal(R.moveFromUci(chess, 'e2e5'), null);
    assert.equal(R.moveFromUci(chess, 'garbage'), null);
    assert.equal(R.moveFromUci(chess, 'e2e4').san, 'e4');
  });
});
