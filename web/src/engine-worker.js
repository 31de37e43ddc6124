// The engine's Web Worker: waits for the page's input queue, then starts the
// WebAssembly module, which runs its command loop on this thread from then
// on. Every line the engine prints is posted to the page.
self.onmessage = (event) => {
  self.onmessage = null;
  self.Module = {
    tarvikInput: event.data.input,
    arguments: [],
    print: (line) => self.postMessage({ line }),
    printErr: (line) => self.postMessage({ error: line }),
    onExit: (status) => self.postMessage({ exit: status }),
    onAbort: (what) => self.postMessage({ abort: String(what) }),
  };
  self.importScripts('tarvik.js');
};
