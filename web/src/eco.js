// Opening names: the table built from Scid's ECO classification
// (scripts/eco-table.mjs writes it to eco.tsv, which the page fetches once
// the engine is ready). The table's lines are replayed once into a map of
// positions, so that a game reaching a listed position by another order of
// moves gets its name too; a game's opening is that of the last listed
// position it passed through.
import { Chess } from 'chess.js';

// A position without its move counters.
export const positionKey = (fen) => fen.split(' ').slice(0, 4).join(' ');

// Reads the table's text into a map from positions to {code, name}.
export function parseEco(text) {
  const table = new Map();
  const fens = [new Chess().fen()]; // the position after each move of the line before
  for (const line of text.split('\n')) {
    if (!line) continue;
    const [shared, moves, code, name] = line.split('\t');
    const depth = Number(shared);
    fens.length = depth + 1;
    const chess = new Chess(fens[depth]);
    for (const san of moves ? moves.split(' ') : []) {
      chess.move(san);
      fens.push(chess.fen());
    }
    const key = positionKey(chess.fen());
    if (!table.has(key)) table.set(key, { code, name });
  }
  return table;
}

// The opening of a game, given the FEN after each of its moves, or null.
export function openingOf(table, fens) {
  if (!table) return null;
  for (let n = fens.length - 1; n >= 0; n--) {
    const entry = table.get(positionKey(fens[n]));
    if (entry) return entry;
  }
  return null;
}
