// The engine, run in a Web Worker, and spoken to in UCI text lines.
//
// The worker runs the WebAssembly module, whose command loop and search read
// their input synchronously from a queue in a SharedArrayBuffer (the layout
// is described in the engine's src/io/web_channel.js). The page writes
// lines into the queue and gets the engine's output lines as messages. The
// worker is busy for as long as the engine runs, so no message ever reaches
// it: everything the engine reads goes through the queue.

const HEADER_BYTES = 16;
const RING_BYTES = 1 << 20;

// The writing end of the engine's input queue.
export class InputQueue {
  constructor() {
    this.buffer = new SharedArrayBuffer(HEADER_BYTES + RING_BYTES);
    this.ctrl = new Int32Array(this.buffer, 0, 4);
    this.ring = new Uint8Array(this.buffer, HEADER_BYTES);
    this.backlog = [];
    this.timer = null;
    this.encoder = new TextEncoder();
  }

  write(text) {
    this.backlog.push(this.encoder.encode(text));
    this.flush();
  }

  // Copies what fits; the rest waits for the engine to read (the page's
  // thread must never block, so it retries shortly instead of waiting).
  flush() {
    const { ctrl, ring } = this;
    const mask = ring.length - 1;
    while (this.backlog.length > 0) {
      const bytes = this.backlog[0];
      const w = ctrl[0];
      const r = Atomics.load(ctrl, 1);
      const room = ring.length - ((w - r) | 0);
      const n = Math.min(room, bytes.length);
      for (let i = 0; i < n; i++) ring[(w + i) & mask] = bytes[i];
      if (n > 0) {
        Atomics.store(ctrl, 0, (w + n) | 0);
        Atomics.add(ctrl, 3, 1);
        Atomics.notify(ctrl, 3);
      }
      if (n < bytes.length) {
        this.backlog[0] = bytes.subarray(n);
        if (this.timer === null) {
          this.timer = setTimeout(() => {
            this.timer = null;
            this.flush();
          }, 5);
        }
        return;
      }
      this.backlog.shift();
    }
  }
}

// Parses "option name NAME type combo default D var A var B ..." lines.
export function parseComboOption(line) {
  const m = /^option name (.+?) type combo(.*)$/.exec(line);
  if (!m) return null;
  const words = m[2].trim().split(/\s+/);
  const values = [];
  let def = null;
  for (let i = 0; i < words.length; i++) {
    if (words[i] === 'var' && i + 1 < words.length) values.push(words[++i]);
    else if (words[i] === 'default' && i + 1 < words.length) def = words[++i];
  }
  return { name: m[1], values, default: def };
}

// Parses an "info ..." line into depth, multipv, score (from the side to move's
// view: {cp} or {mate}), nodes, nps, time and pv (an array of moves).
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = {};
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (w === 'string') break;
    if (w === 'depth' || w === 'nodes' || w === 'nps' || w === 'time' || w === 'multipv' || w === 'seldepth') {
      info[w] = Number(words[++i]);
    } else if (w === 'score') {
      const kind = words[++i];
      const value = Number(words[++i]);
      if (kind === 'cp') info.score = { cp: value };
      else if (kind === 'mate') info.score = { mate: value };
    } else if (w === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
  }
  return info;
}

export class Engine {
  constructor(workerUrl) {
    this.workerUrl = workerUrl;
    this.input = null; // made at start: shared memory exists only in an isolated page
    this.listeners = new Set();
    this.log = []; // every line sent (">") and received ("<"), newest last
    this.logLimit = 2000;
    this.searching = null; // {resolve, onInfo} of the search that runs
    this.readyWaiters = [];
    this.options = {};
    this.failed = null;
  }

  // Starts the worker and the engine; resolves with the engine's options
  // once it has answered "uci".
  start() {
    this.input = new InputQueue();
    this.worker = new Worker(this.workerUrl);
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => this.fail(event.message || 'the engine did not start');
    this.worker.postMessage({ input: this.input.buffer });
    return new Promise((resolve, reject) => {
      this.failHandler = reject;
      const options = {};
      const off = this.onLine((line) => {
        const combo = parseComboOption(line);
        if (combo) options[combo.name] = combo;
        if (line === 'uciok') {
          off();
          this.options = options;
          resolve(options);
        }
      });
      this.send('uci');
    });
  }

  fail(message) {
    this.failed = message;
    if (this.failHandler) this.failHandler(new Error(message));
    for (const listener of this.listeners) listener(null, message);
  }

  receive(data) {
    if (data.abort !== undefined) return this.fail('the engine stopped: ' + data.abort);
    if (data.exit !== undefined) return this.fail('the engine ended');
    if (data.error !== undefined) return; // the engine writes nothing there
    const line = data.line;
    this.record('< ' + line);
    for (const listener of Array.from(this.listeners)) listener(line);
    if (line === 'readyok') {
      const waiter = this.readyWaiters.shift();
      if (waiter) waiter();
    } else if (line.startsWith('info') && this.searching && this.searching.onInfo) {
      const info = parseInfo(line);
      if (info) this.searching.onInfo(info);
    } else if (line.startsWith('bestmove') && this.searching) {
      const words = line.split(/\s+/);
      const search = this.searching;
      this.searching = null;
      search.resolve({ bestmove: words[1], ponder: words[3] || null });
    }
  }

  record(entry) {
    this.log.push(entry);
    if (this.log.length > this.logLimit) this.log.splice(0, this.log.length - this.logLimit);
  }

  onLine(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  send(line) {
    this.record('> ' + line);
    this.input.write(line + '\n');
  }

  // Resolves when the engine has answered "isready".
  ready() {
    return new Promise((resolve) => {
      this.readyWaiters.push(resolve);
      this.send('isready');
    });
  }

  // Sends commands that the engine reads only between searches: any search
  // is stopped first (and its move dropped).
  async command(...lines) {
    // Another caller may start a search while this one waits: wait again
    // until none runs, then send without a break.
    while (this.searching) await this.stop();
    for (const line of lines) this.send(line);
  }

  // Starts a search with the given go line; resolves with its bestmove.
  // onInfo receives every parsed info line of this search.
  async go(position, goLine, onInfo) {
    while (this.searching) await this.stop();
    this.send(position);
    const done = new Promise((resolve) => {
      this.searching = { resolve, onInfo };
    });
    this.send(goLine);
    return done;
  }

  // Stops the running search, if any; resolves when its bestmove is in.
  stop() {
    if (!this.searching) return Promise.resolve(null);
    const search = this.searching;
    const done = new Promise((resolve) => {
      const previous = search.resolve;
      search.resolve = (result) => {
        previous(result);
        resolve(result);
      };
    });
    search.onInfo = null;
    if (!search.stopSent) {
      search.stopSent = true;
      this.send('stop');
    }
    return done;
  }

  get busy() {
    return this.searching !== null;
  }
}
