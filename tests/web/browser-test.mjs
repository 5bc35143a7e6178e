// The browser build in headless chromium with a phone's screen and touch: the page reaches the
// main menu, a tap on PLAY goes through the loading screen into the arena, two fingers held on
// the two sticks walk and fire, a reload keeps a stored best score, and no page error happens.
// Screenshots of the menu and the arena are written to the output folder, with the figures
// measured on the way (figures.json).
//
//   node tests/web/browser-test.mjs SITE_DIR OUT_DIR
// Environment: DEADWAVE_NPM (folder whose node_modules holds puppeteer-core), DEADWAVE_CHROMIUM
// (the browser; default: chromium on PATH), DEADWAVE_FPS_SECONDS (length of the frame-rate run),
// DEADWAVE_DESKTOP (the desktop program that replays the page's match; default build/deadwave).
import { createRequire } from 'module';
import fs from 'fs';
import http from 'http';
import path from 'path';
import { execFileSync } from 'child_process';
import { checkPageReplayPlaysNatively } from './page-replay.mjs';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: browser-test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
const require = createRequire(path.resolve(process.env.DEADWAVE_NPM || 'build-web/npm') + '/');
const puppeteer = require('puppeteer-core');
fs.mkdirSync(outDir, { recursive: true });

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  if (process.env.DEADWAVE_CHROMIUM) return process.env.DEADWAVE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set DEADWAVE_CHROMIUM)');
}

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A phone held in landscape: 915 x 412 CSS pixels at 2.625 device pixels each.
const PHONE = { width: 915, height: 412, deviceScaleFactor: Number(process.env.DEADWAVE_DPR || 2.625), isMobile: true, hasTouch: true, isLandscape: true };

async function waitFor(page, predicate, arg, timeout, what) {
  try {
    await page.waitForFunction(predicate, { timeout, polling: 100 }, arg);
    return true;
  } catch {
    check(false, what + ' (timed out; state ' + JSON.stringify(await state(page).catch(() => null)) + ')');
    return false;
  }
}
const state = (page) => page.evaluate(() => window.deadwave.state());

// Touch points through the DevTools protocol: fingers with their own ids, as a phone reports them.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 })),
  });
}
async function tap(cdp, x, y) {
  await touch(cdp, 'touchStart', [[x, y]]);
  await sleep(80);
  await touch(cdp, 'touchEnd', []);
}

const server = await serve(siteDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-gpu-vsync', '--autoplay-policy=user-gesture-required', '--disable-dev-shm-usage'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const userDataDir = fs.mkdtempSync(path.join(outDir, 'profile-'));
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir });
const figures = {};
const pageErrors = [];
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') pageErrors.push('console: ' + m.text()); });
  await page.emulate({ viewport: PHONE, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) Mobile Safari/537.36' });
  const cdp = await page.createCDPSession();

  // 1. The main menu.
  const started = Date.now();
  await page.goto(base, { waitUntil: 'load' });
  const menu = await waitFor(page, () => window.deadwave && window.Module && Module.calledRun &&
                             window.deadwave.state().scene === 'MainMenu', null, 20000, 'the page reaches the main menu');
  // From the start of navigation, as the page itself counts it.
  figures.load_to_menu_ms = Math.round(await page.evaluate(() => performance.now()));
  figures.wall_to_menu_ms = Date.now() - started;
  if (menu) {
    await sleep(500);
    await page.screenshot({ path: path.join(outDir, 'phone-menu.png') });
    check(true, `main menu after ${figures.load_to_menu_ms} ms`);
  }
  const noScroll = await page.evaluate(() => {
    const s = getComputedStyle(document.body);
    return s.touchAction === 'none' && s.overflow === 'hidden' && s.userSelect === 'none';
  });
  check(noScroll, 'the page neither scrolls, zooms nor selects text');

  // 2. PLAY, the loading screen, the arena's start screen, then the character.
  if (menu) {
    const soundBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
    await tap(cdp, PHONE.width * 0.5, PHONE.height * 0.866);
    await sleep(300);
    const soundAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
    check(soundAfter === 'running', `sound runs after the first tap (${soundBefore} before it, ${soundAfter} after)`);
    const arena = await waitFor(page, () => window.deadwave.state().scene === 'Parking Lot' ||
                                window.deadwave.state().scene === 'ParkingLot', null, 20000, 'PLAY loads the arena');
    if (arena) {
      check(true, 'PLAY goes through the loading screen into the arena (' + (await state(page)).scene + ')');
      await sleep(1500);
      await tap(cdp, PHONE.width * 0.36, PHONE.height * 0.54);  // the first character
      const playing = await waitFor(page, () => window.deadwave.state().player !== null, null, 10000,
                                    'a tap on a character starts the match');
      if (playing) {
        await sleep(1000);
        const before = await state(page);
        // 3. Two fingers at once: the left stick walks, the right stick aims and fires.
        const left = [PHONE.width * 0.133, PHONE.height * 0.764];
        const right = [PHONE.width * 0.867, PHONE.height * 0.764];
        await touch(cdp, 'touchStart', [left, right]);
        for (let i = 1; i <= 30; ++i) {
          await touch(cdp, 'touchMove', [[left[0] + Math.min(i, 10) * 4, left[1] - Math.min(i, 10) * 3],
                                         [right[0] - Math.min(i, 10) * 4, right[1] - Math.min(i, 10) * 2]]);
          await sleep(60);
        }
        const during = await state(page);
        await page.screenshot({ path: path.join(outDir, 'phone-arena.png') });
        await touch(cdp, 'touchEnd', []);
        const moved = Math.hypot(during.player[0] - before.player[0], during.player[2] - before.player[2]);
        check(moved > 0.5, `the left finger walks the character (${moved.toFixed(2)} units)`);
        check(during.shots > before.shots, `the right finger fires (${during.shots - before.shots} shots)`);

        // 4. The frame rate in the arena at this size.
        const seconds = Number(process.env.DEADWAVE_FPS_SECONDS || 5);
        const samples = [];
        for (let t = 0; t < seconds; ++t) { await sleep(1000); samples.push((await state(page)).fps); }
        samples.sort((a, b) => a - b);
        figures.arena_fps_median = samples[Math.floor(samples.length / 2)];
        console.log(`info arena at ${PHONE.width}x${PHONE.height}: median ${figures.arena_fps_median.toFixed(1)} fps over ${seconds} s`);
      }
    }
  }

  // 5. A best score stored before a reload is there after it.
  const stored = await page.evaluate(async () => {
    const file = '/home/web_user/.local/share/deadwave/prefs.json';
    const text = FS.analyzePath(file).exists ? FS.readFile(file, { encoding: 'utf8' }) : '{"values": {}}';
    const prefs = JSON.parse(text);
    prefs.values = prefs.values || {};
    prefs.values['Camp'] = { int: 4321 };
    FS.writeFile(file, JSON.stringify(prefs));
    await Module.deadwavePersist();
    return true;
  });
  await page.reload({ waitUntil: 'load' });
  const back = await waitFor(page, () => window.deadwave && Module.calledRun &&
                             window.deadwave.state().scene === 'MainMenu', null, 20000, 'the page comes back after a reload');
  if (back && stored) {
    const best = (await state(page)).best;
    check(best.Camp === 4321, `a reload keeps the stored best score (Camp: ${best.Camp})`);
  }

  // 6. Offline: the service worker has the whole site, so a reload with no network still starts.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, () => window.deadwave && Module.calledRun && window.deadwave.state().scene === 'MainMenu',
                null, 20000, 'the game starts with no network after the first visit');
  if ((await state(page).catch(() => ({}))).scene === 'MainMenu') check(true, 'the game starts offline from the cache');
  await page.setOfflineMode(false);
  check(pageErrors.length === 0, 'no page error' + (pageErrors.length ? ': ' + pageErrors.join(' | ') : ''));

  // 7. A damaged stored copy is set aside and said in the console, and the game starts on defaults.
  const messages = [];
  await page.close();
  const damaged = await browser.newPage();
  damaged.on('console', (m) => messages.push(m.text()));
  await damaged.emulate({ viewport: PHONE });
  await damaged.goto(base, { waitUntil: 'load' });
  // Once in the menu, whose start has saved what it saves, so the damage stays as written.
  await waitFor(damaged, () => window.deadwave && Module.calledRun && window.deadwave.state().scene === 'MainMenu',
                null, 20000, 'the page starts for the damage test');
  await sleep(500);
  await damaged.evaluate(async () => {
    FS.writeFile('/home/web_user/.local/share/deadwave/prefs.json', '{"values": {"Camp": ');
    await Module.deadwavePersist();
  });
  await damaged.reload({ waitUntil: 'load' });
  await waitFor(damaged, () => window.deadwave && Module.calledRun && window.deadwave.state().scene === 'MainMenu',
                null, 20000, 'the game starts on a damaged stored copy');
  check(messages.some((t) => t.includes('set aside')), 'a damaged stored copy is set aside and said in the console');
  check((await state(damaged)).best.Camp === 0, 'a damaged stored copy is not trusted');
  await damaged.close();

  // 8. A browser whose storage cannot keep anything: said once on the page, and the game goes on.
  const noStore = await browser.newPage();
  await noStore.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('storage is off', 'SecurityError'); } });
  });
  await noStore.emulate({ viewport: PHONE });
  await noStore.goto(base, { waitUntil: 'load' });
  const goesOn = await waitFor(noStore, () => window.deadwave && Module.calledRun && window.deadwave.state().scene === 'MainMenu',
                               null, 20000, 'the game starts with no storage');
  const said = await noStore.evaluate(() => document.getElementById('notice').textContent);
  check(goesOn && said === 'best scores will not be kept in this browser', `no storage is said once on the page ("${said}")`);
  await noStore.close();

  // 9. No WebGL2: a page that says so instead of a blank canvas.
  const noGl = await browser.newPage();
  await noGl.evaluateOnNewDocument(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  await noGl.goto(base, { waitUntil: 'load' });
  await sleep(300);
  const glText = await noGl.evaluate(() => document.getElementById('status').innerText);
  check(/needs WebGL 2/.test(glText), `without WebGL2 the page says so ("${glText.split('.')[0]}")`);
  await noGl.close();

  // 10. A desktop browser: the mouse presses PLAY as in the window.
  const desk = await browser.newPage();
  await desk.setViewport({ width: 1280, height: 720 });
  await desk.goto(base + '?map=Camp', { waitUntil: 'load' });
  const deskArena = await waitFor(desk, () => window.deadwave && Module.calledRun && window.deadwave.state().scene === 'Camp',
                                  null, 20000, 'the address\'s map option opens that arena');
  if (deskArena) check(true, 'the address\'s options reach the program (?map=Camp)');
  await desk.goto(base, { waitUntil: 'load' });
  if (await waitFor(desk, () => window.deadwave && Module.calledRun && window.deadwave.state().scene === 'MainMenu',
                    null, 20000, 'the desktop page reaches the main menu')) {
    await desk.mouse.click(640, 720 * 0.866);
    await waitFor(desk, () => window.deadwave.state().scene === 'ParkingLot', null, 20000, 'a mouse click on PLAY loads the arena');
    if ((await state(desk)).scene === 'ParkingLot') check(true, 'a mouse click on PLAY loads the arena');
  }
  // 11. Escape in the menu asks before quitting; quitting leaves a page that offers to play again.
  await desk.goto(base, { waitUntil: 'load' });
  if (await waitFor(desk, () => window.deadwave && Module.calledRun && window.deadwave.state().scene === 'MainMenu',
                    null, 20000, 'the desktop page reaches the main menu again')) {
    await desk.mouse.move(640, 200);
    await desk.keyboard.press('Escape');
    await sleep(400);
    await desk.mouse.click(520, 400);  // the dialog's Quit
    const closed = await waitFor(desk, () => /has closed/.test(document.getElementById('status').innerText), null, 5000,
                                 'quitting says the game has closed');
    if (closed) check(true, 'Escape then Quit closes the game and the page offers to play again');
  }
  await desk.close();

  // 12. A match played in the page replays natively, report for report (page-replay.mjs).
  await checkPageReplayPlaysNatively(browser, base, outDir, check, waitFor);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
if (failures.length) {
  console.error(`browser test: ${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('browser test: all checks passed');
