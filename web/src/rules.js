// Game rules around chess.js: which positions the page accepts, how a game
// ends, the draw-offer rule, scores for display and the PGN of a game.
import { Chess, validateFen } from 'chess.js';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// Time controls offered for a new game: minutes and increment seconds.
export const TIME_CONTROLS = [
  { id: 'none', label: 'No clock (1 s a move)' },
  { id: '1+0', label: '1 min', base: 60e3, inc: 0 },
  { id: '3+0', label: '3 min', base: 180e3, inc: 0 },
  { id: '3+2', label: '3 min + 2 s', base: 180e3, inc: 2e3 },
  { id: '5+0', label: '5 min', base: 300e3, inc: 0 },
  { id: '5+3', label: '5 min + 3 s', base: 300e3, inc: 3e3 },
  { id: '10+0', label: '10 min', base: 600e3, inc: 0 },
  { id: '10+5', label: '10 min + 5 s', base: 600e3, inc: 5e3 },
  { id: '15+10', label: '15 min + 10 s', base: 900e3, inc: 10e3 },
  { id: '30+0', label: '30 min', base: 1800e3, inc: 0 },
];

// Without a clock the engine gets a fixed time for each move.
export const MOVE_TIME_WITHOUT_CLOCK = 1000;

export function timeControl(id) {
  return TIME_CONTROLS.find((tc) => tc.id === id) || TIME_CONTROLS[0];
}

// The PGN TimeControl tag: "300+3", or "-" without a clock.
export function pgnTimeControl(tc) {
  return tc.base === undefined ? '-' : `${tc.base / 1000}+${tc.inc / 1000}`;
}

const PIECE_VALUE = { p: 0, n: 3, b: 3, r: 5, q: 9, k: 0 };

function countPieces(chess) {
  const count = { w: { p: 0, n: 0, b: 0, r: 0, q: 0, k: 0 }, b: { p: 0, n: 0, b: 0, r: 0, q: 0, k: 0 } };
  for (const row of chess.board()) for (const sq of row) if (sq) count[sq.color][sq.type]++;
  return count;
}

// Castling rights without their king and rook at home are dropped, as the
// engine drops them, so that both sides of the page agree on the legal moves.
function normaliseCastling(fen) {
  const fields = fen.split(' ');
  if (fields.length < 3 || fields[2] === '-') return fen;
  const rows = fields[0].split('/');
  const at = (file, rank) => {
    let col = 0;
    for (const ch of rows[8 - rank] || '') {
      if (/\d/.test(ch)) col += Number(ch);
      else if (col++ === file) return ch;
      if (col > file) return null;
    }
    return null;
  };
  const keep = { K: [4, 1, 'K', 7, 'R'], Q: [4, 1, 'K', 0, 'R'], k: [4, 8, 'k', 7, 'r'], q: [4, 8, 'k', 0, 'r'] };
  let rights = '';
  for (const ch of fields[2]) {
    const need = keep[ch];
    if (need && at(need[0], need[1]) === need[2] && at(need[3], need[1]) === need[4]) rights += ch;
  }
  fields[2] = rights || '-';
  return fields.join(' ');
}

// Checks a FEN typed or pasted by the user. Returns {ok: true, fen} with the
// position written as chess.js writes it, or {ok: false, error}. Besides
// chess.js's own checks the position must be one a game can reach: the side
// that has just moved is not in check, and no side has more than eight pawns
// or more promoted pieces than missing pawns.
export function checkFen(text) {
  let fen = text.trim().replace(/\s+/g, ' ');
  const fields = fen.split(' ');
  if (fields.length === 4) fen += ' 0 1';
  else if (fields.length === 5) fen += ' 1';
  const valid = validateFen(fen);
  if (!valid.ok) return { ok: false, error: valid.error.replace(/^Invalid FEN: /, '') };
  fen = normaliseCastling(fen);
  let chess;
  try {
    chess = new Chess(fen);
  } catch (e) {
    return { ok: false, error: String(e.message || e) };
  }
  const count = countPieces(chess);
  for (const colour of ['w', 'b']) {
    const n = count[colour];
    const name = colour === 'w' ? 'White' : 'Black';
    if (n.p > 8) return { ok: false, error: `${name} has more than eight pawns` };
    const promoted =
      Math.max(0, n.q - 1) + Math.max(0, n.r - 2) + Math.max(0, n.b - 2) + Math.max(0, n.n - 2);
    if (promoted > 8 - n.p) return { ok: false, error: `${name} has more pieces than pawns could have promoted to` };
  }
  const mover = chess.turn();
  const other = mover === 'w' ? 'b' : 'w';
  const [otherKing] = chess.findPiece({ type: 'k', color: other });
  if (chess.isAttacked(otherKing, mover)) {
    return { ok: false, error: 'the side that is not to move is in check' };
  }
  return { ok: true, fen: chess.fen() };
}

// The comments chess.js read with a game, by ply (0: before the first
// move). chess.js keeps them by position.
function commentsByPly(loaded, startFen, moves) {
  const byFen = new Map(loaded.getComments().map((c) => [c.fen, c.comment]));
  const out = {};
  const replay = new Chess(startFen);
  if (byFen.has(replay.fen())) out[0] = byFen.get(replay.fen());
  moves.forEach((san, i) => {
    replay.move(san);
    const text = byFen.get(replay.fen());
    if (text) out[i + 1] = text;
  });
  return out;
}

// Reads a PGN game. Returns {ok: true, chess, startFen} or {ok: false,
// error}. A game that starts from a FEN must pass checkFen too, and its
// moves are replayed from the checked position.
export function readPgn(text) {
  const source = text.trim();
  const loaded = new Chess();
  try {
    loaded.loadPgn(source);
  } catch (e) {
    return { ok: false, error: String(e.message || e) };
  }
  const headers = loaded.getHeaders();
  const moves = loaded.history();
  if (moves.length === 0 && !headers.FEN && !/^(\[|1\.|\*)/.test(source)) {
    return { ok: false, error: 'neither a FEN nor a PGN game' };
  }
  let startFen = START_FEN;
  if (headers.FEN) {
    const start = checkFen(headers.FEN);
    if (!start.ok) return { ok: false, error: 'the starting position: ' + start.error };
    startFen = start.fen;
  }
  const chess = new Chess(startFen);
  for (const san of moves) {
    try {
      chess.move(san);
    } catch (e) {
      return { ok: false, error: `the move ${san} is not legal` };
    }
  }
  for (const [key, value] of Object.entries(headers)) if (value !== null) chess.setHeader(key, value);
  return { ok: true, chess, startFen, comments: commentsByPly(loaded, startFen, moves) };
}

// How the game stands by the rules: null while it goes on, else
// {result: "1-0" | "0-1" | "1/2-1/2", reason}.
export function gameEnd(chess) {
  if (chess.isCheckmate()) {
    const winner = chess.turn() === 'w' ? 'Black' : 'White';
    return { result: winner === 'White' ? '1-0' : '0-1', reason: `Checkmate: ${winner} wins` };
  }
  if (chess.isStalemate()) return { result: '1/2-1/2', reason: 'Draw by stalemate' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'Draw by insufficient material' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'Draw by threefold repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'Draw by the fifty-move rule' };
  return null;
}

// Whether the side has material to mate with at all (for a fallen flag:
// a side that cannot mate does not win on time).
export function canMate(chess, colour) {
  const n = countPieces(chess)[colour];
  if (n.p + n.r + n.q > 0) return true;
  return n.b + n.n >= 2;
}

// An endgame for the draw offer: each side has at most a rook and a minor
// piece's worth of pieces (8 points, pawns not counted).
export function isEndgame(chess) {
  const count = countPieces(chess);
  for (const colour of ['w', 'b']) {
    let material = 0;
    for (const type of Object.keys(PIECE_VALUE)) material += PIECE_VALUE[type] * count[colour][type];
    if (material > 8) return false;
  }
  return true;
}

// The engine's answer to a draw offer, from its last score (from its own
// point of view): it accepts a balanced endgame (within 0.30 pawns) and any
// position it thinks it is losing by two pawns or more (or being mated);
// otherwise it plays on.
export function acceptsDraw(chess, engineScore) {
  if (!engineScore) return false;
  if (engineScore.mate !== undefined) return engineScore.mate < 0;
  if (engineScore.cp <= -200) return true;
  return Math.abs(engineScore.cp) <= 30 && isEndgame(chess);
}

// A score from the side to move's view turned to White's view.
export function whiteScore(score, sideToMove) {
  if (!score) return null;
  const sign = sideToMove === 'w' ? 1 : -1;
  return score.mate !== undefined ? { mate: sign * score.mate } : { cp: sign * score.cp };
}

// "+0.35", "-1.20", "#3", "#-2" (White's view).
export function formatScore(score) {
  if (!score) return '';
  if (score.mate !== undefined) return '#' + score.mate;
  const pawns = (score.cp / 100).toFixed(2);
  return score.cp > 0 ? '+' + pawns : pawns;
}

// The evaluation bar's White share, 0..1: 0.5 is level; it saturates near
// +-6 pawns and at mates.
export function barShare(score) {
  if (!score) return 0.5;
  if (score.mate !== undefined) return score.mate > 0 ? 1 : 0;
  return 1 / (1 + Math.exp(-score.cp / 250));
}

// A principal variation in engine moves, written in SAN from the position;
// stops at the first move the rules do not accept.
export function pvToSan(fen, pv) {
  const chess = new Chess(fen);
  const out = [];
  for (const uci of pv) {
    const move = moveFromUci(chess, uci);
    if (!move) break;
    out.push(move.san);
  }
  return out;
}

// Plays an engine move ("e2e4", "e7e8q") on the game; the move played, or
// null when the move is not legal there.
export function moveFromUci(chess, uci) {
  if (!/^[a-h][1-8][a-h][1-8][nbrq]?$/.test(uci || '')) return null;
  try {
    return chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  } catch (e) {
    return null;
  }
}

// The "position" command for the game: its starting FEN and every move.
export function positionCommand(startFen, chess) {
  const moves = chess.history({ verbose: true }).map((m) => m.lan);
  const base = startFen === START_FEN ? 'position startpos' : `position fen ${startFen}`;
  return moves.length ? `${base} moves ${moves.join(' ')}` : base;
}
