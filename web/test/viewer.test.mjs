// The viewer in Debian's chromium, driven headless by playwright-core, served by the static file
// server the README names (python3 -m http.server from the repository's root): it loads the
// bundled example, shows its title and object count, draws the slider along its path, and shows
// an error (not a blank page) for files that are no map. A screenshot is left in
// build-wasm/viewer.png.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('../../', import.meta.url));
const browserPath = process.env.TARN_CHROMIUM ?? '/usr/bin/chromium';
const outDir = process.env.TARN_WASM_DIR ?? join(root, 'build-wasm');

let server;
let browser;
let page;
let base;

before(async () => {
  server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  base = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = text.match(/port (\d+)/);
      if (m) resolve(`http://127.0.0.1:${m[1]}`);
    });
    server.on('exit', (code) => reject(new Error(`http.server exited (${code})`)));
  });
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
      '--disable-dev-shm-usage', '--no-first-run', '--disable-extensions'],
  });
  page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(`${base}/web/`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

test('the page loads the example and shows its title and object count', async () => {
  assert.equal(await page.textContent('#title'), 'Tarn Test Track');
  assert.equal(await page.textContent('#object-count'), '6');
  assert.equal(await page.isVisible('#error'), false);
  assert.match(await page.textContent('#build'), /WebAssembly (SIMD|byte-loop) build/);
});

test('the slider is drawn along its path; empty playfield stays background', async () => {
  // The example's slider (object 2, at 1166 ms, a Bezier curve from (160,220) by (200,260) to
  // (260,220)): pixels at points of its path as the package computes it, and the curve's own
  // middle (205, 240), are not background.
  const pixels = await page.evaluate(() => {
    const viewer = window.tarnViewer;
    viewer.seek(1300);
    const ctx = document.getElementById('playfield').getContext('2d');
    const at = (x, y) => Array.from(ctx.getImageData(...viewer.toCanvas(x, y).map(Math.round), 1, 1).data);
    const path = viewer.map.geometryAt(2).path;
    const samples = [0.25, 0.5, 0.75, 1].map((f) => path[Math.min(path.length - 1, Math.floor(f * (path.length - 1)))]);
    return { count: path.length, path: [...samples.map(([x, y]) => at(x, y)), at(205, 240)], empty: at(480, 360) };
  });
  assert.ok(pixels.count > 3, `the path has ${pixels.count} points`);
  for (const p of pixels.path) assert.notDeepEqual(p.slice(0, 3), [0, 0, 0], `slider pixel ${p}`);
  assert.deepEqual(pixels.empty.slice(0, 3), [0, 0, 0]);
  mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: join(outDir, 'viewer.png') });
  assert.ok(existsSync(join(outDir, 'viewer.png')));
});

test('play moves the time; files that are no map show an error, never a blank page', async () => {
  const before = await page.evaluate(() => window.tarnViewer.time);
  await page.click('#play');
  await page.waitForTimeout(300);
  await page.click('#play');
  assert.ok((await page.evaluate(() => window.tarnViewer.time)) > before);

  const files = [
    { name: 'noise.osu', mimeType: 'application/octet-stream', buffer: Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7919) % 256)) },
    { name: 'empty.osu', mimeType: 'text/plain', buffer: Buffer.alloc(0) },
    { name: 'picture.png', mimeType: 'image/png', buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]) },
  ];
  for (const file of files) {
    await page.setInputFiles('#file', file);
    await page.waitForSelector('#error:not([hidden])');
    assert.match(await page.textContent('#error'), new RegExp(file.name.replace('.', '\\.')));
    // The last good map stays on screen.
    assert.equal(await page.textContent('#title'), 'Tarn Test Track');
  }
  // A good file clears the error.
  await page.setInputFiles('#file', join(root, 'examples/beatmaps/example.osu'));
  await page.waitForSelector('#error[hidden]', { state: 'attached' });
});
