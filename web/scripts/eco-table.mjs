// Writes src/eco.tsv, the page's table of opening names, from Scid's ECO
// classification (the file the main book is built from; Debian's
// scid-data package installs it as /usr/share/scid/data/scid.eco):
//
//   node scripts/eco-table.mjs [SCID_ECO] [OUTPUT]
//
// Each entry of the classification ("C60a "Spanish (Ruy Lopez)" 1.e4 e5
// 2.Nf3 Nc6 3.Bb5 *", over one or more lines) becomes one line
//
//   SHARED<TAB>MOVES<TAB>ECO<TAB>NAME
//
// with the lines sorted by their moves in SAN; SHARED is how many moves
// the line has in common with the line before, MOVES the rest of its moves
// (space-separated), ECO the three-character code (Scid's extensions
// "a".."z" and "1".."4" dropped) and NAME the name without the moves Scid
// adds to tell its sub-lines apart ("Indian: London, 3...c5 4.c3" is
// "Indian: London": the board shows the moves). A line with the code and
// name of its longest listed beginning says nothing new and is left out,
// since the page shows the deepest listed beginning of a game. Every move
// is checked with chess.js; an entry with a move it refuses is reported
// and left out.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const input = process.argv[2] || '/usr/share/scid/data/scid.eco';
const output = process.argv[3] || join(web, 'src', 'eco.tsv');

export function readScidEco(text) {
  const entries = [];
  const body = text
    .split('\n')
    .filter((l) => !l.trimStart().startsWith('#'))
    .join('\n');
  for (const m of body.matchAll(/([A-E]\d\d[a-z]?\d?)\s+"([^"]*)"\s+([^*]*)\*/g)) {
    const moves = m[3].replace(/\d+\.(\.\.)?/g, ' ').trim().split(/\s+/).filter(Boolean);
    entries.push({ code: m[1].slice(0, 3), name: m[2], moves });
  }
  return entries;
}

// "Indian: London, 3...c5 4.c3" -> "Indian: London"; "Neo-Benoni: 3.c3 b6"
// -> "Neo-Benoni".
export function withoutMoves(name) {
  return name.replace(/[:,]?\s*\d+\.(\.\.)?\s*\S.*$/, '').trim() || name;
}

export function buildTable(entries) {
  const seen = new Map();
  let refused = 0;
  for (const e of entries) {
    if (e.moves.length === 0) continue;
    const chess = new Chess();
    let sans;
    try {
      sans = e.moves.map((san) => chess.move(san).san);
    } catch (err) {
      refused++;
      console.error(`eco-table: ${e.code} "${e.name}": ${err.message}`);
      continue;
    }
    const key = sans.join(' ');
    if (!seen.has(key)) seen.set(key, { code: e.code, name: withoutMoves(e.name), sans });
  }
  const sorted = [...seen.values()].sort((a, b) => (a.sans.join(' ') < b.sans.join(' ') ? -1 : 1));
  const kept = new Map();
  const rows = sorted.filter((r) => {
    for (let n = r.sans.length - 1; n > 0; n--) {
      const parent = kept.get(r.sans.slice(0, n).join(' '));
      if (parent) {
        if (parent.code === r.code && parent.name === r.name) return false;
        break;
      }
    }
    kept.set(r.sans.join(' '), r);
    return true;
  });
  let previous = [];
  const lines = rows.map((r) => {
    let shared = 0;
    while (shared < previous.length && shared < r.sans.length && previous[shared] === r.sans[shared]) shared++;
    previous = r.sans;
    return `${shared}\t${r.sans.slice(shared).join(' ')}\t${r.code}\t${r.name}`;
  });
  return { text: lines.join('\n') + '\n', count: rows.length, refused };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { text, count, refused } = buildTable(readScidEco(readFileSync(input, 'latin1')));
  writeFileSync(output, text);
  console.log(`eco-table: ${count} lines into ${output} (${refused} entries refused)`);
}
