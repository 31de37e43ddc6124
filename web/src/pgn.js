// PGN writing and the splitting of a file into its games.
//
// A game record (as the page keeps it) becomes PGN text: the seven standard
// tags first, then the others; the moves with their comments, "[%clk]"
// clock comments when a clock ran, and the result.

const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];

// The standard Termination values: "normal" for a game ended by the rules,
// resignation or agreement, "time forfeit" for a fallen flag,
// "unterminated" for a game not finished.
export function terminationOf(result) {
  if (!result || result.result === '*') return 'unterminated';
  return result.termination || 'normal';
}

// "[%clk 0:04:58]" for 298 400 ms (whole seconds, rounded down).
export function clkComment(ms) {
  const t = Math.max(0, Math.floor(ms / 1000));
  const h = Math.floor(t / 3600);
  const m = String(Math.floor((t % 3600) / 60)).padStart(2, '0');
  const s = String(t % 60).padStart(2, '0');
  return `[%clk ${h}:${m}:${s}]`;
}

function quote(value) {
  return String(value).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
}

// Wraps the move text at 79 columns, as export format PGN asks.
function wrap(tokens) {
  const lines = [];
  let line = '';
  for (const token of tokens) {
    if (line && line.length + 1 + token.length > 79) {
      lines.push(line);
      line = token;
    } else {
      line = line ? `${line} ${token}` : token;
    }
  }
  if (line) lines.push(line);
  return lines.join('\n');
}

// headers: {tag: value} (the roster tags are written first, in order);
// sans: the moves; firstColour/firstNumber: the side and move number of the
// first move; comments: {ply: text} (ply 0 is before the first move);
// clocks: the mover's clock in ms after each ply, or null.
export function writePgn({ headers, sans, firstColour = 'w', firstNumber = 1, comments = {}, clocks = null, result = '*' }) {
  const tags = [];
  for (const key of ROSTER) tags.push(`[${key} "${quote(headers[key] ?? (key === 'Result' ? result : '?'))}"]`);
  for (const [key, value] of Object.entries(headers)) {
    if (!ROSTER.includes(key) && value !== undefined && value !== null && value !== '') tags.push(`[${key} "${quote(value)}"]`);
  }
  const tokens = [];
  const comment = (text) => {
    if (text) tokens.push(`{${String(text).replace(/[{}]/g, '')}}`);
  };
  comment(comments[0]);
  let colour = firstColour;
  let number = firstNumber;
  sans.forEach((san, i) => {
    if (colour === 'w') tokens.push(`${number}.`);
    else if (i === 0 || comments[i] || (clocks && clocks[i - 1] != null)) tokens.push(`${number}...`);
    tokens.push(san);
    const parts = [];
    if (clocks && clocks[i] != null) parts.push(clkComment(clocks[i]));
    if (comments[i + 1]) parts.push(comments[i + 1]);
    comment(parts.join(' '));
    if (colour === 'b') number++;
    colour = colour === 'w' ? 'b' : 'w';
  });
  tokens.push(result);
  return `${tags.join('\n')}\n\n${wrap(tokens)}\n`;
}

// Splits a PGN file into its games' texts: a game starts at a tag line
// that follows move text (or at the first tag line).
export function splitGames(text) {
  const games = [];
  let current = [];
  let inMoves = false;
  for (const line of text.replace(/\r\n?/g, '\n').split('\n')) {
    const trimmed = line.trim();
    if (trimmed.startsWith('[') && inMoves) {
      games.push(current.join('\n'));
      current = [];
      inMoves = false;
    }
    if (trimmed && !trimmed.startsWith('[') && !trimmed.startsWith('%')) inMoves = true;
    current.push(line);
  }
  if (current.join('').trim()) games.push(current.join('\n'));
  return games.map((g) => g.trim()).filter(Boolean);
}

// The tags of one game's text, for choosing among several.
export function tagsOf(text) {
  const tags = {};
  for (const m of text.matchAll(/^\s*\[(\w+)\s+"((?:[^"\\]|\\.)*)"\s*\]/gm)) tags[m[1]] = m[2].replace(/\\(.)/g, '$1');
  return tags;
}
