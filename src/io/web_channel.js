// The engine's input queue in the WebAssembly build (linked with
// --js-library; web_channel.cpp calls these functions).
//
// The queue is a SharedArrayBuffer: four 32-bit words, then the bytes of a
// ring whose size is a power of two.
//   word 0  bytes written so far (wraps around at 2^32)
//   word 1  bytes read so far
//   word 2  1 once the writer has closed the queue (end of input)
//   word 3  bumped by the writer after every write and at close; the engine
//           waits on this word
// One writer, one reader. The writer stores the bytes, then word 0, then
// bumps word 3 and notifies it; the reader stores word 1 after it has copied
// the bytes out and notifies word 1 for a writer waiting for room.
//
// In the browser the page creates the buffer and hands it to the worker
// before the module starts, as Module.tarvikInput. Under Node.js, without
// one, the module makes its own and a worker thread copies standard input
// into it, so the program reads its input exactly as in the browser.
mergeInto(LibraryManager.library, {
  $TarvikInput: {
    ctrl: null,
    ring: null,
    mask: 0,
    // The queue, set up on first use; false when there is none (a browser
    // page that gave no buffer: the engine sees end of input).
    open: function() {
      if (TarvikInput.ctrl) return true;
      var buffer = Module['tarvikInput'];
      if (!buffer && ENVIRONMENT_IS_NODE) buffer = TarvikInput.readStandardInput();
      if (!buffer) return false;
      TarvikInput.ctrl = new Int32Array(buffer, 0, 4);
      TarvikInput.ring = new Uint8Array(buffer, 16);
      TarvikInput.mask = TarvikInput.ring.length - 1;
      return true;
    },
    readStandardInput: function() {
      var buffer = new SharedArrayBuffer(16 + 65536);
      var threads = require('worker_threads');
      var reader = new threads.Worker(
          '(' + TarvikInput.stdinReader.toString() + ')(require("worker_threads").workerData)',
          {eval: true, workerData: buffer});
      // The thread may sit in a read of standard input when the program
      // ends; it must not keep the process alive.
      reader.unref();
      return buffer;
    },
    // Runs in its own thread: copies descriptor 0 into the queue until end
    // of input, then closes it. A pipe or a terminal is read as a stream, so
    // that the thread never sits in a blocking read when the program exits
    // (Node.js waits for its threads at exit); a file is read directly.
    stdinReader: function(buffer) {
      var fs = require('fs');
      var ctrl = new Int32Array(buffer, 0, 4);
      var ring = new Uint8Array(buffer, 16);
      var mask = ring.length - 1;
      function write(bytes) {
        for (var done = 0; done < bytes.length;) {
          var w = ctrl[0], r = Atomics.load(ctrl, 1);
          var room = ring.length - ((w - r) | 0);
          if (room === 0) {
            Atomics.wait(ctrl, 1, r, 50);
            continue;
          }
          var n = Math.min(room, bytes.length - done);
          for (var i = 0; i < n; i++) ring[(w + i) & mask] = bytes[done + i];
          Atomics.store(ctrl, 0, (w + n) | 0);
          Atomics.add(ctrl, 3, 1);
          Atomics.notify(ctrl, 3);
          done += n;
        }
      }
      function close() {
        Atomics.store(ctrl, 2, 1);
        Atomics.add(ctrl, 3, 1);
        Atomics.notify(ctrl, 3);
      }
      var stat = null;
      try {
        stat = fs.fstatSync(0);
      } catch (e) {
        close();
        return;
      }
      if (stat.isFIFO() || stat.isSocket() || require('tty').isatty(0)) {
        var input = new (require('net').Socket)({fd: 0, readable: true, writable: false});
        input.on('data', write);
        input.on('end', close);
        input.on('error', close);
        return;
      }
      var chunk = Buffer.alloc(65536);
      for (;;) {
        var got = 0;
        try {
          got = fs.readSync(0, chunk, 0, chunk.length, null);
        } catch (e) {
          got = 0;
        }
        if (got <= 0) break;
        write(chunk.subarray(0, got));
      }
      close();
    },
  },

  tarvik_channel_read__deps: ['$TarvikInput'],
  tarvik_channel_read: function(buffer, size) {
    if (!TarvikInput.open()) return 0;
    var ctrl = TarvikInput.ctrl, ring = TarvikInput.ring, mask = TarvikInput.mask;
    for (;;) {
      var seq = Atomics.load(ctrl, 3);
      var w = Atomics.load(ctrl, 0), r = ctrl[1];
      var pending = (w - r) | 0;
      if (pending > 0) {
        var n = Math.min(pending, size);
        var start = r & mask;
        var first = Math.min(n, ring.length - start);
        HEAPU8.set(ring.subarray(start, start + first), buffer);
        if (first < n) HEAPU8.set(ring.subarray(0, n - first), buffer + first);
        Atomics.store(ctrl, 1, (r + n) | 0);
        Atomics.notify(ctrl, 1);
        return n;
      }
      if (Atomics.load(ctrl, 2)) return 0;
      Atomics.wait(ctrl, 3, seq);
    }
  },

  tarvik_channel_ready__deps: ['$TarvikInput'],
  tarvik_channel_ready: function() {
    if (!TarvikInput.open()) return 1;
    var ctrl = TarvikInput.ctrl;
    return (Atomics.load(ctrl, 0) !== ctrl[1] || Atomics.load(ctrl, 2) !== 0) ? 1 : 0;
  },

  tarvik_channel_wait__deps: ['$TarvikInput'],
  tarvik_channel_wait: function(milliseconds) {
    if (!TarvikInput.open()) return;
    var ctrl = TarvikInput.ctrl;
    var seq = Atomics.load(ctrl, 3);
    if (Atomics.load(ctrl, 0) !== ctrl[1] || Atomics.load(ctrl, 2) !== 0) return;
    Atomics.wait(ctrl, 3, seq, milliseconds);
  },
});
