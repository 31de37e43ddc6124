// Builds the page into dist/, a plain static folder:
//   1. the engine module (tarvik.js, tarvik.wasm), built with cmake/build-web.sh
//      into ../build-web, unless TARVIK_WASM_DIR names a folder that has them;
//   2. the page's script and stylesheet, bundled by esbuild;
//   3. the service worker, with the list of every file and a version hash.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const root = join(web, '..');
const dist = join(web, 'dist');

let wasmDir = process.env.TARVIK_WASM_DIR;
if (!wasmDir) {
  wasmDir = join(root, 'build-web');
  console.log('build: the engine module (cmake/build-web.sh)');
  execFileSync('bash', [join(root, 'cmake', 'build-web.sh'), wasmDir], { stdio: 'inherit' });
}
for (const file of ['tarvik.js', 'tarvik.wasm']) {
  if (!existsSync(join(wasmDir, file))) {
    console.error(`build: ${join(wasmDir, file)} is missing`);
    process.exit(1);
  }
}

rmSync(dist, { recursive: true, force: true });
mkdirSync(join(dist, 'engine'), { recursive: true });

await esbuild.build({
  entryPoints: { app: join(web, 'src', 'main.js') },
  outdir: dist,
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  sourcemap: true,
  logLevel: 'warning',
});
await esbuild.build({
  entryPoints: { app: join(web, 'src', 'app.css') },
  outdir: dist,
  bundle: true,
  minify: true,
  logLevel: 'warning',
});

for (const file of ['index.html', 'manifest.webmanifest', 'icon.svg', 'eco.tsv']) {
  cpSync(join(web, 'src', file), join(dist, file));
}
cpSync(join(web, 'src', 'engine-worker.js'), join(dist, 'engine', 'engine-worker.js'));
for (const file of ['tarvik.js', 'tarvik.wasm']) cpSync(join(wasmDir, file), join(dist, 'engine', file));
cpSync(join(root, 'COPYING'), join(dist, 'COPYING.txt'));

function listFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? listFiles(path) : [path];
  });
}
const files = listFiles(dist).filter((f) => !f.endsWith('.map')).sort();
const hash = createHash('sha256');
for (const f of files) hash.update(relative(dist, f)).update(readFileSync(f));
const version = hash.digest('hex').slice(0, 16);
// Each file with its SHA-256, which the service worker checks; index.html
// is "./", as the page is first loaded (the worker keeps it under both).
const sha = (f) => createHash('sha256').update(readFileSync(f)).digest('hex');
const entries = files.map((f) => [relative(dist, f).split('\\').join('/'), sha(f)]);
const urls = entries.map(([url, hash]) => [url === 'index.html' ? './' : url, hash]);
const sw = readFileSync(join(web, 'src', 'sw.js'), 'utf8')
  .replace('__VERSION__', version)
  .replace('__FILES__', JSON.stringify(urls));
writeFileSync(join(dist, 'sw.js'), sw);
console.log(`build: dist/ ready (${urls.length} files, version ${version})`);
