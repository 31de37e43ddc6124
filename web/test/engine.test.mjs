// The WebAssembly module under Node.js, spoken to over standard input and
// output like the native program: its options in normal mode (the embedded
// data folder), input during a search, the hold of a finished ponder or
// infinite search, quitting, and the Hash option at sizes wasm32 cannot hold.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { describe, test } from 'node:test';
import { WEB } from './helpers.mjs';

const MODULE = join(process.env.TARVIK_WASM_DIR || join(WEB, '..', 'build-web'), 'tarvik.js');

// An engine process with a line reader: send(), next(prefix) (the next line
// with that start after the last one returned), since() (the lines after
// it) and exit.
function startEngine(args = []) {
  const child = spawn(process.execPath, [MODULE, ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  let cursor = 0;
  let wake = null;
  createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(line);
    if (wake) wake();
  });
  const exit = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return {
    lines,
    exit,
    send: (line) => child.stdin.write(line + '\n'),
    close: () => child.stdin.end(),
    since: () => lines.slice(cursor),
    next: async (prefix, ms = 20000) => {
      const deadline = Date.now() + ms;
      for (;;) {
        while (cursor < lines.length) {
          const line = lines[cursor++];
          if (line.startsWith(prefix)) return line;
        }
        const left = deadline - Date.now();
        if (left <= 0) throw new Error(`no "${prefix}" within ${ms} ms`);
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, left);
          wake = () => (clearTimeout(timer), resolve());
        });
      }
    },
  };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The value lists of data/tarvik.ini.
function shippedLists() {
  const ini = readFileSync(join(WEB, '..', 'data', 'tarvik.ini'), 'utf8');
  const list = (key) => {
    const line = ini.split('\n').find((l) => l.startsWith(key + ' '));
    return line.split(' var ').slice(1).map((v) => v.trim());
  };
  return { Strength: list('playstrength'), Style: list('playstyle'), Book: list('bookstyle') };
}

describe('the WebAssembly engine under Node.js', () => {
  test('starts in normal mode with every shipped level, style and book', async () => {
    const e = startEngine();
    e.send('uci');
    await e.next('uciok');
    for (const [name, values] of Object.entries(shippedLists())) {
      const line = e.lines.find((l) => l.startsWith(`option name ${name} type combo`));
      assert.ok(line, `option ${name} announced`);
      assert.deepEqual(line.split(' default ')[0].split(' var ').slice(1), values, name);
    }
    // A book move from the embedded guide book comes at once.
    e.send('position startpos moves e2e4');
    e.send('go wtime 60000 btime 60000');
    assert.match(await e.next('info string'), /guide/);
    await e.next('bestmove');
    e.send('quit');
    assert.equal(await e.exit, 0);
  });

  test('isready is answered during a search, stop ends it, and ponderhit hands over the clock', async () => {
    const e = startEngine();
    e.send('setoption name Book value none');
    e.send('position startpos');
    e.send('go infinite');
    await sleep(300);
    e.send('isready');
    await e.next('readyok');
    e.send('stop');
    assert.match(await e.next('bestmove'), /^bestmove [a-h][1-8][a-h][1-8]/);
    // A ponder search that has reached its depth holds its move until ponderhit.
    e.send('go ponder depth 3 wtime 5000 btime 5000');
    await sleep(300);
    assert.ok(!e.since().some((l) => l.startsWith('bestmove')), 'no bestmove while pondering');
    e.send('ponderhit');
    await e.next('bestmove');
    // An infinite search to a small depth waits for stop.
    e.send('go infinite depth 2');
    await sleep(300);
    assert.ok(!e.since().some((l) => l.startsWith('bestmove')), 'no bestmove before stop');
    e.send('stop');
    await e.next('bestmove');
    e.send('quit');
    assert.equal(await e.exit, 0);
  });

  test('quit ends the program while its input is still open; so does end of input', async () => {
    const a = startEngine();
    a.send('isready');
    await a.next('readyok');
    a.send('quit');
    assert.equal(await a.exit, 0);
    const b = startEngine();
    b.send('isready');
    await b.next('readyok');
    b.close();
    assert.equal(await b.exit, 0);
  });

  test('a Hash size beyond the 32-bit address space falls back to a smaller table', async () => {
    const e = startEngine();
    e.send('setoption name Hash value 4096');
    e.send('setoption name Book value none');
    e.send('isready');
    assert.match(
      await e.next('info string Hash', 60000),
      /^info string Hash \d+ MB \(4096 MB asked: no more memory could be had\)$/,
    );
    await e.next('readyok', 60000);
    e.send('position startpos');
    e.send('go depth 6');
    await e.next('bestmove', 60000);
    e.send('setoption name Hash value 1');
    e.send('isready');
    assert.equal(await e.next('info string Hash'), 'info string Hash 1 MB');
    await e.next('readyok');
    e.send('quit');
    assert.equal(await e.exit, 0);
  });
});
