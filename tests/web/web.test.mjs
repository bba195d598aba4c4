// The browser build in headless Chromium, driven by playwright-core (scripts/web.sh test; ctest runs it as
// web.browser).  node tests/web/web.test.mjs BUILD_FOLDER
//
// Chromium is the one on PATH (Debian's chromium), or $SHORELINE_CHROMIUM. The page is served on the
// loopback address. Figures measured on the way (first menu frame, frame cost, download size, the level's
// frame rate at each pixel ratio, the loading bar's longest pause on a throttled network) are printed as
// "web: ..." lines; nothing asserts on them.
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
    let br = '';
    try { br = `, ${(statSync(join(folder, f + '.br')).size / 1e6).toFixed(2)} MB brotli as served`; } catch {}
    return `${f} ${(bytes.length / 1e6).toFixed(2)} MB (${(gzipSync(bytes, { level: 9 }).length / 1e6).toFixed(2)} MB gzip${br})`;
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
  // What the game itself printed as ordinary lines (not warnings or errors, nor the browser's own GL notes).
  page.ordinary = [];
  page.on('console', (m) => { if (m.type() === 'log' || m.type() === 'info') page.ordinary.push(m.text()); });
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

function newContext(options = {}) {
  return browser.newContext({ viewport: { width: 780, height: 360 }, deviceScaleFactor: 2, hasTouch: true, ...options });
}

const probe = (page, script) => page.evaluate((s) => Module.probe(s), script);
/** Waits for the main menu's first frame of the page's current document; resolves to its time (ms). */
const menuUp = async (page, timeout = generous) => {
  const handle = await page.waitForFunction(() => window.Module && Module.menuFirstFrameMs, null, { timeout });
  return handle.jsonValue();
};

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
  // Phones that ask before handing the page the device's orientation: asked on the first tap, not before.
  await context.addInitScript(() => {
    window.tiltAsked = 0;
    DeviceOrientationEvent.requestPermission = async () => { window.tiltAsked++; return 'granted'; };
  });
  const page = await openPage(context);
  const served = {};
  page.on('response', (r) => { served[new URL(r.url()).pathname] = r.headers()['content-encoding'] || 'none'; });
  await page.goto(base);
  const ms = await menuUp(page);
  console.log(`web: first menu frame after ${Math.round(ms)} ms`);
  // The game's files came compressed, and the console has none of the game's ordinary lines.
  for (const f of ['/shoreline.js', '/shoreline.wasm', '/shoreline.data'])
    assert.equal(served[f], 'br', `${f} was served with content-encoding ${served[f]}`);
  assert.equal(await page.evaluate(() => window.tiltAsked), 0, 'the tilt permission is asked only on a tap');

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

  assert.equal(await page.evaluate(() => window.tiltAsked), 1, 'the first tap asked for the tilt');

  let start = await atRest();
  const gas = await widget('/DriveControls/Gas'), right = await widget('/DriveControls/Right');
  await cdp.send('Input.dispatchTouchEvent', {
    type: 'touchStart', touchPoints: [{ ...gas, id: 1 }, { ...right, id: 2 }] });
  const ordinaryBefore = page.ordinary.length;
  const frames = await page.evaluate(
    () => new Promise((done) => {
      let n = 0;
      const t0 = performance.now();
      const tick = () => (performance.now() - t0 < 3000 ? (++n, requestAnimationFrame(tick)) : done(n));
      requestAnimationFrame(tick);
    }));
  const cost = await page.evaluate(() => Module.frameCostMs());
  let end = await holdUntil(4, start);
  console.log(`web: level: ${(frames / 3).toFixed(1)} frames/s in headless Chromium, ` +
              `${cost.toFixed(2)} ms per frame on the page's thread`);
  assert.ok(travelled(start, end) >= 4, `the car went only ${travelled(start, end)} m with the gas held`);
  assert.ok(turned(start, end) > 10, `the car turned only ${turned(start, end)} degrees while steering`);
  const rightTurn = Math.sign(((end[3] - start[3] + 540) % 360) - 180);
  assert.deepEqual(page.ordinary.slice(ordinaryBefore), [], 'the level prints no ordinary console lines');
  // The steering finger lifts while the gas finger stays: the car drives on, and turns no more than it
  // does while the wheels straighten.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ ...gas, id: 1 }] });
  const lifted = await where();
  end = await holdUntil(4, lifted);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  assert.ok(travelled(lifted, end) >= 4, `the gas let go with the other finger (${travelled(lifted, end)} m)`);
  assert.ok(turned(lifted, end) < turned(start, lifted),
            `the car kept turning (${turned(lifted, end)} degrees) after the steering finger lifted`);

  // Tilt: the control-mode button cycles buttons -> steering wheel -> tilt -> buttons; in tilt mode the
  // device's orientation steers, straight ahead being how the phone was held when the level started.
  start = await startLevel();
  assert.equal(await probe(page, 'expect active /DriveControls/Right true\nexpect active /DriveControls/Wheel false'), '');
  await tap('/LevelHud/Gameplay/ControlsButton');
  await until('expect active /DriveControls/Wheel true\nexpect active /DriveControls/Right false');
  await tap('/LevelHud/Gameplay/ControlsButton');
  await until('expect active /DriveControls/Wheel false\nexpect active /DriveControls/Right false');
  const orient = (beta, gamma) => page.evaluate(([b, g]) => window.dispatchEvent(
    new DeviceOrientationEvent('deviceorientation', { alpha: 0, beta: b, gamma: g, absolute: false })), [beta, gamma]);
  await orient(40, 5); // the pose the phone is held in: straight ahead
  const tilted = setInterval(() => orient(40, 30).catch(() => {}), 100);
  await page.mouse.move(gas.x, gas.y);
  await page.mouse.down();
  try {
    end = await holdUntil(4, start);
  } finally {
    clearInterval(tilted);
    await page.mouse.up();
  }
  assert.ok(turned(start, end) > 10, `the car turned only ${turned(start, end)} degrees with the phone tilted`);
  assert.equal(Math.sign(((end[3] - start[3] + 540) % 360) - 180), rightTurn, 'tilted right, it turns right');
  await tap('/LevelHud/Gameplay/ControlsButton');
  await until('expect active /DriveControls/Right true');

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
  await page.reload();
  await menuUp(page);
  assert.equal(await probe(page, 'expect store Money 4321'), '');
  await until('expect text Coins "4321"');

  // The save as a file, from the options screen: the download parses as a save with the coins; an upload
  // of a damaged file changes nothing and says why; the good one brings the coins back and is stored.
  const row = '/Canvas/Options/Panel/SaveFiles/Row';
  assert.equal(await probe(page, 'call /Canvas/Options OptionsPanel.Open'), '');
  await until(`expect active ${row} true`);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: generous }), tap(`${row}/Export`)]);
  assert.equal(download.suggestedFilename(), 'shoreline-save.json');
  const exported = readFileSync(await download.path(), 'utf8');
  const saved = JSON.parse(exported);
  assert.equal(saved.format, 'shoreline-save');
  assert.equal(saved.version, 2);
  assert.equal(saved.settings.Money, 4321);
  await until(`expect text ${row}/Message "Save exported as shoreline-save.json"`);
  const upload = async (name, text) => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: generous }), tap(`${row}/Import`)]);
    await chooser.setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  };
  assert.equal(await probe(page, 'store Money 55'), '');
  await upload('damaged.json', exported.slice(0, exported.length / 2));
  await until(`expect text ${row}/Message "Not imported: not a save file (not a JSON object)"`);
  assert.equal(await probe(page, 'expect store Money 55'), '');
  const storedBefore = await page.evaluate(() => Module.savesDone());
  await upload('shoreline-save.json', exported);
  await until(`expect text ${row}/Message "Save imported"`);
  assert.equal(await probe(page, 'expect store Money 4321'), '');
  await until('expect text Coins "4321"');
  await page.waitForFunction((n) => Module.savesDone() > n, storedBefore, { timeout: generous });
  const problems = page.lines.filter((l) => /pageerror|Aborted|exception/i.test(l));
  assert.deepEqual(problems, []);
  await context.close();
});

test('when the browser refuses to store a save the game warns once, plays on, and saves again later', async () => {
  const context = await newContext();
  const page = await openPage(context);
  await page.goto(base);
  await menuUp(page);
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
  await menuUp(page);
  assert.equal(await probe(page, 'expect store Money 4'), '');
  await context.close();
});

test('without browser storage the game warns once and plays on in memory', async () => {
  const context = await newContext();
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  const page = await openPage(context);
  await page.goto(base);
  await menuUp(page);
  assert.equal(await probe(page, 'store Money 77\nexpect store Money 77'), '');
  await page.waitForTimeout(500);
  const warnings = page.lines.filter((l) => /no browser storage/.test(l));
  assert.equal(warnings.length, 1, page.lines.join('\n'));
  assert.match(await page.textContent('#notice'), /no browser storage/, 'the player is told too');
  await context.close();
});

test('a browser storage that never opens times out with a message, and the game plays on', async () => {
  const context = await newContext();
  await context.addInitScript(() => {
    IDBFactory.prototype.open = function () { return {}; }; // a request that never answers
  });
  const page = await openPage(context);
  await page.goto(base);
  await menuUp(page);
  assert.match(await page.textContent('#notice'), /did not open within 10 s/);
  assert.equal(await probe(page, 'store Money 5\nexpect store Money 5'), '');
  await context.close();
});

test('two tabs: the second takes the game over with everything the first committed, and no commit is lost', async () => {
  const context = await newContext();
  const a = await openPage(context);
  await a.goto(base);
  await menuUp(a);
  let saved = await a.evaluate(() => Module.savesDone());
  assert.equal(await probe(a, 'store Money 111'), '');
  await a.waitForFunction((n) => Module.savesDone() > n, saved, { timeout: generous });

  const b = await openPage(context);
  await b.goto(base);
  await b.waitForSelector('#elsewhere', { state: 'visible', timeout: generous });
  assert.match(await b.textContent('#elsewhere'), /open in another tab/);
  assert.equal(await b.evaluate(() => Boolean(window.Module && Module.shorelineApp)), false, 'the game waits');
  // A commit of the first tab that has not reached the browser's storage when the second asks.
  assert.equal(await probe(a, 'store TabA 5'), '');
  await b.click('#continueHere');
  await menuUp(b);
  await a.waitForSelector('#elsewhere', { state: 'visible' });
  assert.match(await a.textContent('#elsewhere'), /now open in another tab/);
  assert.equal(await probe(b, 'expect store Money 111\nexpect store TabA 5'), '');
  saved = await b.evaluate(() => Module.savesDone());
  assert.equal(await probe(b, 'store TabB 7'), '');
  await b.waitForFunction((n) => Module.savesDone() > n, saved, { timeout: generous });
  // The first tab's game has stopped: what it still holds in memory never reaches the save.
  assert.equal(await probe(a, 'store Money 999'), '');
  await a.evaluate(() => Module.ccall('shorelineFlushSave', null, ['number'], [Module.shorelineApp]));
  await a.close();
  await b.close();
  const c = await openPage(context);
  await c.goto(base);
  await menuUp(c);
  assert.equal(await probe(c, 'expect store Money 111\nexpect store TabA 5\nexpect store TabB 7'), '');
  await context.close();
});

test('the page going hidden writes the last commit to the browser storage at once', async () => {
  const context = await newContext();
  const page = await openPage(context);
  await page.goto(base);
  await menuUp(page);
  const saved = await page.evaluate(() => Module.savesDone());
  // Written between two frames; the write starts with the page hiding, before any further frame runs.
  const writing = await page.evaluate(() => {
    Module.probe('store Hidden 3');
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return Module.ccall('shorelineSaving', 'number', ['number'], [Module.shorelineApp]);
  });
  assert.equal(writing, 1, 'the write started when the page was hidden');
  await page.waitForFunction((n) => Module.savesDone() > n, saved, { timeout: generous });
  await context.close();
});

/** CSS-pixel size of every touch target named, on the screen now up (those not shown are left out). */
async function targetSizes(page, paths) {
  return page.evaluate((list) => {
    const out = {};
    for (const p of list) {
      const r = Module.screenRect(p).split(' ').map(Number);
      if (r.length === 4 && r.every(Number.isFinite))
        out[p] = [(r[2] - r[0]) / devicePixelRatio, (r[3] - r[1]) / devicePixelRatio];
    }
    return out;
  }, paths);
}

test('at pixel ratios 1, 2 and 3: touch target sizes, the safe area, the level frame rate', async () => {
  const menuTargets = ['Buy', 'Drive', 'Prev', 'Next'].map((b) => '/Canvas/MainScreen/' + b).concat(
    ['SoundOn', 'SoundOff', 'UnlockAll', 'Store', 'Twitter', 'Facebook', 'Rate'].map((b) => '/Canvas/Common/' + b));
  const screenTargets = ['/Canvas/LevelSelection/Prev', '/Canvas/LevelSelection/Next', '/Canvas/LevelSelection/Back',
                         '/Canvas/Store/Video', '/Canvas/Store/Back'];
  const levelTargets = ['/DriveControls/Gas', '/DriveControls/Brake', '/DriveControls/Left', '/DriveControls/Right',
                        '/LevelHud/Gameplay/PauseButton', '/LevelHud/Gameplay/ControlsButton'];
  for (const dpr of [1, 2, 3]) {
    const context = await newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: dpr });
    const page = await openPage(context);
    await page.goto(base);
    await menuUp(page);
    const sizes = await targetSizes(page, menuTargets);
    assert.equal(await probe(page, 'activate /Canvas/MainScreen false\nactivate /Canvas/LevelSelection true\nframe 2'), '');
    Object.assign(sizes, await targetSizes(page, screenTargets.slice(0, 3)));
    assert.equal(await probe(page, 'activate /Canvas/LevelSelection false\nactivate /Canvas/Store true\nframe 2'), '');
    Object.assign(sizes, await targetSizes(page, screenTargets.slice(3)));
    assert.equal(await probe(page, 'load 1\nexpect scene 1'), '');
    await page.waitForTimeout(3000); // the level settles (its first frames compile shaders)
    Object.assign(sizes, await targetSizes(page, levelTargets));
    const frames = await page.evaluate(() => new Promise((done) => {
      let n = 0;
      const t0 = performance.now();
      const tick = () => (performance.now() - t0 < 3000 ? (++n, requestAnimationFrame(tick)) : done(n));
      requestAnimationFrame(tick);
    }));
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    // A notch on the left (Chromium's safe-area emulation): the HUD's left-edge button moves in by its width.
    const left = async () => Number((await page.evaluate(() => Module.screenRect('/LevelHud/Gameplay/ControlsButton'))).split(' ')[0]);
    const before = await left();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 40, leftMax: 40 } });
    await page.waitForFunction(([was, px]) => Number(Module.screenRect('/LevelHud/Gameplay/ControlsButton').split(' ')[0]) >= was + px - 1,
                               [before, 40 * dpr], { timeout: generous });
    assert.ok(Math.abs((await left()) - before - 40 * dpr) <= 1, `moved ${(await left()) - before} px at DPR ${dpr}`);
    console.log(`web: DPR ${dpr}: canvas ${canvas.join('x')}, level 1 at ${(frames / 3).toFixed(1)} frames/s`);
    console.log(`web: DPR ${dpr}: touch targets (CSS px) ` +
                Object.entries(sizes).map(([p, [w, h]]) => `${p.split('/').slice(-2).join('/')} ${w.toFixed(0)}x${h.toFixed(0)}`).join(', '));
    for (const [path, [w, h]] of Object.entries(sizes))
      assert.ok(Math.min(w, h) >= 44, `${path} is ${w.toFixed(1)} x ${h.toFixed(1)} CSS px at DPR ${dpr}`);
    await context.close();
  }
});

test('slow network: the bar moves as bytes arrive; then installable, and a reload offline starts the game', async () => {
  const context = await newContext();
  const page = await openPage(context);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // Chromium's "Fast 3G": 562.5 ms latency, 1.44 Mbit/s down.
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 562.5, downloadThroughput: (1.6e6 * 0.9) / 8, uploadThroughput: (750e3 * 0.9) / 8 });
  const samples = [];
  const t0 = Date.now();
  const sampling = (async () => {
    for (;;) {
      const [bar, up] = await page.evaluate(() => [window.Module ? Module.loadingBar() : 0,
                                                   Boolean(window.Module && Module.menuFirstFrameMs)])
        .catch(() => [0, false]);
      samples.push([Date.now() - t0, bar]);
      if (up || Date.now() - t0 > 3 * generous) return;
      await new Promise((r) => setTimeout(r, 100));
    }
  })();
  await page.goto(base);
  const ms = await menuUp(page, 3 * generous);
  await sampling;
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  // The bar never goes back, and the downloads alone moved it many times; the longest pause is printed.
  let longest = 0, last = samples[0], moves = 0, where = '';
  for (const s of samples) {
    assert.ok(s[1] >= last[1], `the bar went back from ${last[1]} to ${s[1]}`);
    if (s[1] > last[1]) {
      if (s[0] - last[0] > longest) where = `at ${Math.round(last[1] * 100)} % from ${last[0]} ms`;
      longest = Math.max(longest, s[0] - last[0]);
      last = s;
      if (s[1] < 0.9) ++moves;
    }
  }
  if (samples[samples.length - 1][0] - last[0] > longest) where = `at ${Math.round(last[1] * 100)} % from ${last[0]} ms`;
  longest = Math.max(longest, samples[samples.length - 1][0] - last[0]);
  assert.ok(moves >= 10, `the bar moved only ${moves} times while downloading`);
  console.log(`web: fast 3G: first menu frame after ${Math.round(ms)} ms; the bar stood still ${longest} ms at most (${where})`);

  // Installable: a manifest with its icons and a service worker; Chromium lists no installability errors.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null ||
                                   navigator.serviceWorker.ready.then(() => true), null, { timeout: generous });
  await page.evaluate(() => navigator.serviceWorker.ready);
  // (A test browser's contexts are private windows, which never install: that one reason is the browser's.)
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
  const manifest = await (await page.request.get(base + 'manifest.webmanifest')).json();
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
  // The versioned files are kept once the worker has installed; offline, a reload starts the game.
  await page.waitForFunction(async () => {
    const files = await (await fetch('shoreline-files.json')).json();
    const names = Object.keys(files.files).map((f) => f + '?v=' + files.version);
    for (const n of names) if (!(await caches.match(n))) return false;
    return true;
  }, null, { timeout: generous, polling: 250 });
  await context.setOffline(true);
  await page.reload();
  await menuUp(page);
  assert.equal(await probe(page, 'expect scene MainMenu'), '');
  await context.setOffline(false);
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
  await page.route('**/shoreline.data?*', (route) => route.abort('connectionreset'));
  await page.goto(base);
  await page.waitForSelector('#retry', { state: 'visible' });
  assert.match(await page.textContent('#failed'), /could not be downloaded/);
  await page.unroute('**/shoreline.data?*');
  await page.click('#retry');
  await menuUp(page);
  await page.waitForSelector('#failed', { state: 'hidden' });
  await context.close();
});
