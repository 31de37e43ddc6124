// Runs the page's tests (test/*.test.mjs) one file after another, each in
// its own `node --test` (the browser tests must not run side by side on a
// small machine, and Node.js 18 has no --test-concurrency):
//
//   npm test [-- test/pgn.test.mjs ...]
//
// Exits with 1 when any file fails, after running them all.
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { WEB } from '../test/paths.mjs';

const chosen = process.argv.slice(2);
const files = chosen.length
  ? chosen
  : readdirSync(join(WEB, 'test'))
      .filter((f) => f.endsWith('.test.mjs'))
      .sort()
      .map((f) => join('test', f));
const failed = [];
for (const file of files) {
  console.log(`# ${relative(WEB, join(WEB, file))}`);
  const run = spawnSync(process.execPath, ['--test', file], { cwd: WEB, stdio: 'inherit' });
  if (run.status !== 0) failed.push(file);
}
console.log(failed.length ? `# failed: ${failed.join(' ')}` : `# all ${files.length} test files passed`);
process.exit(failed.length ? 1 : 0);
