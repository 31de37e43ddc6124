// The page: a game against the engine, analysis, PGN export and import.
//
// chess.js keeps the rules (legal moves, SAN, game end, PGN); chessground
// draws the board and takes the moves; the engine runs in a Web Worker and
// gets every position as "position ... moves ..." built from chess.js's game,
// so it never sees a position the rules did not accept.
import { Chessground } from '@lichess-org/chessground';
import { Chess } from 'chess.js';
import { Engine } from './engine.js';
import * as R from './rules.js';

const $ = (id) => document.getElementById(id);
const COLOUR_NAME = { w: 'white', b: 'black' };
const SIDE_NAME = { w: 'White', b: 'Black' };
const other = (colour) => (colour === 'w' ? 'b' : 'w');

const state = {
  chess: new Chess(),
  startFen: R.START_FEN,
  player: 'w',
  settings: { strength: 'GM', style: 'Tarvik', book: 'tournament', clock: 'none' },
  result: null, // {result, reason} once the game is over
  clock: null, // {w, b, inc, running, since} in ms, without a clock null
  engineScore: null, // the engine's last score in the game, from its own view
  thinking: false,
  token: 0, // bumped whenever a pending engine reply must be dropped
  analysis: null, // {chess, running, info} in analysis mode
  note: '', // a passing message (a declined draw, an import)
  orientation: 'white',
  engineReady: false,
  starting: false, // the token of a new game being set up in the engine
};

const engine = new Engine('engine/engine-worker.js');
let ground = null;

// ---- Board ----

function current() {
  return state.analysis ? state.analysis.chess : state.chess;
}

function destsOf(chess) {
  const dests = new Map();
  for (const m of chess.moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
  }
  return dests;
}

function playerMayMove() {
  if (!state.engineReady) return false;
  if (state.analysis) return !R.gameEnd(state.analysis.chess);
  return !state.result && !state.thinking && !state.starting && state.chess.turn() === state.player;
}

function drawBoard() {
  const chess = current();
  const last = chess.history({ verbose: true }).at(-1);
  const turn = COLOUR_NAME[chess.turn()];
  ground.set({
    fen: chess.fen(),
    orientation: state.orientation,
    turnColor: turn,
    check: chess.inCheck() ? turn : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: {
      color: playerMayMove() ? turn : undefined,
      dests: playerMayMove() ? destsOf(chess) : new Map(),
    },
  });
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
  const chess = current();
  const piece = chess.get(orig);
  let promotion;
  if (piece && piece.type === 'p' && (dest[1] === '8' || dest[1] === '1')) {
    promotion = await choosePromotion(piece.color);
    if (!promotion || chess !== current()) return render();
  }
  let move = null;
  try {
    move = chess.move({ from: orig, to: dest, promotion });
  } catch (e) {
    move = null;
  }
  if (!move) return render();
  state.note = '';
  if (state.analysis) {
    analyse();
    return render();
  }
  afterGameMove(move);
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
// side's clock starts.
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
  if (!c || state.result || c.running) return;
  c.running = state.chess.turn();
  c.since = performance.now();
}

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
    });
  } else {
    finish({ result: '1/2-1/2', reason: `${SIDE_NAME[colour]}'s flag fell, but ${SIDE_NAME[winner]} cannot mate: draw` });
  }
}

// ---- Game ----

function engineName() {
  const s = state.settings;
  return `Tarvik (${s.strength}, ${s.style})`;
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
  pauseClock();
  if (state.thinking) {
    state.token++;
    state.thinking = false;
    engine.stop();
  }
  render();
}

function afterGameMove(move) {
  switchClock(move.color);
  const end = R.gameEnd(state.chess);
  if (end) return finish(end);
  render();
  if (state.chess.turn() !== state.player) engineMove();
}

async function engineMove() {
  const token = ++state.token;
  state.thinking = true;
  render();
  let score = null;
  const reply = await engine.go(R.positionCommand(state.startFen, state.chess), goCommand(), (info) => {
    if (info.score) score = info.score;
  });
  if (token !== state.token) return;
  state.thinking = false;
  if (score) state.engineScore = score;
  const move = reply && R.moveFromUci(state.chess, reply.bestmove);
  if (!move) {
    finish({ result: '*', reason: `The engine answered "${reply && reply.bestmove}", which is no legal move here` });
    return;
  }
  afterGameMove(move);
}

// Starts a game: the engine gets the level, style and book, then a fresh
// game; it moves first when the player has the other colour.
async function startGame({ chess, startFen, player, settings }) {
  const token = ++state.token;
  state.thinking = false;
  state.analysis = null;
  state.settings = settings;
  state.result = null;
  state.engineScore = null;
  state.chess = chess;
  state.startFen = startFen;
  state.player = player;
  state.orientation = COLOUR_NAME[player];
  state.starting = token;
  const tc = R.timeControl(settings.clock);
  state.clock = tc.base === undefined ? null : { w: tc.base, b: tc.base, inc: tc.inc, running: null, since: 0 };
  render();
  await engine.command(
    `setoption name Strength value ${settings.strength}`,
    `setoption name Style value ${settings.style}`,
    `setoption name Book value ${settings.book}`,
    'ucinewgame',
  );
  await engine.ready();
  if (state.starting === token) state.starting = false;
  if (token !== state.token) return;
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
  state.note = '';
  pauseClock();
  resumeClock();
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

function resign() {
  if (state.result || state.analysis) return;
  const winner = other(state.player);
  finish({
    result: winner === 'w' ? '1-0' : '0-1',
    reason: `You resigned: ${SIDE_NAME[winner]} wins`,
  });
}

// ---- Analysis ----

function replayGame() {
  const chess = new Chess(state.startFen);
  for (const m of state.chess.history()) chess.move(m);
  return chess;
}

async function openAnalysis() {
  if (state.analysis) return;
  if (state.thinking) {
    state.token++;
    state.thinking = false;
    await engine.stop();
  }
  pauseClock();
  state.analysis = { chess: replayGame(), running: false, info: null, fen: null };
  analyse();
  render();
}

// Analyses the analysis board's position until the user stops it.
async function analyse() {
  const a = state.analysis;
  const token = ++state.token;
  a.info = null;
  a.fen = a.chess.fen();
  if (R.gameEnd(a.chess)) {
    a.running = false;
    await engine.stop();
    return render();
  }
  a.running = true;
  render();
  await engine.go(R.positionCommand(state.startFen, a.chess), 'go infinite', (info) => {
    if (token !== state.token || !info.score) return;
    a.info = info;
    renderAnalysis();
  });
  if (token === state.token) {
    a.running = false;
    render();
  }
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
  resumeClock();
  render();
  if (!state.result && state.chess.turn() !== state.player) engineMove();
}

// ---- PGN ----

function gamePgn() {
  const chess = replayGame();
  const s = state.settings;
  const tc = R.timeControl(s.clock);
  const date = new Date();
  const you = 'You';
  const headers = {
    Event: 'Casual game',
    Site: 'tarvik in the browser',
    Date: `${date.getFullYear()}.${String(date.getMonth() + 1).padStart(2, '0')}.${String(date.getDate()).padStart(2, '0')}`,
    Round: '-',
    White: state.player === 'w' ? you : engineName(),
    Black: state.player === 'b' ? you : engineName(),
    Result: state.result ? state.result.result : '*',
    TimeControl: R.pgnTimeControl(tc),
    Level: s.strength,
    Style: s.style,
    Book: s.book,
  };
  if (state.startFen !== R.START_FEN) {
    headers.SetUp = '1';
    headers.FEN = state.startFen;
  }
  if (state.result) headers.Termination = state.result.reason;
  for (const [k, v] of Object.entries(headers)) chess.setHeader(k, v);
  return chess.pgn();
}

function openExport() {
  const text = gamePgn();
  $('export-text').value = text;
  const link = $('export-download');
  if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([text + '\n'], { type: 'application/x-chess-pgn' }));
  $('dlg-export').showModal();
}

function openImport() {
  $('import-error').textContent = '';
  $('dlg-import').showModal();
}

// Reads the import text; a refused text leaves the current game as it is.
function importText(text) {
  let start;
  if (/^\s*[^\s[]*\/[^\s]*\//.test(text)) {
    const fen = R.checkFen(text);
    if (!fen.ok) return { ok: false, error: 'Not a playable FEN: ' + fen.error };
    start = { chess: new Chess(fen.fen), startFen: fen.fen };
  } else {
    const pgn = R.readPgn(text);
    if (!pgn.ok) return { ok: false, error: 'Not a readable PGN game: ' + pgn.error };
    start = { chess: pgn.chess, startFen: pgn.startFen };
  }
  startGame({ ...start, player: start.chess.turn(), settings: { ...state.settings } });
  state.note = 'Game started from the imported position.';
  return { ok: true };
}

// ---- Rendering ----

function renderMoves() {
  const list = $('moves');
  const history = state.chess.history({ verbose: true });
  list.textContent = '';
  const firstColour = new Chess(state.startFen).turn();
  let number = Number(state.startFen.split(' ')[5] || 1);
  let row = null;
  history.forEach((move, i) => {
    if (!row || move.color === 'w') {
      row = document.createElement('li');
      row.value = number;
      if (i === 0 && firstColour === 'b') {
        const gap = document.createElement('span');
        gap.className = 'move gap';
        gap.textContent = '…';
        row.appendChild(gap);
      }
      list.appendChild(row);
    }
    const span = document.createElement('span');
    span.className = 'move';
    span.dataset.ply = String(i + 1);
    span.textContent = move.san;
    if (i === history.length - 1) span.classList.add('last');
    row.appendChild(span);
    if (move.color === 'b') number++;
  });
  if (state.result) {
    const li = document.createElement('li');
    li.className = 'result';
    li.textContent = state.result.result;
    list.appendChild(li);
  }
  list.scrollTop = list.scrollHeight;
}

function statusText() {
  if (!state.engineReady) return engine.failed ? `The engine could not start: ${engine.failed}` : 'Starting the engine…';
  if (state.analysis) {
    const end = R.gameEnd(state.analysis.chess);
    if (end) return `Analysis: ${end.reason}`;
    return state.analysis.running ? 'Analysing… (move pieces of either side to try a line)' : 'Analysis stopped.';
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
    el.classList.toggle('low', left !== null && left < 10000);
  }
}

function renderAnalysis() {
  const panel = $('analysis');
  const bar = $('eval-bar');
  const a = state.analysis;
  panel.hidden = !a;
  bar.hidden = !a;
  if (!a) return;
  const info = a.info;
  const turn = a.chess.turn();
  const score = info ? R.whiteScore(info.score, turn) : null;
  $('analysis-score').textContent = score ? R.formatScore(score) : '…';
  $('analysis-depth').textContent = info && info.depth !== undefined ? `depth ${info.depth}` : '';
  $('analysis-line').textContent = info && info.pv ? R.pvToSan(a.fen, info.pv).join(' ') : '';
  $('eval-fill').style.height = `${Math.round(R.barShare(score) * 100)}%`;
  $('btn-analysis-stop').disabled = !a.running;
}

function renderInfo() {
  const s = state.settings;
  const tc = R.timeControl(s.clock);
  $('game-info').textContent = `Level ${s.strength} · Style ${s.style} · Book ${s.book} · ${tc.label}`;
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
  $('status').textContent = state.note && !state.analysis ? `${status} ${state.note}` : status;
  $('status').dataset.over = state.result ? 'true' : 'false';
  renderMoves();
  renderClocks();
  renderAnalysis();
  renderInfo();
  const inGame = state.engineReady && !state.result && !state.analysis;
  $('btn-takeback').disabled = !inGame || !playerHasMoved();
  $('btn-draw').disabled = !inGame;
  $('btn-resign').disabled = !inGame;
  $('btn-analyse').disabled = !state.engineReady || !!state.analysis;
  $('btn-new').disabled = !state.engineReady;
  $('btn-import').disabled = !state.engineReady;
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
  fillSelect($('sel-strength'), list('Strength'), state.settings.strength);
  fillSelect($('sel-style'), list('Style'), state.settings.style);
  fillSelect($('sel-book'), list('Book'), state.settings.book);
  fillSelect($('sel-clock'), R.TIME_CONTROLS.map((tc) => ({ value: tc.id, label: tc.label })), state.settings.clock);
}

function openNewGame() {
  fillNewGameForm();
  $('dlg-new').showModal();
}

function bindUi() {
  $('btn-new').addEventListener('click', openNewGame);
  $('dlg-new').addEventListener('close', () => {
    if ($('dlg-new').returnValue !== 'start') return;
    const form = new FormData($('form-new'));
    let player = form.get('colour');
    if (player === 'random') player = Math.random() < 0.5 ? 'w' : 'b';
    state.note = '';
    startGame({
      chess: new Chess(),
      startFen: R.START_FEN,
      player,
      settings: {
        strength: form.get('strength'),
        style: form.get('style'),
        book: form.get('book'),
        clock: form.get('clock'),
      },
    });
  });
  $('btn-flip').addEventListener('click', () => {
    state.orientation = state.orientation === 'white' ? 'black' : 'white';
    render();
  });
  $('btn-takeback').addEventListener('click', takeBack);
  $('btn-draw').addEventListener('click', offerDraw);
  $('btn-resign').addEventListener('click', resign);
  $('btn-analyse').addEventListener('click', openAnalysis);
  $('btn-analysis-stop').addEventListener('click', stopAnalysis);
  $('btn-analysis-close').addEventListener('click', closeAnalysis);
  $('btn-export').addEventListener('click', openExport);
  $('btn-copy').addEventListener('click', () => navigator.clipboard?.writeText($('export-text').value));
  $('btn-import').addEventListener('click', openImport);
  $('form-import').addEventListener('submit', (event) => {
    if (event.submitter && event.submitter.value !== 'import') return;
    const result = importText($('import-text').value);
    if (!result.ok) {
      event.preventDefault();
      $('import-error').textContent = result.error;
    }
  });
  engine.onLine(renderLog);
  setInterval(() => {
    checkFlag();
    if (state.clock && state.clock.running) renderClocks();
  }, 100);
}

// ---- Start-up ----

// The engine reads its input from shared memory, which a browser grants only
// to a cross-origin isolated page. The service worker (which also keeps the
// page for offline use) adds the headers that isolate it where the web
// server does not; the first visit then reloads once.
async function ensureIsolation() {
  if ('serviceWorker' in navigator) {
    try {
      await navigator.serviceWorker.register('sw.js');
    } catch (e) {
      // Without it the page works, but not offline.
    }
  }
  if (window.crossOriginIsolated) return true;
  if ('serviceWorker' in navigator && !sessionStorage.getItem('tarvik-isolation-reload')) {
    sessionStorage.setItem('tarvik-isolation-reload', '1');
    await navigator.serviceWorker.ready;
    location.reload();
    return false;
  }
  return false;
}

async function main() {
  ground = Chessground($('board'), {
    coordinates: true,
    orientation: 'white',
    autoCastle: true,
    highlight: { lastMove: true, check: true },
    animation: { enabled: true, duration: 150 },
    movable: { free: false, showDests: true, events: { after: onBoardMove } },
    premovable: { enabled: false },
    draggable: { enabled: true, showGhost: true },
    selectable: { enabled: true },
    drawable: { enabled: true },
  });
  bindUi();
  render();
  if (!(await ensureIsolation())) {
    if (!window.crossOriginIsolated) {
      engine.failed = 'this browser does not give the page shared memory (cross-origin isolation)';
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
    await engine.ready();
    state.engineReady = true;
    fillNewGameForm();
    await startGame({ chess: new Chess(), startFen: R.START_FEN, player: 'w', settings: { ...state.settings } });
  } catch (e) {
    engine.failed = engine.failed || String(e.message || e);
    render();
  }
}

// For the browser tests and the curious: the game state and the engine.
window.tarvik = { state, engine };

main();
