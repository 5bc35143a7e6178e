// The arena's frame rate on a mid-range phone, as near as headless chromium comes to one: the main
// thread slowed 4x (DevTools CPU throttling), an 844 x 390 screen at 3 device pixels, the bot
// playing Gas Station at the default quality, with the sound on (a first tap opens it). Prints
// (and writes to OUT/phone-perf.json) the median and 10th-percentile frame rate and the WebGL
// calls a frame that wait for the GPU (getParameter and the other queries, counted by wrapping
// them before the page loads).
// Two frame rates: the game's frames drawn (the time between the 3D view's clears, which also
// moves with how long each frame's simulation ran before its drawing), and the frames shown (the
// time between the display frames that brought a new picture: the page's own animation-frame
// ticks, each asking whether the game drew since the last one; a game that keeps the page from
// its display frames shows few, however many it draws).
// Not part of scripts/test: it takes about a minute and its figures depend on the machine.
//
//   node tests/web/phone-perf.mjs SITE_DIR OUT_DIR [SECONDS]
import fs from 'fs';
import path from 'path';

import { PHONE, PHONE_AGENT, launch, serveSite, sleep, tap } from './phone.mjs';

const [siteDir, outDir, secondsArg] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: phone-perf.mjs SITE_DIR OUT_DIR [SECONDS]');
  process.exit(2);
}
const seconds = Number(secondsArg || 20);
fs.mkdirSync(outDir, { recursive: true });

// The WebGL2 calls that return the driver's state, so wait for the GPU to catch up.
const WAITING = ['getParameter', 'getError', 'getShaderParameter', 'getProgramParameter', 'getUniformLocation',
  'getAttribLocation', 'getTexParameter', 'getBufferParameter', 'getFramebufferAttachmentParameter',
  'getRenderbufferParameter', 'getIndexedParameter', 'getActiveUniform', 'getActiveAttrib', 'readPixels',
  'finish', 'checkFramebufferStatus', 'isEnabled', 'getSyncParameter', 'clientWaitSync', 'getQueryParameter'];

const server = await serveSite(siteDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const { browser, close } = await launch(outDir);
let result;
try {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
  await page.evaluateOnNewDocument((names) => {
    window.__glCalls = {};
    const proto = WebGL2RenderingContext.prototype;
    for (const name of names) {
      const real = proto[name];
      if (typeof real !== 'function') continue;
      proto[name] = function (...args) {
        const key = name === 'getParameter' ? name + ':0x' + Number(args[0]).toString(16) : name;
        window.__glCalls[key] = (window.__glCalls[key] || 0) + 1;
        return real.apply(this, args);
      };
    }
    // The game's frames: each starts with one clear of the colour buffer (the 3D view's).
    window.__frames = [];
    window.__shown = [];
    let drawnBefore = 0;
    const tick = (t) => {
      if (window.__frames.length !== drawnBefore) window.__shown.push(t);
      drawnBefore = window.__frames.length;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const clear = proto.clear;
    proto.clear = function (mask) {
      if (mask & this.COLOR_BUFFER_BIT) window.__frames.push(performance.now());
      return clear.call(this, mask);
    };
  }, WAITING);
  const cdp = await page.createCDPSession();
  await page.goto(base + '?map=Gas%20Station&autoplay=1&invulnerable=1&seed=7', { waitUntil: 'load' });
  await page.waitForFunction(() => window.deadwave && window.deadwave.state().scene === 'GasStation' &&
                             window.deadwave.state().player !== null, { timeout: 30000, polling: 200 });
  // A player's first touch opens the sound, whose mixing is part of every frame after: a tap
  // on the top edge, right of the middle, clear of the pause button and the walk stick's half.
  await tap(cdp, [PHONE.width / 2 + 40, 6]);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await sleep(4000);  // the throttled page settles
  const start = await page.evaluate(() => {
    window.__glCalls = {};
    window.__frames = [];
    window.__shown = [];
    return window.deadwave.state();
  });
  await sleep(seconds * 1000);
  const end = await page.evaluate(() => ({ state: window.deadwave.state(), calls: window.__glCalls, frames: window.__frames,
                                                   shown: window.__shown, sound: Module.SDL2?.audioContext?.state || 'none' }));
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await page.screenshot({ path: path.join(outDir, 'phone-perf.png') });

  // A rate from the times of the events: the median gap, and the gap nine in ten are shorter than.
  const rates = (times) => {
    const gaps = [];
    for (let i = 1; i < times.length; ++i) gaps.push(times[i] - times[i - 1]);
    gaps.sort((a, b) => a - b);
    const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))];
    return gaps.length ? [Math.round(10000 / at(0.5)) / 10, Math.round(10000 / at(0.9)) / 10] : [0, 0];
  };
  const [drawnMedian, drawnP10] = rates(end.frames);
  const [shownMedian, shownP10] = rates(end.shown);
  const gameFrames = end.state.frames - start.frames;
  const waiting = Object.values(end.calls).reduce((a, b) => a + b, 0);
  result = {
    seconds, frames: gameFrames, zombies_wave: end.state.wave, sound: end.sound,
    fps_median: drawnMedian, fps_p10: drawnP10,
    shown_fps_median: shownMedian, shown_fps_p10: shownP10, shown_frames: end.shown.length,
    waiting_calls_per_frame: Math.round(1000 * waiting / Math.max(1, gameFrames)) / 1000,
    waiting_calls: end.calls,
  };
} finally {
  await close();
  server.close();
}
fs.writeFileSync(path.join(outDir, 'phone-perf.json'), JSON.stringify(result, null, 2) + '\n');
console.log(`phone-perf: Gas Station, 4x slower main thread, ${PHONE.width}x${PHONE.height} at DPR ${PHONE.deviceScaleFactor}: ` +
            `drawn: median ${result.fps_median} fps, 10th percentile ${result.fps_p10} fps; ` +
            `shown: median ${result.shown_fps_median} fps, 10th percentile ${result.shown_fps_p10} fps; ` +
            `${result.waiting_calls_per_frame} waiting WebGL calls a frame over ${result.frames} frames; sound ${result.sound}`);
console.log(JSON.stringify(result.waiting_calls));
