// Game review: the engine's score of every position of a game turned into
// expected scores, and the moves that lost much marked.

// The review's search of each position.
export const REVIEW_NODES = 150000;

// Marks by the drop in the mover's expected score (0..1) that a move
// caused, largest first.
export const MARKS = [
  { drop: 0.2, kind: 'blunder', symbol: '??' },
  { drop: 0.1, kind: 'mistake', symbol: '?' },
  { drop: 0.05, kind: 'inaccuracy', symbol: '?!' },
];

// White's expected score from a score seen by the side to move: a logistic
// curve of the centipawns (0.5 at 0, about 0.76 at +3 pawns), 1 or 0 for a
// mate.
export function whiteExpected(score, sideToMove) {
  let e;
  if (score.mate !== undefined) e = score.mate > 0 ? 1 : 0;
  else e = 1 / (1 + Math.exp(-0.00368208 * score.cp));
  return sideToMove === 'w' ? e : 1 - e;
}

// evals[i]: {expected (White's), best (the engine's move in coordinates)}
// for the position after i plies; moves[i]: {san, lan, color} of ply i+1.
// Returns a mark for each move that lost at least the smallest drop:
// {ply, kind, symbol, drop, best}.
export function markMoves(evals, moves) {
  const marks = [];
  moves.forEach((move, i) => {
    const before = evals[i];
    const after = evals[i + 1];
    if (!before || !after) return;
    const mover = (e) => (move.color === 'w' ? e : 1 - e);
    const drop = mover(before.expected) - mover(after.expected);
    const mark = MARKS.find((m) => drop >= m.drop);
    if (!mark || before.best === move.lan) return;
    marks.push({ ply: i + 1, kind: mark.kind, symbol: mark.symbol, drop, best: before.best });
  });
  return marks;
}
