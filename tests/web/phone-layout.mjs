// The browser build on a phone (844x390 and 390x844 CSS pixels at 3 device pixels each, touch):
// every control the test presses is at least 44 CSS pixels in both directions on its side and
// upright, the menus take their upright layout, an arena held upright pauses behind a prompt and
// goes on when the phone is turned back, the controls keep out of the safe margins, and the
// drawing buffer's sharpness follows the quality. The game reports its controls' tap areas when
// the page asks (Module.deadwaveWantTaps). Screenshots of each page in both holds go to the
// output folder.
//
//   node tests/web/phone-layout.mjs SITE_DIR OUT_DIR
// Environment: DEADWAVE_NPM (folder whose node_modules holds puppeteer-core), DEADWAVE_CHROMIUM.
import { createRequire } from 'module';
import fs from 'fs';
import http from 'http';
import path from 'path';
import { execFileSync } from 'child_process';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: phone-layout.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
const require = createRequire(path.resolve(process.env.DEADWAVE_NPM || 'build-web/npm') + '/');
const puppeteer = require('puppeteer-core');
fs.mkdirSync(outDir, { recursive: true });

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const root = path.resolve(siteDir);
  let file = path.normalize(path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
  if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const PORTRAIT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
const UPRIGHT_16_9 = { ...PORTRAIT, width: 360, height: 640 };
const TAP = 44;

const chromium = process.env.DEADWAVE_CHROMIUM || execFileSync('which', ['chromium']).toString().trim();
const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-dev-shm-usage'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const userDataDir = fs.mkdtempSync(path.join(outDir, 'profile-'));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir });
const pageErrors = [];
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.emulate({ viewport: LANDSCAPE, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) Mobile Safari/537.36' });
  const cdp = await page.createCDPSession();
  const tap = async (x, y) => {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(80);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(350);
  };
  const state = () => page.evaluate(() => window.deadwave.state());
  // The controls as the game last reported them, once it reports the form asked for.
  const taps = async (form) => {
    await page.waitForFunction((f) => Module.deadwaveTapTargets && Module.deadwaveTapTargets.form === f,
                               { timeout: 10000, polling: 100 }, form);
    await sleep(250);
    return page.evaluate(() => Module.deadwaveTapTargets);
  };
  const control = (report, suffix) => report.controls.find((c) => c.path.endsWith(suffix));
  const size = (r) => [r[2] - r[0], r[3] - r[1]];
  const centre = (r) => [(r[0] + r[2]) / 2, (r[1] + r[3]) / 2];
  // Presses a control by the middle of its tap area, after checking the area's size.
  const press = async (form, suffix, hold) => {
    const c = control(await taps(form), suffix);
    if (!c) { check(false, `${hold}: ${suffix} is on the screen`); return false; }
    const [w, h] = size(c.area);
    check(w >= TAP - 0.01 && h >= TAP - 0.01, `${hold}: ${suffix} is ${w.toFixed(0)}x${h.toFixed(0)} CSS px to tap`);
    await tap(...centre(c.area));
    return true;
  };
  // Every control on the screen now (the key bindings are for keyboards).
  const allSized = async (form, hold, what) => {
    const small = (await taps(form)).controls.filter((c) => !c.path.includes(' Key ') &&
      (size(c.area)[0] < TAP - 0.01 || size(c.area)[1] < TAP - 0.01));
    check(small.length === 0, `${hold}: every control of ${what} is at least ${TAP} px both ways` +
      (small.length ? ' (' + small.map((c) => c.path + ' ' + size(c.area).map(Math.round).join('x')).join(', ') + ')' : ''));
  };
  const shot = (name) => page.screenshot({ path: path.join(outDir, name + '.png') });

  await page.goto(base, { waitUntil: 'load' });
  await page.waitForFunction(() => window.deadwave && window.Module && Module.calledRun &&
                             window.deadwave.state().scene === 'MainMenu', { timeout: 20000, polling: 100 });
  await page.evaluate(() => { Module.deadwaveWantTaps = true; });

  // 1. The menu on its side: each tab, what it holds, and a control of each kind pressed.
  for (const [form, view, hold] of [['compact', LANDSCAPE, 'landscape'], ['portrait', PORTRAIT, 'portrait'],
    ['portrait', UPRIGHT_16_9, 'portrait 360x640']]) {
    await page.setViewport(view);
    await press(form, '/Maps Tab', hold);
    await allSized(form, hold, 'the map page');
    await shot(`${hold.replace(' ', '-')}-maps`);
    await press(form, 'MapPage/Next', hold);
    await press(form, 'MapPage/Records Next', hold);
    await press(form, 'MapPage/Records Previous', hold);
    await press(form, '/Character Tab', hold);
    await allSized(form, hold, 'the character page');
    await shot(`${hold.replace(' ', '-')}-character`);
    await press(form, 'CustomizePage/Head Next', hold);
    await press(form, 'CustomizePage/Body Colour Previous', hold);
    await press(form, '/Settings Tab', hold);
    await allSized(form, hold, 'the settings page');
    const settings = (await taps(form)).controls.filter((c) => c.path.includes('SettingsPage/'));
    const off = settings.filter((c) => c.drawn[0] < 0 || c.drawn[1] < 0 || c.drawn[2] > view.width || c.drawn[3] > view.height);
    check(settings.length === 14 && off.length === 0, `${hold}: all ${settings.length} of the settings page's controls are on the screen` +
      (off.length ? ' (not: ' + off.map((c) => c.path).join(', ') + ')' : ''));
    await shot(`${hold.replace(' ', '-')}-settings`);
    await press(form, 'SettingsPage/Music', hold);
    await press(form, 'SettingsPage/Text Size', hold);  // opens its list
    await shot(`${hold.replace(' ', '-')}-settings-list`);
    await tap(5, 5);  // a press anywhere closes it
    await press(form, '/Controls Tab', hold);
    await shot(`${hold.replace(' ', '-')}-controls`);
    await press(form, '/Character Tab', hold);
    await press(form, 'CustomizePage/Done', hold);
    await press(form, 'Menu Canvas/Quit', hold);
    await allSized(form, hold, 'the quit dialog');
    await press(form, 'Quit Dialog/Cancel', hold);
  }

  // 2. The safe margins of a notched phone on its side: no control in them.
  await page.setViewport(LANDSCAPE);
  await press('compact', '/Maps Tab', 'landscape');
  await page.evaluate(() => { Module.deadwaveSafeArea = { left: 47, top: 0, right: 47, bottom: 21 }; });
  await sleep(1200);
  const inside = (await taps('compact')).controls.filter((c) =>
    c.drawn[0] < 47 - 0.5 || c.drawn[2] > LANDSCAPE.width - 47 + 0.5 || c.drawn[3] > LANDSCAPE.height - 21 + 0.5);
  check(inside.length === 0, 'controls keep out of the safe margins' + (inside.length ? ': ' + inside.map((c) => c.path).join(', ') : ''));
  await shot('landscape-safe-margins');
  await page.evaluate(() => { Module.deadwaveSafeArea = { left: 0, top: 0, right: 0, bottom: 0 }; });
  await sleep(1200);

  // 3. Sharpness: Low keeps the drawing buffer at 1.5 device pixels a CSS pixel, above it the
  // device's 3. The quality list opens below its dropdown, a fingertip a row.
  const ratio = () => page.evaluate(() => Module.canvas.width / Module.canvas.clientWidth);
  check(Math.abs(await ratio() - 1.5) < 0.02, `at Low the drawing buffer has ${(await ratio()).toFixed(2)} pixels a CSS pixel`);
  await press('compact', '/Settings Tab', 'landscape');
  const quality = control(await taps('compact'), 'SettingsPage/Quality');
  const row = Math.max(quality.drawn[3] - quality.drawn[1], TAP);
  await press('compact', 'SettingsPage/Quality', 'landscape');
  await tap(centre(quality.drawn)[0], quality.drawn[3] + row * 2.5);  // the third quality
  await sleep(1500);
  check(Math.abs(await ratio() - 3) < 0.02, `above Low it has the device's ratio (${(await ratio()).toFixed(2)})`);
  await press('compact', 'SettingsPage/Quality', 'landscape');
  await tap(centre(quality.drawn)[0], quality.drawn[3] + row * 0.5);  // Low again
  await sleep(1500);
  check(Math.abs(await ratio() - 1.5) < 0.02, `back at Low it is 1.5 again (${(await ratio()).toFixed(2)})`);

  // 4. An arena: the pause button, then the phone held upright and turned back.
  await press('compact', '/Maps Tab', 'landscape');
  await press('compact', 'MapPage/Play', 'landscape');
  await page.waitForFunction(() => !['MainMenu', ''].includes(window.deadwave.state().scene), { timeout: 20000, polling: 100 });
  // The loading ad, when one shows, goes away by its close button.
  for (let i = 0; i < 40; ++i) {
    const now = await taps('compact');
    if (control(now, 'ad/close')) await press('compact', 'ad/close', 'landscape');
    else if (control(now, 'Start Screen/Start')) break;
    else await sleep(250);
  }
  await sleep(500);
  await press('compact', 'Start Screen/Start', 'landscape');
  await page.waitForFunction(() => window.deadwave.state().player !== null, { timeout: 10000, polling: 100 });
  await sleep(800);
  const pause = control(await taps('compact'), 'Controls/Pause');
  check(pause && Math.min(...size(pause.area)) >= TAP - 0.01,
        `landscape: the pause button is ${pause ? size(pause.area).map(Math.round).join('x') : 'missing'} CSS px to tap`);
  await shot('landscape-arena');
  await page.setViewport(PORTRAIT);
  const upright = await taps('portrait');
  check(upright.prompt && upright.paused, `held upright the arena pauses behind the prompt (prompt ${upright.prompt}, paused ${upright.paused})`);
  await shot('portrait-arena');
  await page.setViewport(LANDSCAPE);
  const turned = await taps('compact');
  check(!turned.prompt && !turned.paused, `turned back it goes on (prompt ${turned.prompt}, paused ${turned.paused})`);
  await press('compact', 'Controls/Pause', 'landscape');
  check((await taps('compact')).paused, 'the pause button pauses');
  await press('compact', 'Pause Screen/Main Menu', 'landscape');
  await page.waitForFunction(() => window.deadwave.state().scene === 'MainMenu', { timeout: 20000, polling: 100 });
  check(true, 'pause -> Main Menu goes back to the menu');
} catch (err) {
  check(false, 'the run went through: ' + (err && err.message));
  for (const p of await browser.pages()) await p.screenshot({ path: path.join(outDir, 'failure.png') }).catch(() => {});
} finally {
  await browser.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
check(pageErrors.length === 0, 'no page error' + (pageErrors.length ? ': ' + pageErrors.join(' | ') : ''));
if (failures.length) {
  console.error(`phone layout test: ${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('phone layout test: all checks passed');
