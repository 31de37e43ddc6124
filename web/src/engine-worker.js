// The engine's Web Worker: waits for the page's input queue, then starts the
// WebAssembly module, which runs its command loop on this thread from then
// on. Every line the engine prints is posted to the page.
//
// The module's binary is fetched at once, beside tarvik.js, instead of
// after it (one round trip less on a slow connection).
const binary = fetch('tarvik.wasm', { credentials: 'same-origin' });

self.onmessage = (event) => {
  self.onmessage = null;
  self.Module = {
    tarvikInput: event.data.input,
    arguments: [],
    print: (line) => self.postMessage({ line }),
    printErr: (line) => self.postMessage({ error: line }),
    onExit: (status) => self.postMessage({ exit: status }),
    onAbort: (what) => self.postMessage({ abort: String(what) }),
    instantiateWasm: (imports, receive) => {
      binary
        .then((response) => {
          if (!response.ok) throw new Error(`tarvik.wasm: ${response.status}`);
          return WebAssembly.instantiateStreaming(response, imports);
        })
        .then((result) => receive(result.instance, result.module))
        .catch((e) => self.postMessage({ abort: String(e.message || e) }));
      return {};
    },
  };
  self.importScripts('tarvik.js');
};
