// The page: a game against the engine, the move list to step through,
// analysis, game review, PGN export and import, and the games kept in the
// browser.
//
// chess.js keeps the rules (legal moves, SAN, game end); chessground draws
// the board and takes the moves; the engine runs in a Web Worker and gets
// every position as "position ... moves ..." built from chess.js's game, so
// it never sees a position the rules did not accept.
import { Chessground } from '@lichess-org/chessground';
import { Chess } from 'chess.js';
import { Engine } from './engine.js';
import * as R from './rules.js';
import * as S from './storage.js';
import { splitGames, tagsOf, terminationOf, writePgn } from './pgn.js';
import { openingOf, parseEco } from './eco.js';
import * as RV from './review.js';
import * as sound from './sound.js';

const $ = (id) => document.getElementById(id);
const COLOUR_NAME = { w: 'white', b: 'black' };
const SIDE_NAME = { w: 'White', b: 'Black' };
const other = (colour) => (colour === 'w' ? 'b' : 'w');

const state = {
  chess: new Chess(), // the game's main line
  sans: [], // its moves in SAN
  startFen: R.START_FEN,
  player: 'w',
  settings: { strength: 'GM', style: 'Tarvik', book: 'tournament', clock: 'none', colour: 'w' },
  result: null, // {result, reason, termination} once the game is over
  clock: null, // {w, b, inc, running, since} in ms, without a clock null
  clocks: [], // the mover's clock (ms) after each ply, when a clock runs
  engineScore: null, // the engine's last score in the game, from its own view
  thinking: false,
  token: 0, // bumped whenever a pending engine reply must be dropped
  id: null, // the game's key in the browser's storage
  created: 0,
  headers: {}, // the tags of an imported game
  comments: {}, // {ply: text}, from an imported game
  assisted: false, // analysis ran during the game
  imported: false,
  cursor: null, // the main-line ply shown; null: the game's current position
  variation: null, // {ply, moves, at}: moves tried from main-line ply
  analysis: null, // {running, lines, fen, end} while the analysis panel is open
  review: null, // {running, done, total, evals, marks, key}
  note: '', // a passing message (a declined draw, an import)
  storageError: null,
  prefs: { muted: false, autoQueen: false },
  lowTimeWarned: false,
  orientation: 'white',
  engineReady: false,
  starting: false, // the token of a new game being set up in the engine
};

const engine = new Engine('engine/engine-worker.js');
let ground = null;
let ecoTable = null; // the opening names, once fetched

// The game's opening: from the table, else as it was kept.
function gameOpening() {
  if (!ecoTable) return state.savedEco || null;
  const key = `${state.startFen}|${state.sans.join(' ')}`;
  if (openingCache.key !== key) {
    const chess = new Chess(state.startFen);
    const fens = state.sans.map((san) => (chess.move(san), chess.fen()));
    openingCache = { key, opening: state.startFen === R.START_FEN ? openingOf(ecoTable, fens) : null };
  }
  return openingCache.opening;
}
let openingCache = { key: null, opening: null };

// "2...Qg5": the move of a ply with its number.
function moveLabel(ply) {
  const fields = state.startFen.split(' ');
  const offset = fields[1] === 'b' ? 1 : 0;
  const number = Number(fields[5] || 1) + Math.floor((ply - 1 + offset) / 2);
  const white = (ply - 1 + offset) % 2 === 0;
  return `${number}${white ? '.' : '...'}${state.sans[ply - 1]}`;
}

// ---- Positions shown ----

function syncMoves() {
  state.sans = state.chess.history();
}

function viewPly() {
  return state.cursor === null ? state.sans.length : state.cursor;
}

function atLiveEnd() {
  return !state.variation && state.cursor === null;
}

function setCursor(ply) {
  state.cursor = ply >= state.sans.length ? null : Math.max(0, ply);
}

// The position on the board: the game's, an earlier one of its main line,
// or one of the variation tried from there.
let shownCache = { key: null, chess: null };
function shown() {
  const v = state.variation;
  const ply = v ? v.ply : viewPly();
  if (!v && ply === state.sans.length) return state.chess;
  const key = `${state.startFen}|${state.sans.slice(0, ply).join(' ')}|${v ? v.moves.slice(0, v.at).join(' ') : ''}`;
  if (shownCache.key !== key) {
    const chess = new Chess(state.startFen);
    for (const san of state.sans.slice(0, ply)) chess.move(san);
    if (v) for (const san of v.moves.slice(0, v.at)) chess.move(san);
    shownCache = { key, chess };
  }
  return shownCache.chess;
}

// ---- Board ----

function destsOf(chess) {
  const dests = new Map();
  for (const m of chess.moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
    // Castling also by dropping the king on its rook.
    if (m.flags.includes('k') || m.flags.includes('q')) dests.get(m.from).push((m.flags.includes('k') ? 'h' : 'a') + m.from[1]);
  }
  return dests;
}

function gameRunning() {
  return !state.result && !state.starting;
}

// A move in the game: at its current position, on the player's turn.
function playerMayMove() {
  if (!state.engineReady || !atLiveEnd() || state.analysis || reviewRunning()) return false;
  return gameRunning() && !state.thinking && state.chess.turn() === state.player;
}

// A move tried on the board: at an earlier position, in analysis or after
// the game.
function mayExplore() {
  if (!state.engineReady || state.starting || reviewRunning() || R.gameEnd(shown())) return false;
  return !atLiveEnd() || !!state.analysis || !!state.result;
}

function drawBoard() {
  const chess = shown();
  const last = chess.history({ verbose: true }).at(-1);
  const turn = COLOUR_NAME[chess.turn()];
  const movable = playerMayMove() || mayExplore();
  ground.set({
    fen: chess.fen(),
    orientation: state.orientation,
    turnColor: turn,
    check: chess.inCheck() ? turn : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: { color: movable ? turn : undefined, dests: movable ? destsOf(chess) : new Map() },
  });
  drawArrow();
}

function drawArrow() {
  const a = state.analysis;
  const best = a && a.lines[0] && a.fen === shown().fen() ? a.lines[0].pv[0] : null;
  ground.setAutoShapes(best ? [{ orig: best.slice(0, 2), dest: best.slice(2, 4), brush: 'paleBlue' }] : []);
}

function choosePromotion(colour) {
  const dialog = $('dlg-promotion');
  for (const button of dialog.querySelectorAll('.promotion-choices button')) {
    button.classList.toggle('black', colour === 'b');
  }
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue || null), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}

async function onBoardMove(orig, dest) {
  const inGame = playerMayMove();
  const before = shown();
  const chess = inGame ? state.chess : new Chess(before.fen());
  const piece = chess.get(orig);
  const target = chess.get(dest);
  // The king dropped on its own rook castles.
  if (piece && piece.type === 'k' && target && target.type === 'r' && target.color === piece.color) {
    dest = (dest[0] === 'h' ? 'g' : 'c') + dest[1];
  }
  let promotion;
  if (piece && piece.type === 'p' && (dest[1] === '8' || dest[1] === '1')) {
    promotion = state.prefs.autoQueen ? 'q' : await choosePromotion(piece.color);
    if (!promotion || before !== shown()) return render();
  }
  let move = null;
  try {
    move = chess.move({ from: orig, to: dest, promotion });
  } catch (e) {
    move = null;
  }
  if (!move) return render();
  state.note = '';
  if (inGame) {
    syncMoves();
    afterGameMove(move);
  } else {
    tryMove(move.san);
  }
}

// A move tried away from the game: the next main-line move steps forward,
// any other starts (or extends) the variation.
function tryMove(san) {
  sound.play(/#|\+/.test(san) ? 'check' : san.includes('x') ? 'capture' : 'move');
  const v = state.variation;
  if (!v) {
    const ply = viewPly();
    if (state.sans[ply] === san) setCursor(ply + 1);
    else state.variation = { ply, moves: [san], at: 1 };
  } else if (v.moves[v.at] === san) {
    v.at++;
  } else {
    v.moves = v.moves.slice(0, v.at);
    v.moves.push(san);
    v.at++;
  }
  positionChanged();
}

// ---- Move list navigation ----

function positionChanged() {
  if (state.analysis && state.analysis.running) analyse();
  else if (state.analysis) {
    state.analysis.lines = [];
    state.analysis.end = R.gameEnd(shown());
  }
  render();
}

function step(where) {
  const v = state.variation;
  if (v) {
    const to = { first: 0, prev: v.at - 1, next: v.at + 1, last: v.moves.length }[where];
    v.at = Math.max(0, Math.min(v.moves.length, to));
  } else {
    const ply = viewPly();
    setCursor({ first: 0, prev: Math.max(0, ply - 1), next: ply + 1, last: state.sans.length }[where]);
  }
  positionChanged();
}

function goToPly(ply) {
  state.variation = null;
  setCursor(ply);
  positionChanged();
}

function discardVariation() {
  if (!state.variation) return;
  const ply = state.variation.ply;
  state.variation = null;
  setCursor(ply);
  positionChanged();
}

// Back to the game's current position, with the analysis closed.
async function backToGame() {
  state.variation = null;
  state.cursor = null;
  if (state.analysis) return closeAnalysis();
  render();
}

// ---- Clock ----

function clockLeft(colour) {
  const c = state.clock;
  if (!c) return null;
  let left = c[colour];
  if (c.running === colour) left -= performance.now() - c.since;
  return left;
}

// The side that moved stops its clock and gets the increment; the other
// side's clock starts. No clock runs before White's first move.
function switchClock(moved) {
  const c = state.clock;
  if (!c) return;
  const now = performance.now();
  if (c.running === moved) c[moved] -= now - c.since;
  c[moved] += c.inc;
  c.running = state.result ? null : other(moved);
  c.since = now;
}

function pauseClock() {
  const c = state.clock;
  if (!c || !c.running) return;
  c[c.running] -= performance.now() - c.since;
  c.running = null;
}

function resumeClock() {
  const c = state.clock;
  if (!c || state.result || c.running || state.sans.length === 0 || state.analysis) return;
  c.running = state.chess.turn();
  c.since = performance.now();
}

// The player's clock below this sounds a warning once a game and shows red.
const LOW_TIME = 10000;

function formatClock(ms) {
  const t = Math.max(0, ms);
  const total = Math.floor(t / 1000);
  const m = Math.floor(total / 60);
  const s = total % 60;
  if (t < 10000) return `${m}:${String(s).padStart(2, '0')}.${Math.floor((t % 1000) / 100)}`;
  return `${m}:${String(s).padStart(2, '0')}`;
}

function checkFlag() {
  const c = state.clock;
  if (!c || !c.running || state.result) return;
  const colour = c.running;
  if (clockLeft(colour) > 0) return;
  c[colour] = 0;
  const winner = other(colour);
  if (R.canMate(state.chess, winner)) {
    finish({
      result: winner === 'w' ? '1-0' : '0-1',
      reason: `${SIDE_NAME[colour]} lost on time: ${SIDE_NAME[winner]} wins`,
      termination: 'time forfeit',
    });
  } else {
    finish({
      result: '1/2-1/2',
      reason: `${SIDE_NAME[colour]}'s flag fell, but ${SIDE_NAME[winner]} cannot mate: draw`,
      termination: 'time forfeit',
    });
  }
}

// ---- The engine's settings: the game's level, or full strength ----

let engineMode = 'game';

function fullStrength() {
  const values = (engine.options.Strength || {}).values || [];
  return values.includes('GM') ? 'GM' : values.at(-1) || 'GM';
}

// Analysis and review search at full strength in the default style, with
// the books off and the given number of lines; games at their own level.
async function useEngine(mode, lines = 1) {
  const key = mode === 'game' ? 'game' : `analysis ${lines}`;
  if (engineMode === key) return;
  engineMode = key;
  const s = state.settings;
  const style = (engine.options.Style || {}).default || 'Tarvik';
  await engine.command(
    ...(mode === 'game'
      ? ['setoption name MultiPV value 1', 'setoption name Analyse value false', `setoption name Strength value ${s.strength}`, `setoption name Style value ${s.style}`]
      : [`setoption name Strength value ${fullStrength()}`, `setoption name Style value ${style}`, 'setoption name Analyse value true', `setoption name MultiPV value ${lines}`]),
  );
}

// ---- Game ----

function engineName(settings = state.settings) {
  return `Tarvik (${settings.strength}, ${settings.style})`;
}

function goCommand() {
  const c = state.clock;
  if (!c) return `go movetime ${R.MOVE_TIME_WITHOUT_CLOCK}`;
  const w = Math.max(0, Math.round(clockLeft('w')));
  const b = Math.max(0, Math.round(clockLeft('b')));
  return `go wtime ${w} btime ${b} winc ${c.inc} binc ${c.inc}`;
}

function finish(end) {
  state.result = end;
  state.note = '';
  sound.play('end');
  pauseClock();
  if (state.thinking) {
    state.token++;
    state.thinking = false;
    engine.stop();
  }
  persist();
  if (state.sans.length > 0) setStorageError(S.storeGame(listEntry()));
  render();
}

function moveSound(move, chess) {
  sound.play(chess.inCheck() ? 'check' : move.captured ? 'capture' : 'move');
}

function afterGameMove(move) {
  switchClock(move.color);
  if (state.clock) state.clocks[state.sans.length - 1] = Math.max(0, state.clock[move.color]);
  state.clocks.length = state.sans.length;
  const end = R.gameEnd(state.chess);
  if (end) return finish(end);
  moveSound(move, state.chess);
  persist();
  render();
  if (state.chess.turn() !== state.player) engineMove();
}

async function engineMove() {
  const token = ++state.token;
  state.thinking = true;
  render();
  await useEngine('game');
  if (token !== state.token) return;
  let score = null;
  const reply = await engine.go(R.positionCommand(state.startFen, state.chess), goCommand(), (info) => {
    if (info.score) score = info.score;
  });
  if (token !== state.token) return;
  state.thinking = false;
  if (score) state.engineScore = score;
  const move = reply && R.moveFromUci(state.chess, reply.bestmove);
  if (!move) {
    finish({ result: '*', reason: `The engine answered "${reply && reply.bestmove}", which is no legal move here`, termination: 'unterminated' });
    return;
  }
  syncMoves();
  afterGameMove(move);
}

function newId() {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
}

// Starts a game: the engine gets the level, style and book, then a fresh
// game and its position; it moves first when the player has the other
// colour. `saved` is a kept game (a reload, or one reopened from the list).
async function startGame({ chess, startFen, player, settings, saved = null, imported = null }) {
  const token = ++state.token;
  state.thinking = false;
  state.analysis = null;
  state.variation = null;
  state.cursor = null;
  state.settings = settings;
  state.engineScore = null;
  state.chess = chess;
  syncMoves();
  state.startFen = startFen;
  state.player = player;
  state.id = saved ? saved.id : newId();
  state.created = saved ? saved.created : Date.now();
  state.result = saved ? saved.result : null;
  state.headers = saved ? saved.headers || {} : imported ? imported.headers : {};
  state.comments = saved ? saved.comments || {} : imported ? imported.comments : {};
  state.clocks = saved ? saved.clocks || [] : [];
  state.assisted = saved ? !!saved.assisted : false;
  state.imported = saved ? !!saved.imported : !!imported;
  state.orientation = saved && saved.orientation ? saved.orientation : COLOUR_NAME[player];
  state.savedEco = saved ? saved.eco || null : null;
  state.review = saved && saved.review ? { ...saved.review, running: false } : null;
  state.starting = token;
  state.lowTimeWarned = false;
  const tc = R.timeControl(settings.clock);
  state.clock = tc.base === undefined ? null : { w: tc.base, b: tc.base, inc: tc.inc, running: null, since: 0 };
  if (state.clock && saved && saved.clock) Object.assign(state.clock, { w: saved.clock.w, b: saved.clock.b });
  engineMode = 'game';
  render();
  await engine.command(
    'setoption name MultiPV value 1',
    'setoption name Analyse value false',
    `setoption name Strength value ${settings.strength}`,
    `setoption name Style value ${settings.style}`,
    `setoption name Book value ${settings.book}`,
    'ucinewgame',
    R.positionCommand(startFen, chess),
  );
  await engine.ready();
  if (state.starting === token) state.starting = false;
  if (token !== state.token) return;
  persist();
  if (state.result) return render();
  const end = R.gameEnd(chess);
  if (end) return finish(end);
  resumeClock();
  render();
  if (chess.turn() !== player) engineMove();
}

function playerHasMoved() {
  return state.chess.history({ verbose: true }).some((m) => m.color === state.player);
}

async function takeBack() {
  if (state.result || state.analysis || !playerHasMoved()) return;
  state.token++;
  state.thinking = false;
  await engine.stop();
  // Back to the position before the player's last move: the engine's
  // replies after it go too.
  for (let undone = state.chess.undo(); undone && undone.color !== state.player; undone = state.chess.undo());
  syncMoves();
  state.clocks.length = state.sans.length;
  state.variation = null;
  state.cursor = null;
  state.note = '';
  pauseClock();
  resumeClock();
  persist();
  render();
  if (state.chess.turn() !== state.player) engineMove();
}

function offerDraw() {
  if (state.result || state.analysis) return;
  if (R.acceptsDraw(state.chess, state.engineScore)) {
    finish({ result: '1/2-1/2', reason: 'Draw agreed: Tarvik accepts your offer' });
  } else {
    state.note = 'Tarvik declines the draw and plays on.';
    render();
  }
}

function confirmResign() {
  if (state.result || state.analysis) return;
  $('dlg-resign').returnValue = '';
  $('dlg-resign').showModal();
}

function resign() {
  if (state.result || state.analysis) return;
  const winner = other(state.player);
  finish({
    result: winner === 'w' ? '1-0' : '0-1',
    reason: `You resigned: ${SIDE_NAME[winner]} wins`,
  });
}

// ---- Analysis ----

// Opens the analysis of the position shown (or analyses it again after a
// stop). During a game the clock stops and the game counts as assisted.
async function openAnalysis() {
  if (reviewRunning()) return;
  if (state.analysis) {
    if (!state.analysis.running) analyse();
    return;
  }
  if (state.thinking) {
    state.token++;
    state.thinking = false;
    await engine.stop();
  }
  if (gameRunning()) {
    pauseClock();
    state.assisted = true;
    persist();
  }
  state.analysis = { running: false, lines: [], fen: null, end: null };
  analyse();
}

// Analyses the shown position until the user stops it: three lines.
async function analyse() {
  const a = state.analysis;
  const token = ++state.token;
  const chess = shown();
  a.lines = [];
  a.fen = chess.fen();
  a.end = R.gameEnd(chess);
  if (a.end) {
    a.running = false;
    await engine.stop();
    return render();
  }
  a.running = true;
  render();
  await useEngine('analysis', 3);
  if (token !== state.token) return;
  const legal = chess.moves().length;
  await engine.go(R.positionCommand(state.startFen, chess), 'go infinite', (info) => {
    if (token !== state.token || !info.score || !info.pv) return;
    const k = (info.multipv || 1) - 1;
    if (k < legal) a.lines[k] = info;
    scheduleAnalysisRender();
  });
  if (token === state.token) {
    a.running = false;
    render();
  }
}

let analysisPending = false;
function scheduleAnalysisRender() {
  if (analysisPending) return;
  analysisPending = true;
  requestAnimationFrame(() => {
    analysisPending = false;
    renderAnalysis();
    if (ground) drawArrow();
  });
}

async function stopAnalysis() {
  if (!state.analysis || !state.analysis.running) return;
  await engine.stop();
}

async function closeAnalysis() {
  if (!state.analysis) return;
  state.token++;
  state.analysis = null;
  await engine.stop();
  resumeGame();
}

// After analysis or review: the clock runs again, and the engine moves if
// it is its turn.
async function resumeGame() {
  resumeClock();
  render();
  if (gameRunning() && state.chess.turn() !== state.player) engineMove();
  else await useEngine('game');
}

// ---- Review ----

function reviewRunning() {
  return !!(state.review && state.review.running);
}

function reviewDone() {
  const r = state.review;
  return r && !r.running && r.key === state.sans.join(' ') ? r : null;
}

function mayReview() {
  return state.engineReady && !state.starting && state.sans.length > 0 && (!!state.result || state.imported) && !reviewRunning();
}

// Searches every position of the game at a fixed budget (full strength,
// one line), then marks the moves that lost much.
async function startReview() {
  if (!mayReview()) return;
  if (state.thinking) {
    state.token++;
    state.thinking = false;
  }
  const token = ++state.token;
  state.analysis = null;
  if (gameRunning()) {
    pauseClock();
    state.assisted = true;
  }
  const moves = state.chess.history({ verbose: true });
  const review = { running: true, done: 0, total: moves.length + 1, evals: [], marks: [], key: state.sans.join(' ') };
  state.review = review;
  render();
  await engine.stop();
  await useEngine('analysis', 1);
  const chess = new Chess(state.startFen);
  for (let i = 0; i <= moves.length; i++) {
    if (i > 0) chess.move(moves[i - 1].san);
    if (token !== state.token) return;
    const turn = chess.turn();
    const end = R.gameEnd(chess);
    if (end) {
      review.evals[i] = { expected: end.result === '1-0' ? 1 : end.result === '0-1' ? 0 : 0.5, best: null };
    } else {
      let score = null;
      const reply = await engine.go(R.positionCommand(state.startFen, chess), `go nodes ${RV.REVIEW_NODES}`, (info) => {
        if (info.score && (info.multipv || 1) === 1) score = info.score;
      });
      if (token !== state.token) return;
      review.evals[i] = { expected: score ? RV.whiteExpected(score, turn) : 0.5, best: reply && reply.bestmove, fen: chess.fen() };
    }
    review.done = i + 1;
    renderReview();
  }
  review.marks = RV.markMoves(review.evals, moves).map((m) => ({ ...m, bestSan: R.pvToSan(review.evals[m.ply - 1].fen, [m.best])[0] || m.best }));
  review.running = false;
  persist();
  if (state.result) setStorageError(S.storeGame(listEntry()));
  resumeGame();
}

async function cancelReview() {
  if (!reviewRunning()) return;
  state.token++;
  state.review = null;
  await engine.stop();
  resumeGame();
}

// ---- Keeping games ----

function clockSnapshot() {
  const c = state.clock;
  return c ? { w: clockLeft('w'), b: clockLeft('b'), running: c.running } : null;
}

function record() {
  return {
    v: 1,
    id: state.id,
    created: state.created,
    startFen: state.startFen,
    moves: state.sans,
    player: state.player,
    settings: state.settings,
    result: state.result,
    clock: clockSnapshot(),
    clocks: state.clocks,
    headers: state.headers,
    comments: state.comments,
    assisted: state.assisted,
    imported: state.imported,
    orientation: state.orientation,
    eco: gameOpening(),
    review: reviewDone() ? { key: state.review.key, evals: state.review.evals.map((e) => ({ expected: e.expected })), marks: state.review.marks } : null,
  };
}

function listEntry() {
  return { ...record(), clock: null };
}

function setStorageError(error) {
  if (error === state.storageError) return;
  state.storageError = error;
  renderStorage();
}

// Saves the game in progress (after every move, every second of a running
// clock and when the page goes away).
function persist() {
  if (!state.id || !state.engineReady) return;
  setStorageError(S.saveCurrent(record()));
}

function rememberSettings() {
  setStorageError(S.saveSettings({ ...state.settings, ...state.prefs }));
}

function renderPrefs() {
  $('btn-mute').textContent = state.prefs.muted ? 'Sound off' : 'Sound on';
  $('btn-mute').setAttribute('aria-pressed', String(state.prefs.muted));
  $('btn-mute').title = state.prefs.muted ? 'Sounds off: click to switch them on' : 'Sounds on: click to mute';
  $('opt-autoqueen').checked = state.prefs.autoQueen;
}

// A kept game back on the board: its moves replayed, its clocks as they
// were. Returns false when it cannot be replayed.
function reopen(saved) {
  if (!saved || typeof saved.startFen !== 'string' || !Array.isArray(saved.moves)) return false;
  let chess;
  try {
    chess = new Chess(saved.startFen);
    for (const san of saved.moves) chess.move(san);
  } catch (e) {
    return false;
  }
  startGame({ chess, startFen: saved.startFen, player: saved.player || 'w', settings: { ...state.settings, ...saved.settings }, saved });
  return true;
}

function openGames() {
  const games = S.loadGames().slice().reverse();
  const body = $('games-body');
  body.textContent = '';
  $('games-empty').hidden = games.length > 0;
  for (const g of games) {
    const row = document.createElement('tr');
    row.dataset.id = g.id;
    const date = new Date(g.created);
    const cells = [
      `${date.toLocaleDateString()} ${date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' })}`,
      `${g.settings.strength}${g.assisted ? ' (assisted)' : ''}`,
      g.result ? g.result.result : '*',
      g.eco ? `${g.eco.code} ${g.eco.name || ''}`.trim() : '',
      String(Math.ceil(g.moves.length / 2)),
    ];
    for (const text of cells) {
      const td = document.createElement('td');
      td.textContent = text;
      row.appendChild(td);
    }
    const actions = document.createElement('td');
    for (const [action, label] of [['open', 'Open'], ['pgn', 'PGN'], ['delete', 'Delete']]) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.action = action;
      button.textContent = label;
      actions.appendChild(button);
    }
    row.appendChild(actions);
    body.appendChild(row);
  }
  if (!$('dlg-games').open) $('dlg-games').showModal();
}

function onGamesClick(event) {
  const button = event.target.closest('button[data-action]');
  if (!button) return;
  const id = button.closest('tr').dataset.id;
  const game = S.loadGames().find((g) => g.id === id);
  if (!game) return;
  if (button.dataset.action === 'open') {
    $('dlg-games').close();
    state.note = '';
    reopen(game);
  } else if (button.dataset.action === 'pgn') {
    $('dlg-games').close();
    openExport(game);
  } else if (button.dataset.action === 'delete') {
    setStorageError(S.deleteGame(id));
    openGames();
  }
}

// ---- PGN ----

function pgnDate(ms) {
  const d = new Date(ms);
  return `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
}

function pgnOf(game) {
  const s = game.settings;
  const tc = R.timeControl(s.clock);
  const result = game.result ? game.result.result : '*';
  const headers = {
    Event: 'Casual game',
    Site: 'tarvik in the browser',
    Date: pgnDate(game.created),
    Round: '-',
    White: game.player === 'w' ? 'You' : engineName(s),
    Black: game.player === 'b' ? 'You' : engineName(s),
    TimeControl: R.pgnTimeControl(tc),
    Level: s.strength,
    Style: s.style,
    Book: s.book,
    ...(game.eco ? { ECO: game.eco.code, Opening: game.eco.name } : {}),
    ...(game.headers || {}),
    Result: result,
    Termination: terminationOf(game.result),
  };
  if (game.assisted) headers.Annotator = 'Assisted: engine analysis during the game';
  delete headers.SetUp;
  delete headers.FEN;
  if (game.startFen !== R.START_FEN) {
    headers.SetUp = '1';
    headers.FEN = game.startFen;
  }
  const fields = game.startFen.split(' ');
  return writePgn({
    headers,
    sans: game.moves,
    firstColour: fields[1],
    firstNumber: Number(fields[5] || 1),
    comments: game.comments || {},
    clocks: tc.base !== undefined ? game.clocks : null,
    result,
  });
}

function openExport(game = record()) {
  const text = pgnOf(game);
  $('export-text').value = text;
  $('copy-state').textContent = '';
  const link = $('export-download');
  if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  $('dlg-export').showModal();
}

function openImport() {
  $('import-error').textContent = '';
  offerGames();
  $('dlg-import').showModal();
}

// A pasted text or file with several games: a list to choose one from.
let importGames = [];
function offerGames() {
  const text = $('import-text').value;
  importGames = /^\s*[^\s[]*\/[^\s]*\//.test(text) ? [] : splitGames(text);
  const several = importGames.length > 1;
  $('import-choice').hidden = !several;
  if (!several) return;
  $('import-count').textContent = String(importGames.length);
  fillSelect(
    $('import-game'),
    importGames.map((g, i) => {
      const t = tagsOf(g);
      const who = t.White || t.Black ? `${t.White || '?'} – ${t.Black || '?'}` : 'game';
      const extra = [t.Event, t.Date, t.Result].filter((x) => x && x !== '*' && !/^\?+(\.\?+)*$/.test(x)).join(', ');
      return { value: String(i), label: `${i + 1}. ${who}${extra ? ` (${extra})` : ''}` };
    }),
    '0',
  );
}

// Reads the import text; a refused text leaves the current game as it is.
function importText(text) {
  let start;
  let imported = null;
  if (/^\s*[^\s[]*\/[^\s]*\//.test(text)) {
    const fen = R.checkFen(text);
    if (!fen.ok) return { ok: false, error: 'Not a playable FEN: ' + fen.error };
    start = { chess: new Chess(fen.fen), startFen: fen.fen };
  } else {
    const pgn = R.readPgn(text);
    if (!pgn.ok) return { ok: false, error: 'Not a readable PGN game: ' + pgn.error };
    start = { chess: pgn.chess, startFen: pgn.startFen };
    const headers = { ...pgn.chess.getHeaders() };
    for (const [k, v] of Object.entries(headers)) if (v === null || v === undefined) delete headers[k];
    imported = { headers, comments: pgn.comments || {} };
  }
  startGame({ ...start, player: start.chess.turn(), settings: { ...state.settings }, imported: imported || { headers: {}, comments: {} } });
  state.note = 'Game started from the imported position.';
  return { ok: true };
}

// ---- Rendering ----

function moveSpan(text, classes, data) {
  const span = document.createElement('span');
  span.className = classes;
  span.textContent = text;
  Object.assign(span.dataset, data);
  return span;
}

function renderMoves() {
  const list = $('moves');
  list.textContent = '';
  const firstColour = state.startFen.split(' ')[1];
  let number = Number(state.startFen.split(' ')[5] || 1);
  let colour = firstColour;
  let row = null;
  const at = state.variation ? state.variation.ply : viewPly();
  const done = reviewDone();
  const marks = new Map(done ? done.marks.map((m) => [m.ply, m]) : []);
  state.sans.forEach((san, i) => {
    if (!row || colour === 'w') {
      row = document.createElement('li');
      row.value = number;
      if (i === 0 && colour === 'b') row.appendChild(moveSpan('…', 'move gap', {}));
      list.appendChild(row);
    }
    let classes = 'move';
    if (i === state.sans.length - 1) classes += ' last';
    if (i + 1 === at) classes += ' current';
    const span = moveSpan(san, classes, { ply: String(i + 1) });
    const mark = marks.get(i + 1);
    if (mark) {
      span.dataset.mark = mark.symbol;
      span.classList.add(`mark-${mark.kind}`);
      span.title = `${mark.kind}: ${mark.bestSan} was better`;
    }
    row.appendChild(span);
    if (colour === 'b') number++;
    colour = other(colour);
  });
  if (state.result) {
    const li = document.createElement('li');
    li.className = 'result';
    li.textContent = state.result.result;
    list.appendChild(li);
  }
  if (state.cursor === null && !state.variation) list.scrollTop = list.scrollHeight;
  renderVariation();
}

// "12...Nf6 13.e5": moves with their numbers, from a position.
function numbered(fen, sans) {
  const fields = fen.split(' ');
  let colour = fields[1];
  let number = Number(fields[5] || 1);
  return sans.map((san, i) => {
    const text = colour === 'w' ? `${number}.${san}` : i === 0 ? `${number}...${san}` : san;
    if (colour === 'b') number++;
    colour = other(colour);
    return text;
  });
}

function renderVariation() {
  const box = $('variation');
  const v = state.variation;
  box.hidden = !v;
  if (!v) return;
  const list = $('variation-moves');
  list.textContent = '';
  const root = new Chess(state.startFen);
  for (const san of state.sans.slice(0, v.ply)) root.move(san);
  numbered(root.fen(), v.moves).forEach((text, i) => {
    list.appendChild(moveSpan(text, i + 1 === v.at ? 'move current' : 'move', { index: String(i) }));
    list.appendChild(document.createTextNode(' '));
  });
}

function statusText() {
  if (!state.engineReady) return engine.failed ? `The engine could not start: ${engine.failed}` : 'Starting the engine…';
  const a = state.analysis;
  if (a) {
    if (a.end) return `Analysis: ${a.end.reason}`;
    return a.running ? 'Analysing… (move pieces of either side to try a line)' : 'Analysis stopped.';
  }
  if (!atLiveEnd()) {
    const where = state.variation ? 'a variation' : `move ${Math.ceil(viewPly() / 2)} of the game`;
    const end = R.gameEnd(shown());
    return `Looking at ${where}${end ? ` (${end.reason})` : ''}. Back to the game with End or “Back to game”.`;
  }
  if (state.result) return state.result.reason;
  if (state.thinking) return 'Tarvik is thinking…';
  const turn = state.chess.turn();
  const check = state.chess.inCheck() ? ' You are in check.' : '';
  return `Your move (${SIDE_NAME[turn]}).${check}`;
}

function renderClocks() {
  const top = state.orientation === 'white' ? 'b' : 'w';
  const sides = { 'clock-top': top, 'clock-bottom': other(top) };
  for (const [id, colour] of Object.entries(sides)) {
    const el = $(id);
    el.dataset.side = colour;
    el.querySelector('.clock-name').textContent =
      `${SIDE_NAME[colour]}: ${colour === state.player ? 'You' : engineName()}`;
    const left = clockLeft(colour);
    el.querySelector('.clock-time').textContent = left === null ? '' : formatClock(left);
    el.classList.toggle('running', !!state.clock && state.clock.running === colour);
    el.classList.toggle('low', left !== null && left < LOW_TIME);
    renderCaptured(el.querySelector('.captured'), colour);
  }
}

const GLYPH = { w: { p: '♙', n: '♘', b: '♗', r: '♖', q: '♕' }, b: { p: '♟', n: '♞', b: '♝', r: '♜', q: '♛' } };
const FULL_SET = { p: 8, n: 2, b: 2, r: 2, q: 1 };
const VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9 };

// The pieces a side has taken (from a full set: promoted pieces count as
// their pawns) and its material lead, in the position shown.
function captured(chess) {
  const count = { w: { p: 0, n: 0, b: 0, r: 0, q: 0 }, b: { p: 0, n: 0, b: 0, r: 0, q: 0 } };
  for (const row of chess.board()) for (const sq of row) if (sq && sq.type !== 'k') count[sq.color][sq.type]++;
  const taken = { w: [], b: [] };
  const material = { w: 0, b: 0 };
  for (const colour of ['w', 'b']) {
    let extra = 0;
    for (const type of ['q', 'r', 'b', 'n']) {
      extra += Math.max(0, count[colour][type] - FULL_SET[type]);
      material[colour] += VALUE[type] * count[colour][type];
    }
    material[colour] += count[colour].p;
    const missing = (type) => Math.max(0, FULL_SET[type] - count[colour][type] - (type === 'p' ? extra : 0));
    for (const type of ['q', 'r', 'b', 'n', 'p']) for (let i = 0; i < missing(type); i++) taken[other(colour)].push(GLYPH[colour][type]);
  }
  return { taken, lead: material.w - material.b };
}

function renderCaptured(el, colour) {
  const { taken, lead } = captured(shown());
  const ahead = colour === 'w' ? lead : -lead;
  el.textContent = taken[colour].join('') + (ahead > 0 ? ` +${ahead}` : '');
}

function formatNps(nps) {
  if (!nps) return '';
  return nps >= 1e6 ? `${(nps / 1e6).toFixed(2)} M nodes/s` : `${Math.round(nps / 1e3)} k nodes/s`;
}

// The bar's share of a finished position: all White's, all Black's or half.
function endShare(end) {
  return end.result === '1-0' ? 1 : end.result === '0-1' ? 0 : 0.5;
}

function renderAnalysis() {
  const panel = $('analysis');
  const bar = $('eval-bar');
  const a = state.analysis;
  panel.hidden = !a;
  bar.hidden = !a;
  $('btn-analysis-stop').disabled = !a || !a.running;
  $('btn-analysis-again').disabled = !a || a.running || !!a.end;
  if (!a) return;
  const chess = shown();
  const turn = chess.turn();
  const best = a.lines[0];
  const score = best ? R.whiteScore(best.score, turn) : null;
  $('analysis-score').textContent = a.end ? a.end.result.replace('1/2-1/2', '½-½') : score ? R.formatScore(score) : '…';
  $('analysis-depth').textContent = best ? `depth ${best.depth} · ${formatNps(best.nps)}` : '';
  const lines = $('analysis-lines');
  lines.textContent = '';
  if (a.fen === chess.fen()) {
    for (const info of a.lines) {
      if (!info) continue;
      const li = document.createElement('li');
      const s = document.createElement('span');
      s.className = 'line-score';
      s.textContent = R.formatScore(R.whiteScore(info.score, turn));
      li.appendChild(s);
      li.appendChild(document.createTextNode(' ' + numbered(a.fen, R.pvToSan(a.fen, info.pv)).join(' ')));
      li.title = `depth ${info.depth}`;
      lines.appendChild(li);
    }
  }
  $('eval-fill').style.height = `${Math.round((a.end ? endShare(a.end) : R.barShare(score)) * 100)}%`;
}

function renderReview() {
  const r = state.review;
  const done = reviewDone();
  $('review').hidden = !r || (!r.running && !done);
  $('btn-review').disabled = !mayReview();
  if (!r) return;
  $('review-progress-row').hidden = !r.running;
  $('review-progress').max = r.total;
  $('review-progress').value = r.done;
  $('review-count').textContent = `${r.done} of ${r.total} positions`;
  const graph = $('review-graph');
  graph.hidden = !done;
  const list = $('review-marks');
  list.textContent = '';
  if (!done) return;
  const n = Math.max(1, done.evals.length - 1);
  const x = (i) => ((i * 300) / n).toFixed(1);
  const y = (e) => (100 - e * 100).toFixed(1);
  const points = done.evals.map((e, i) => `${x(i)},${y(e.expected)}`).join(' ');
  const marked = new Map(done.marks.map((m) => [m.ply, m]));
  const dots = done.evals
    .map((e, i) => `<circle data-ply="${i}" cx="${x(i)}" cy="${y(e.expected)}" r="${marked.has(i) ? 4 : 2.5}" class="${marked.has(i) ? `mark-${marked.get(i).kind}` : ''}${i === viewPly() ? ' current' : ''}"><title>${i === 0 ? 'start' : `after ${moveLabel(i)}`}</title></circle>`)
    .join('');
  graph.innerHTML = `<line x1="0" y1="50" x2="300" y2="50" class="mid"/><polyline points="0,100 ${points} 300,100" class="area"/><polyline points="${points}" class="line"/>${dots}`;
  for (const m of done.marks) {
    const li = document.createElement('li');
    li.dataset.ply = String(m.ply);
    li.className = `mark-${m.kind}`;
    li.textContent = `${moveLabel(m.ply)}${m.symbol} ${m.kind}; better ${m.bestSan}`;
    list.appendChild(li);
  }
  if (done.marks.length === 0) list.innerHTML = '<li>No move lost much.</li>';
}

function renderInfo() {
  const opening = gameOpening();
  $('opening').textContent = opening ? `${opening.code} ${opening.name || ''}`.trim() : '';
  const s = state.settings;
  const tc = R.timeControl(s.clock);
  const parts = [`Level ${s.strength}`, `Style ${s.style}`, `Book ${s.book}`, tc.label];
  if (state.assisted) parts.push('assisted');
  $('game-info').textContent = parts.join(' · ');
}

function renderStorage() {
  const el = $('storage-note');
  el.hidden = !state.storageError;
  el.textContent = state.storageError
    ? `This game is not being saved: ${state.storageError}. The game goes on, but a reload would lose it; deleting old games in “Games” makes room.`
    : '';
}

let logPending = false;
function renderLog() {
  if (logPending) return;
  logPending = true;
  requestAnimationFrame(() => {
    logPending = false;
    $('engine-log').textContent = engine.log.slice(-300).join('\n');
  });
}

function render() {
  if (ground) drawBoard();
  const status = statusText();
  $('status').textContent = state.note && !state.analysis && atLiveEnd() ? `${status} ${state.note}` : status;
  $('status').dataset.over = state.result && atLiveEnd() && !state.analysis ? 'true' : 'false';
  renderMoves();
  renderClocks();
  renderAnalysis();
  renderInfo();
  renderReview();
  renderStorage();
  const inGame = state.engineReady && gameRunning() && !state.analysis && !reviewRunning();
  $('btn-takeback').disabled = !inGame || !playerHasMoved();
  $('btn-draw').disabled = !inGame;
  $('btn-resign').disabled = !inGame;
  $('btn-analyse').disabled = !state.engineReady || !!state.analysis || reviewRunning();
  $('btn-new').disabled = !state.engineReady;
  $('btn-import').disabled = !state.engineReady;
  const ply = viewPly();
  const v = state.variation;
  $('btn-first').disabled = v ? v.at === 0 : ply === 0;
  $('btn-prev').disabled = v ? v.at === 0 : ply === 0;
  $('btn-next').disabled = v ? v.at === v.moves.length : state.cursor === null;
  $('btn-last').disabled = v ? v.at === v.moves.length : state.cursor === null;
  $('btn-back-game').hidden = atLiveEnd() && !state.analysis;
  $('engine-state').dataset.state = engine.failed ? 'failed' : state.engineReady ? 'ready' : 'loading';
  $('engine-state').textContent = engine.failed ? 'Engine failed' : state.engineReady ? 'Engine ready' : 'Engine loading…';
}

// ---- Dialogs ----

function fillSelect(select, values, chosen) {
  select.textContent = '';
  for (const v of values) {
    const option = document.createElement('option');
    option.value = v.value;
    option.textContent = v.label;
    option.selected = v.value === chosen;
    select.appendChild(option);
  }
}

// The new-game form offers the engine's own lists of levels, styles and
// books (the combo options it announced).
function fillNewGameForm() {
  const opts = engine.options;
  const list = (name) => (opts[name] ? opts[name].values : []).map((v) => ({ value: v, label: v }));
  // GM is no rating but the engine at full strength.
  const levels = list('Strength').map((v) => (v.value === 'GM' ? { value: 'GM', label: 'GM (full strength)' } : v));
  fillSelect($('sel-strength'), levels, state.settings.strength);
  fillSelect($('sel-style'), list('Style'), state.settings.style);
  fillSelect($('sel-book'), list('Book'), state.settings.book);
  fillSelect($('sel-clock'), R.TIME_CONTROLS.map((tc) => ({ value: tc.id, label: tc.label })), state.settings.clock);
  for (const input of document.querySelectorAll('#form-new input[name="colour"]')) {
    input.checked = input.value === (state.settings.colour || 'w');
  }
}

function openNewGame() {
  fillNewGameForm();
  $('dlg-new').showModal();
}

function typing(event) {
  const t = event.target;
  return t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT' || t.isContentEditable);
}

function bindUi() {
  $('btn-new').addEventListener('click', openNewGame);
  $('dlg-new').addEventListener('close', () => {
    if ($('dlg-new').returnValue !== 'start') return;
    const form = new FormData($('form-new'));
    const colour = form.get('colour');
    const player = colour === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : colour;
    state.note = '';
    const settings = {
      strength: form.get('strength'),
      style: form.get('style'),
      book: form.get('book'),
      clock: form.get('clock'),
      colour,
    };
    state.settings = settings;
    rememberSettings();
    startGame({ chess: new Chess(), startFen: R.START_FEN, player, settings });
  });
  $('btn-flip').addEventListener('click', () => {
    state.orientation = state.orientation === 'white' ? 'black' : 'white';
    persist();
    render();
  });
  $('btn-takeback').addEventListener('click', takeBack);
  $('btn-draw').addEventListener('click', offerDraw);
  $('btn-resign').addEventListener('click', confirmResign);
  $('dlg-resign').addEventListener('close', () => {
    if ($('dlg-resign').returnValue === 'resign') resign();
  });
  $('btn-mute').addEventListener('click', () => {
    state.prefs.muted = !state.prefs.muted;
    sound.setMuted(state.prefs.muted);
    rememberSettings();
    renderPrefs();
  });
  $('opt-autoqueen').addEventListener('change', () => {
    state.prefs.autoQueen = $('opt-autoqueen').checked;
    rememberSettings();
  });
  $('btn-analyse').addEventListener('click', openAnalysis);
  $('btn-analysis-again').addEventListener('click', openAnalysis);
  $('btn-analysis-stop').addEventListener('click', stopAnalysis);
  $('btn-back-game').addEventListener('click', backToGame);
  $('btn-discard').addEventListener('click', discardVariation);
  for (const where of ['first', 'prev', 'next', 'last']) $(`btn-${where}`).addEventListener('click', () => step(where));
  $('moves').addEventListener('click', (event) => {
    const span = event.target.closest('.move[data-ply]');
    if (span) goToPly(Number(span.dataset.ply));
  });
  $('variation-moves').addEventListener('click', (event) => {
    const span = event.target.closest('.move[data-index]');
    if (!span || !state.variation) return;
    state.variation.at = Number(span.dataset.index) + 1;
    positionChanged();
  });
  document.addEventListener('keydown', (event) => {
    if (typing(event) || document.querySelector('dialog[open]') || event.altKey || event.ctrlKey || event.metaKey) return;
    const where = { ArrowLeft: 'prev', ArrowRight: 'next', Home: 'first', End: 'last' }[event.key];
    if (!where) return;
    event.preventDefault();
    step(where);
  });
  $('btn-games').addEventListener('click', openGames);
  $('btn-review').addEventListener('click', startReview);
  $('btn-review-cancel').addEventListener('click', cancelReview);
  for (const id of ['review-graph', 'review-marks']) {
    $(id).addEventListener('click', (event) => {
      const el = event.target.closest('[data-ply]');
      if (el) goToPly(Number(el.dataset.ply));
    });
  }
  $('games-body').addEventListener('click', onGamesClick);
  $('btn-export').addEventListener('click', () => openExport());
  $('btn-copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText($('export-text').value);
      $('copy-state').textContent = 'Copied to the clipboard.';
    } catch (e) {
      $('export-text').select();
      $('copy-state').textContent = 'The browser refused the clipboard: the text is selected, copy it with Ctrl+C.';
    }
  });
  $('btn-import').addEventListener('click', openImport);
  $('import-text').addEventListener('input', offerGames);
  $('import-file').addEventListener('change', async () => {
    const file = $('import-file').files[0];
    if (!file) return;
    $('import-text').value = await file.text();
    $('import-error').textContent = '';
    offerGames();
  });
  $('form-import').addEventListener('submit', (event) => {
    if (event.submitter && event.submitter.value !== 'import') return;
    const several = importGames.length > 1;
    const result = importText(several ? importGames[Number($('import-game').value)] : $('import-text').value);
    if (!result.ok) {
      event.preventDefault();
      $('import-error').textContent = result.error;
    }
  });
  engine.onLine(renderLog);
  let ticks = 0;
  setInterval(() => {
    checkFlag();
    const c = state.clock;
    if (c && c.running === state.player && !state.lowTimeWarned && clockLeft(state.player) < LOW_TIME) {
      state.lowTimeWarned = true;
      sound.play('lowtime');
    }
    if (state.clock && state.clock.running) {
      renderClocks();
      if (++ticks % 10 === 0) persist();
    }
  }, 100);
  window.addEventListener('pagehide', persist);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') persist();
  });
}

// ---- Start-up ----

// The engine reads its input from shared memory, which a browser grants only
// to a cross-origin isolated page. The service worker (which also keeps the
// page for offline use) adds the headers that isolate it where the web
// server does not; the first visit then reloads once. Every way this can
// fail ends in a message, never in a page that waits: returns true when
// isolated, false when the page reloads, or a message.
const WORKER_WAIT_MS = 20000;

function registerWorker() {
  return navigator.serviceWorker.register('sw.js');
}

async function ensureIsolation() {
  if (!window.isSecureContext) {
    return `this page was opened over plain http from another machine (${location.host}); browsers give shared memory and service workers only to HTTPS pages and to localhost. Serve it over HTTPS, or open it on the machine that serves it as http://localhost:${location.port || 80}/`;
  }
  if (window.crossOriginIsolated) return true;
  const noHeaders = 'the web server does not send the Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy headers';
  if (!('serviceWorker' in navigator)) return `${noHeaders}, and this browser has no service workers to add them`;
  try {
    await registerWorker();
  } catch (e) {
    return `${noHeaders}, and the browser refused the service worker that adds them (${e.message || e}); send those headers from the server, or allow service workers for this site`;
  }
  if (sessionStorage.getItem('tarvik-isolation-reload')) {
    sessionStorage.removeItem('tarvik-isolation-reload');
    return `${noHeaders}, and the service worker could not add them after a reload; send those headers from the server`;
  }
  const ready = await Promise.race([navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(() => r(false), WORKER_WAIT_MS))]);
  if (!ready) return `${noHeaders}, and the service worker that adds them did not start within ${WORKER_WAIT_MS / 1000} s`;
  sessionStorage.setItem('tarvik-isolation-reload', '1');
  location.reload();
  return false;
}

async function main() {
  ground = Chessground($('board'), {
    coordinates: true,
    orientation: 'white',
    autoCastle: true,
    highlight: { lastMove: true, check: true },
    animation: { enabled: true, duration: 150 },
    movable: { free: false, showDests: true, rookCastle: true, events: { after: onBoardMove } },
    premovable: { enabled: false },
    draggable: { enabled: true, showGhost: true },
    selectable: { enabled: true },
    drawable: { enabled: true },
  });
  bindUi();
  render();
  const isolation = await ensureIsolation();
  if (isolation !== true) {
    if (isolation) {
      engine.failed = isolation;
      render();
    }
    return;
  }
  sessionStorage.removeItem('tarvik-isolation-reload');
  try {
    const options = await engine.start();
    for (const [key, name] of [['strength', 'Strength'], ['style', 'Style'], ['book', 'Book']]) {
      if (options[name] && options[name].default) state.settings[key] = options[name].default;
    }
    // The last settings, where the engine still offers them.
    const kept = S.loadSettings();
    for (const [key, name] of [['strength', 'Strength'], ['style', 'Style'], ['book', 'Book']]) {
      if (kept[key] && options[name] && options[name].values.includes(kept[key])) state.settings[key] = kept[key];
    }
    if (kept.clock && R.TIME_CONTROLS.some((tc) => tc.id === kept.clock)) state.settings.clock = kept.clock;
    if (['w', 'b', 'random'].includes(kept.colour)) state.settings.colour = kept.colour;
    state.prefs = { muted: !!kept.muted, autoQueen: !!kept.autoQueen };
    sound.setMuted(state.prefs.muted);
    renderPrefs();
    await engine.ready();
    state.engineReady = true;
    fillNewGameForm();
    // With the server's headers the service worker is only for offline use:
    // registered now, it finds the files in the browser's cache.
    if ('serviceWorker' in navigator) registerWorker().catch(() => {});
    fetch('eco.tsv')
      .then((r) => (r.ok ? r.text() : Promise.reject(new Error(r.statusText))))
      .then((text) => {
        ecoTable = parseEco(text);
        render();
      })
      .catch(() => {});
    if (!reopen(S.loadCurrent())) {
      await startGame({ chess: new Chess(), startFen: R.START_FEN, player: 'w', settings: { ...state.settings } });
    }
  } catch (e) {
    engine.failed = engine.failed || String(e.message || e);
    render();
  }
}

// For the browser tests and the curious: the game state and the engine.
window.tarvik = { state, engine, shown, clockLeft, sounds: sound.played, get ground() { return ground; } };

main();
