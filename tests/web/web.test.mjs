// The browser build in headless Chromium, driven by playwright-core (scripts/web.sh test; ctest runs it as
// web.browser).  node tests/web/web.test.mjs BUILD_FOLDER
//
// Chromium is the one on PATH (Debian's chromium), or $SHORELINE_CHROMIUM. The page is served on the
// loopback address. Figures measured on the way (first menu frame, frame cost, download size) are printed
// as "web: ..." lines; nothing asserts on them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { accessSync, constants, readFileSync, statSync } from 'node:fs';
import { delimiter, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serveFolder } from './serve.mjs';
import { decodePng } from './png.mjs';

const folder = resolve(process.argv[2] || 'build/web');
const generous = 90_000; // a wait that only a broken page runs into, on a slow two-core machine

function findChromium() {
  if (process.env.SHORELINE_CHROMIUM) return process.env.SHORELINE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/setup.sh installs it); or set SHORELINE_CHROMIUM');
}

let server, browser, base;

before(async () => {
  server = await serveFolder(folder);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // WebGL2 through SwiftShader; no background traffic to hosts this machine cannot reach.
    args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic',
           '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const sizes = ['shoreline.wasm', 'shoreline.data', 'shoreline.js'].map((f) => {
    const bytes = readFileSync(join(folder, f));
    return `${f} ${(bytes.length / 1e6).toFixed(2)} MB (${(gzipSync(bytes, { level: 9 }).length / 1e6).toFixed(2)} MB gzip)`;
  });
  console.log('web: ' + sizes.join(', '));
});

after(async () => {
  await browser?.close();
  server?.close();
});

/** A landscape phone-sized page with touch and a device pixel ratio of 2; its console lines collected. */
async function openPage(context) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  page.lines = lines;
  page.waitForLine = async (pattern, from = 0) => {
    const deadline = Date.now() + generous;
    for (;;) {
      const hit = lines.slice(from).find((l) => pattern.test(l));
      if (hit) return hit.match(pattern);
      if (Date.now() > deadline)
        throw new Error(`no console line matching ${pattern}; the page said:\n${lines.join('\n')}`);
      await page.waitForTimeout(50);
    }
  };
  return page;
}

function newContext() {
  return browser.newContext({ viewport: { width: 780, height: 360 }, deviceScaleFactor: 2, hasTouch: true });
}

const firstFrame = /main menu first frame after (\d+) ms/;
const probe = (page, script) => page.evaluate((s) => Module.probe(s), script);

test('the game in a page: the menu, a level driven by touch, mouse and keys, coins kept across a reload', async () => {
  const context = await newContext();
  // Counts what the game hands to Web Audio (emscripten's OpenAL plays each sound as a buffer source).
  await context.addInitScript(() => {
    window.sound = { contexts: [], started: 0 };
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(...args) { super(...args); window.sound.contexts.push(this); }
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) { window.sound.started++; return start.apply(this, args); };
  });
  const page = await openPage(context);
  await page.goto(base);
  const [, ms] = await page.waitForLine(firstFrame);
  console.log(`web: first menu frame after ${ms} ms`);

  // The canvas fills the page at the device's pixel density, and the loading overlay has gone.
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: innerWidth, cssH: innerHeight, dpr: devicePixelRatio };
  });
  assert.equal(size.w, size.cssW * size.dpr);
  assert.equal(size.h, size.cssH * size.dpr);
  await page.waitForSelector('#loading', { state: 'hidden' });

  // The canvas is drawn: probes across it show neither the page's background nor an empty (black) canvas.
  const shot = decodePng(await page.screenshot());
  const background = [0x1d, 0x3b, 0x53];
  for (const [fx, fy] of [[0.5, 0.5], [0.1, 0.1], [0.9, 0.1], [0.1, 0.9], [0.9, 0.9]]) {
    const [r, g, b] = shot.pixel(Math.floor(fx * (shot.width - 1)), Math.floor(fy * (shot.height - 1)));
    const near = (c) => Math.abs(r - c[0]) + Math.abs(g - c[1]) + Math.abs(b - c[2]) < 12;
    assert.ok(!near(background) && !near([0, 0, 0]), `pixel at ${fx},${fy} is ${r},${g},${b}`);
  }
  assert.equal(await probe(page, 'expect scene MainMenu'), '');

  // A coin balance written now reaches the browser's storage after the frame's commit.
  const savedBefore = await page.evaluate(() => Module.savesDone());
  assert.equal(await probe(page, 'store Money 4321'), '');
  await page.waitForFunction((n) => Module.savesDone() > n, savedBefore, { timeout: generous });

  // A level, driven three ways, each from a start at rest: two fingers on the on-screen gas and steering
  // pedals, the mouse on the gas pedal, and the keyboard's up arrow. The first is reached by tapping
  // through the menu; the others restart the level.
  const where = async () => (await page.evaluate(() => Module.position('/Vehicle01'))).split(' ').map(Number);
  const widget = async (path) => {
    const [x, y] = (await page.evaluate((n) => Module.screenPoint(n), path)).split(' ').map(Number);
    assert.ok(Number.isFinite(x), `the page shows ${path}`);
    return { x: x / size.dpr, y: (size.h - y) / size.dpr }; // page pixels, origin top-left
  };
  const cdp = await context.newCDPSession(page);
  const tap = async (path) => {
    const at = await widget(path);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...at, id: 9 }] });
    await page.waitForTimeout(100);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  const until = async (script) => {
    const deadline = Date.now() + generous;
    let said;
    while ((said = await probe(page, script)) !== '') {
      if (Date.now() > deadline) assert.fail(said);
      await page.waitForTimeout(50);
    }
  };
  // The car's place once it has settled (two readings a quarter of a second apart within a centimetre).
  const atRest = async () => {
    let last = await where();
    assert.equal(last.length, 4, 'the level has a car');
    const deadline = Date.now() + generous;
    for (;;) {
      await page.waitForTimeout(250);
      const at = await where();
      if (Math.hypot(at[0] - last[0], at[1] - last[1], at[2] - last[2]) < 0.01 || Date.now() > deadline) return at;
      last = at;
    }
  };
  const startLevel = async () => {
    assert.equal(await probe(page, 'load 1\nexpect scene 1'), '');
    return atRest();
  };
  const travelled = (a, b) => Math.hypot(b[0] - a[0], b[2] - a[2]);
  const turned = (a, b) => Math.abs(((b[3] - a[3] + 540) % 360) - 180);

  const soundsBefore = await page.evaluate(() => window.sound.started);
  await tap('/Canvas/MainScreen/Drive');
  await until('expect active /Canvas/LevelSelection true');
  // The browser lets sound start with the first tap; the screen change plays its click.
  await page.waitForFunction((n) => window.sound.started > n, soundsBefore, { timeout: generous });
  assert.deepEqual(await page.evaluate(() => window.sound.contexts.map((c) => c.state)), ['running']);
  await tap('/Canvas/LevelSelection/LevelScroller/Container/Page1/Slot1/Drive');
  await until('expect scene 1');
  // How far the car goes in a fixed time depends on how fast this machine draws, so each input is held until
  // the car has gone far enough (or a generous time has passed).
  const holdUntil = async (far, start) => {
    const deadline = Date.now() + generous;
    let at = await where();
    while (travelled(start, at) < far && Date.now() < deadline) {
      await page.waitForTimeout(100);
      at = await where();
    }
    return at;
  };

  let start = await atRest();
  const gas = await widget('/DriveControls/Gas'), right = await widget('/DriveControls/Right');
  await cdp.send('Input.dispatchTouchEvent', {
    type: 'touchStart', touchPoints: [{ ...gas, id: 1 }, { ...right, id: 2 }] });
  const frames = await page.evaluate(
    () => new Promise((done) => {
      let n = 0;
      const t0 = performance.now();
      const tick = () => (performance.now() - t0 < 3000 ? (++n, requestAnimationFrame(tick)) : done(n));
      requestAnimationFrame(tick);
    }));
  const cost = await page.evaluate(() => Module.frameCostMs());
  let end = await holdUntil(4, start);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  console.log(`web: level: ${(frames / 3).toFixed(1)} frames/s in headless Chromium, ` +
              `${cost.toFixed(2)} ms per frame on the page's thread`);
  assert.ok(travelled(start, end) >= 4, `the car went only ${travelled(start, end)} m with the gas held`);
  assert.ok(turned(start, end) > 10, `the car turned only ${turned(start, end)} degrees while steering`);

  start = await startLevel();
  await page.mouse.move(gas.x, gas.y);
  await page.mouse.down();
  end = await holdUntil(2, start);
  await page.mouse.up();
  assert.ok(travelled(start, end) >= 2, `the car went only ${travelled(start, end)} m with the mouse on the gas`);
  assert.ok(turned(start, end) < 5, `the car turned ${turned(start, end)} degrees without steering`);

  start = await startLevel();
  await page.keyboard.down('ArrowUp');
  end = await holdUntil(2, start);
  await page.keyboard.up('ArrowUp');
  assert.ok(travelled(start, end) >= 2, `the car went only ${travelled(start, end)} m with the up arrow held`);

  // Reload: the balance written before is still there, and the main menu shows it.
  const from = page.lines.length;
  await page.reload();
  await page.waitForLine(firstFrame, from);
  assert.equal(await probe(page, 'expect store Money 4321'), '');
  await until('expect text Coins "4321"');
  const problems = page.lines.filter((l) => /pageerror|Aborted|exception/i.test(l));
  assert.deepEqual(problems, []);
  await context.close();
});

test('when the browser refuses to store a save the game warns once, plays on, and saves again later', async () => {
  const context = await newContext();
  const page = await openPage(context);
  await page.goto(base);
  await page.waitForLine(firstFrame);
  await page.evaluate(() => {
    window.keptPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = () => { throw new DOMException('the disk is full', 'QuotaExceededError'); };
  });
  for (const coins of [1, 2, 3]) {
    const refused = await page.evaluate(() => Module.savesFailed());
    assert.equal(await probe(page, `store Money ${coins}`), '');
    await page.waitForFunction((n) => Module.savesFailed() > n, refused, { timeout: generous });
  }
  const warnings = page.lines.filter((l) => /progress not saved in the browser/.test(l));
  assert.equal(warnings.length, 1, page.lines.join('\n'));
  const saved = await page.evaluate(() => Module.savesDone());
  await page.evaluate(() => { IDBObjectStore.prototype.put = window.keptPut; });
  assert.equal(await probe(page, 'store Money 4'), '');
  await page.waitForFunction((n) => Module.savesDone() > n, saved, { timeout: generous });
  await page.reload();
  await page.waitForLine(firstFrame, page.lines.length);
  assert.equal(await probe(page, 'expect store Money 4'), '');
  await context.close();
});

test('without browser storage the game warns once and plays on in memory', async () => {
  const context = await newContext();
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  const page = await openPage(context);
  await page.goto(base);
  await page.waitForLine(firstFrame);
  assert.equal(await probe(page, 'store Money 77\nexpect store Money 77'), '');
  await page.waitForTimeout(500);
  const warnings = page.lines.filter((l) => /no browser storage/.test(l));
  assert.equal(warnings.length, 1, page.lines.join('\n'));
  await context.close();
});

test('a browser without WebGL2 gets a plain message, not a blank canvas', async () => {
  const context = await newContext();
  await context.addInitScript(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
    };
  });
  const page = await openPage(context);
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await page.goto(base);
  await page.waitForSelector('#nowebgl', { state: 'visible' });
  assert.match(await page.textContent('#nowebgl'), /WebGL 2/);
  assert.ok(!asked.some((u) => u.endsWith('.wasm') || u.endsWith('.data')), asked.join('\n'));
  await context.close();
});

test('a failed download of the data shows a message and a retry that works', async () => {
  const context = await newContext();
  const page = await openPage(context);
  await page.route('**/shoreline.data', (route) => route.abort('connectionreset'));
  await page.goto(base);
  await page.waitForSelector('#retry', { state: 'visible' });
  assert.match(await page.textContent('#failed'), /could not be downloaded/);
  await page.unroute('**/shoreline.data');
  await page.click('#retry');
  await page.waitForLine(firstFrame);
  await page.waitForSelector('#failed', { state: 'hidden' });
  await context.close();
});
