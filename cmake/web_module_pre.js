// Runs before the module's loader (linked with --pre-js).
//
// Node.js 18 and later have fetch(), and the loader of this Emscripten then
// tries to fetch tarvik.wasm by its file path, which fails. Under Node the
// binary is read from the module's own folder instead, so that plain
// `node tarvik.js` works.
if (typeof process === 'object' && process.versions && process.versions.node &&
    typeof Module['wasmBinary'] === 'undefined') {
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'tarvik.wasm'));
}
