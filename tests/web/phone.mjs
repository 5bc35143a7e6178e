// What the browser tests share: the site served as scripts/web-serve.mjs serves it, headless
// chromium with a phone's screen and touch, fingers through the DevTools protocol, the page's
// state hook, checks that are counted, and the screens the tests stop at.
import { createRequire } from 'module';
import fs from 'fs';
import path from 'path';
import { execFileSync } from 'child_process';
import { fileURLToPath, pathToFileURL } from 'url';

import { serveSite } from '../../scripts/web-serve.mjs';

export { serveSite };

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.resolve(process.env.DEADWAVE_NPM || 'build-web/npm') + '/');
export const puppeteer = require('puppeteer-core');

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A phone held in landscape (844 x 390 CSS pixels at 3 device pixels each) and upright.
export const PHONE = { width: 844, height: 390, deviceScaleFactor: Number(process.env.DEADWAVE_DPR || 3), isMobile: true,
  hasTouch: true, isLandscape: true };
export const PHONE_UPRIGHT = { ...PHONE, width: 390, height: 844, isLandscape: false };
export const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36';

export function findChromium() {
  if (process.env.DEADWAVE_CHROMIUM) return process.env.DEADWAVE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set DEADWAVE_CHROMIUM)');
}

export async function launch(outDir, extraArgs = []) {
  const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-gpu-vsync', '--autoplay-policy=user-gesture-required', '--disable-dev-shm-usage', ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(outDir, 'profile-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir });
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, close };
}

// Checks are printed as they go and counted; the closing line says how many passed and failed.
export class Checks {
  constructor() { this.passed = 0; this.failed = []; }
  check(ok, what) {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (ok) ++this.passed; else this.failed.push(what);
    return ok;
  }
  summary(name) {
    console.log(`${name}: ${this.passed} passed, ${this.failed.length} failed`);
    return this.failed.length === 0;
  }
}

export const state = (page) => page.evaluate(() => window.deadwave.state());

export async function waitFor(checks, page, predicate, arg, timeout, what) {
  try {
    await page.waitForFunction(predicate, { timeout, polling: 100 }, arg);
    return true;
  } catch {
    checks.check(false, what + ' (timed out; state ' + JSON.stringify(await state(page).catch(() => null)) + ')');
    return false;
  }
}

export const inScene = (checks, page, scene, timeout, what) =>
  waitFor(checks, page, (s) => window.deadwave && window.deadwave.state().scene === s, scene, timeout, what);

// Fingers with their own ids, as a phone reports them (points in CSS pixels).
export async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 })),
  });
}
export async function tap(cdp, [x, y]) {
  await touch(cdp, 'touchStart', [[x, y]]);
  await sleep(80);
  await touch(cdp, 'touchEnd', []);
}

// A new page with a phone's screen, touch and agent; page errors and console errors are kept in
// `errors`, every console line in `console`.
export async function phonePage(browser, viewport = PHONE) {
  const page = await browser.newPage();
  const errors = [];
  const consoleLines = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    consoleLines.push(m.text());
    if (m.type() === 'error') errors.push('console: ' + m.text());
  });
  await page.emulate({ viewport, userAgent: PHONE_AGENT });
  const cdp = await page.createCDPSession();
  return { page, cdp, errors, console: consoleLines };
}

// The screens a test stops at. Each stop takes a screenshot (OUT/NAME.png) and runs the screen
// checks found in tests/web/screen-checks/*.mjs: each such module exports
// `async function check(screen)`, given { name, page, cdp, viewport, checks, outDir }, and
// checks what every screen must hold (tap-target sizes, the upright layout, safe areas).
let screenChecks = null;
export async function atScreen(screen) {
  if (screenChecks === null) {
    const folder = path.join(here, 'screen-checks');
    const files = fs.existsSync(folder) ? fs.readdirSync(folder).filter((f) => f.endsWith('.mjs')).sort() : [];
    screenChecks = [];
    for (const f of files) screenChecks.push((await import(pathToFileURL(path.join(folder, f)).href)).check);
  }
  await screen.page.screenshot({ path: path.join(screen.outDir, screen.name + '.png') });
  for (const check of screenChecks) await check(screen);
}
