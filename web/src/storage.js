// What the page keeps in the browser's localStorage: the game in progress,
// the last settings and the list of finished games. Every write reports
// whether it went in, so that a full or refused storage gives the player a
// message while the game goes on.
const KEY_CURRENT = 'tarvik-current-game';
const KEY_SETTINGS = 'tarvik-settings';
const KEY_GAMES = 'tarvik-games';
// The oldest games go when the list would grow beyond this.
export const MAX_GAMES = 500;

function storage() {
  try {
    return window.localStorage;
  } catch (e) {
    return null; // refused (a privacy setting, or a sandboxed page)
  }
}

function read(key, fallback) {
  const s = storage();
  if (!s) return fallback;
  try {
    const text = s.getItem(key);
    return text === null ? fallback : JSON.parse(text);
  } catch (e) {
    return fallback;
  }
}

// Returns null when written, else the reason it was not.
function write(key, value) {
  const s = storage();
  if (!s) return 'the browser does not let this page keep data';
  try {
    s.setItem(key, JSON.stringify(value));
    return null;
  } catch (e) {
    if (e && (e.name === 'QuotaExceededError' || e.code === 22)) return "the browser's storage for this page is full";
    return String((e && e.message) || e);
  }
}

export const loadCurrent = () => read(KEY_CURRENT, null);
export const saveCurrent = (game) => write(KEY_CURRENT, game);
export const loadSettings = () => read(KEY_SETTINGS, {});
export const saveSettings = (settings) => write(KEY_SETTINGS, settings);
export const loadGames = () => {
  const games = read(KEY_GAMES, []);
  return Array.isArray(games) ? games : [];
};

// Adds the game to the list, or replaces the entry with its id.
export function storeGame(game) {
  const games = loadGames().filter((g) => g.id !== game.id);
  games.push(game);
  while (games.length > MAX_GAMES) games.shift();
  return write(KEY_GAMES, games);
}

export function deleteGame(id) {
  return write(KEY_GAMES, loadGames().filter((g) => g.id !== id));
}
