// Pictures of the browser build on a phone (844x390 CSS pixels at 3 device pixels each, touch),
// at the moments scripts/screenshots takes on the desktop: every arena's start screen, wave 1,
// the first explosion in a seeded autoplay match (invulnerable) and the frenzy wave; each on the
// phone's side and then held upright (where an arena waits behind its prompt to turn the phone).
// The game runs in real time here: the arenas play at once, each in its own browser, and a run
// takes up to ten minutes (wave 5 brings the frenzy; a moment that has not come by its time limit
// is reported as missed).
//
//   node scripts/phone-shots.mjs SITE_DIR OUT_DIR
// Environment: DEADWAVE_NPM (folder whose node_modules holds puppeteer-core), DEADWAVE_CHROMIUM.
import fs from 'fs';
import path from 'path';

import { PHONE, PHONE_UPRIGHT, launch, phonePage, serveSite, sleep, state, tap } from '../tests/web/phone.mjs';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: phone-shots.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const ARENAS = [['Parking Lot', 'ParkingLot'], ['Camp', 'Camp'], ['Gas Station', 'GasStation']];
// The frenzy comes with wave 5, some minutes in; it is pictured 12 s into it.
const BLAST_WAIT_S = 300;
const FRENZY_WAIT_S = 600;

const server = await serveSite(siteDir);
const base = `http://127.0.0.1:${server.address().port}/`;
let failed = 0;
// Browsers still open, closed as well when the run is stopped.
const open = new Set();
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, async () => {
    await Promise.all([...open].map((close) => close().catch(() => {})));
    process.exit(130);
  });
}

// Waits until `predicate(state)` holds, polling the page; false after `seconds`.
async function until(page, predicate, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const s = await state(page).catch(() => null);
    if (s && predicate(s)) return s;
    await sleep(100);
  }
  return null;
}

// The loading ad, when one shows, closed by its button (the page reports where it is).
async function closeAd(page, cdp) {
  for (let i = 0; i < 60; ++i) {
    const s = await state(page);
    if (!s.ad) return;
    const closeButton = await page.evaluate(() => {
      const t = Module.deadwaveTapTargets;
      const c = t && t.controls.find((x) => x.path.endsWith('ad/close'));
      return c ? [(c.area[0] + c.area[2]) / 2, (c.area[1] + c.area[3]) / 2] : null;
    });
    if (closeButton) await tap(cdp, closeButton);
    await sleep(250);
  }
}

// This moment on the phone's side, then upright, then back on its side.
async function shoot(page, name) {
  await page.screenshot({ path: path.join(outDir, `${name}-landscape.png`) });
  await page.setViewport(PHONE_UPRIGHT);
  await sleep(700);
  await page.screenshot({ path: path.join(outDir, `${name}-portrait.png`) });
  await page.setViewport(PHONE);
  await sleep(700);
  console.log(`wrote ${name}-landscape.png and ${name}-portrait.png`);
}

function missed(what) {
  console.log(`missed: ${what}`);
  ++failed;
}

async function arena(index, map, scene) {
  const { browser, close } = await launch(outDir);
  open.add(close);
  try {
    const stem = `phone-${index + 1}-low-`;
    const query = `?map=${encodeURIComponent(map)}&seed=7`;
    {
      // The start screen: the arena frozen, its characters waiting for the choice.
      const { page, cdp } = await phonePage(browser);
      await page.goto(base + query, { waitUntil: 'load' });
      if (!(await until(page, (s) => s.scene === scene, 60))) missed(`${map}: the arena never loaded`);
      await page.evaluate(() => { Module.deadwaveWantTaps = true; });
      await closeAd(page, cdp);
      await sleep(1500);
      await shoot(page, stem + '1-start');
      await page.close();
    }
    // An invulnerable bot: wave 1, the first explosion, the frenzy.
    const { page, cdp } = await phonePage(browser);
    await page.goto(base + query + '&autoplay=1&invulnerable=1', { waitUntil: 'load' });
    if (!(await until(page, (s) => s.scene === scene, 60))) missed(`${map}: the arena never loaded`);
    await page.evaluate(() => { Module.deadwaveWantTaps = true; });
    await closeAd(page, cdp);
    if (!(await until(page, (s) => s.player !== null, 60))) missed(`${map}: the match never began`);
    await sleep(9000);
    await shoot(page, stem + '2-wave1');
    if (await until(page, (s) => s.blast >= 0.05 && s.blast <= 0.3, BLAST_WAIT_S)) await shoot(page, stem + '3-explosion');
    else missed(`${map}: no explosion within ${BLAST_WAIT_S} s`);
    if (await until(page, (s) => s.wave >= 5, FRENZY_WAIT_S)) {
      await sleep(12000);
      await shoot(page, stem + '4-frenzy');
    } else {
      missed(`${map}: no frenzy wave within ${FRENZY_WAIT_S} s`);
    }
  } catch (err) {
    missed(`${map}: ${err && err.message}`);
  } finally {
    open.delete(close);
    await close();
  }
}

try {
  await Promise.all(ARENAS.map(([map, scene], index) => arena(index, map, scene)));
} finally {
  server.close();
}
console.log(failed ? `phone-shots: ${failed} moment(s) missed` : 'phone-shots: every moment taken');
process.exit(failed ? 1 : 0);
