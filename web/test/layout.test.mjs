// The page at phone and desktop sizes: the board's coordinates on their
// squares, nothing wider than the screen; screenshots for a look.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, clickMove, importText, openPage, useServerAndBrowser, waitIdle } from './helpers.mjs';

const session = useServerAndBrowser();

// Every coordinate label's centre, and the square it names.
const coordinates = (page) =>
  page.evaluate(() => {
    const board = document.querySelector('cg-board').getBoundingClientRect();
    const black = document.querySelector('.cg-wrap').classList.contains('orientation-black');
    const size = board.width / 8;
    const out = [];
    for (const el of document.querySelectorAll('.cg-wrap coords.files coord, .cg-wrap coords.ranks coord')) {
      const r = el.getBoundingClientRect();
      const range = r.width > 0 ? document.createRange() : null;
      range.selectNodeContents(el);
      const text = range.getBoundingClientRect();
      const cx = text.x + text.width / 2 - board.x;
      const cy = text.y + text.height / 2 - board.y;
      const label = el.textContent.trim().toLowerCase();
      if (/[a-h]/.test(label)) {
        const file = label.charCodeAt(0) - 97;
        out.push({ label, index: Math.floor(cx / size), want: black ? 7 - file : file, row: Math.floor(cy / size), wantRow: 7 });
      } else {
        const rank = Number(label) - 1;
        out.push({ label, index: Math.floor(cy / size), want: black ? rank : 7 - rank, row: Math.floor(cx / size), wantRow: 0 });
      }
    }
    return out;
  });

describe('layout', () => {
  for (const [width, height] of [[320, 640], [360, 740], [390, 844], [1366, 768]]) {
    test(`at ${width}x${height} the coordinates sit on their squares and nothing is wider than the screen`, async () => {
      const page = await openPage(session.browser, session.server.url, { width, height });
      for (const flip of [false, true]) {
        if (flip) await page.click('#btn-flip');
        const coords = await coordinates(page);
        assert.equal(coords.length, 16);
        for (const c of coords) {
          assert.equal(c.index, c.want, `${c.label} sits in its file or rank (${flip ? 'Black' : 'White'} below)`);
          assert.equal(c.row, c.wantRow, `${c.label} sits on the edge row or file`);
        }
      }
      await page.click('#btn-flip');
      const fits = await page.evaluate(() => ({
        board: document.querySelector('cg-board').getBoundingClientRect().right <= window.innerWidth,
        page: document.scrollingElement.scrollWidth <= window.innerWidth,
      }));
      assert.deepEqual(fits, { board: true, page: true });
      if (width === 390 || width === 1366) {
        await importText(page, '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 *');
        await waitIdle(page);
        await page.waitForTimeout(300);
        await page.screenshot({ path: join(ARTIFACTS, `layout-${width}x${height}.png`), fullPage: width < 1000 });
        await page.click('#btn-analyse');
        await page.waitForFunction(() => document.querySelectorAll('#analysis-lines li').length === 3, null, { timeout: 30000 });
        await page.waitForTimeout(300);
        await page.screenshot({ path: join(ARTIFACTS, `analysis-${width}x${height}.png`), fullPage: width < 1000 });
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});
