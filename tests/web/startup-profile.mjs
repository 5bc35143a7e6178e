// Where the page's start-up goes on a mid-range phone, as near as headless chromium comes to one:
// the main thread slowed 4x (DevTools CPU throttling), an 844 x 390 screen at 3 device pixels, a
// first visit (nothing cached). From the address to the main menu's first frames it records a
// trace and a sampled CPU profile of the main thread, and prints:
//   - the main thread's busy time and its tasks over 50 ms (what Lighthouse counts as blocking),
//   - the trace's time by kind (script, wasm compile, style and layout, paint, GC, ...),
//   - the profile's functions by total and by own time.
// With a build linked with --profiling-funcs (DEADWAVE_WEB_PROFILING=1 ./scripts/web) the
// game's own functions have their names; without, they show as wasm-function[N].
// With --tap it records the player's first tap on the menu instead (the page opens its sound
// then): the window from just before the tap to 3 s after, plus the longest gaps between the
// frames the game drew in it.
// Not part of scripts/test: its figures depend on the machine.
//
//   node tests/web/startup-profile.mjs SITE_DIR OUT_DIR [RATE] [--tap]
import fs from 'fs';
import path from 'path';

import { PHONE, PHONE_AGENT, launch, serveSite, sleep, tap } from './phone.mjs';

const tapMode = process.argv.includes('--tap');
const [siteDir, outDir, rateArg] = process.argv.slice(2).filter((a) => a !== '--tap');
if (!siteDir || !outDir) {
  console.error('usage: startup-profile.mjs SITE_DIR OUT_DIR [RATE] [--tap]');
  process.exit(2);
}
const rate = Number(rateArg || 4);
fs.mkdirSync(outDir, { recursive: true });

const server = await serveSite(siteDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const { browser, close } = await launch(outDir);
let profile, traceFile = path.join(outDir, 'startup-trace.json'), menuAt = 0, scenes = [], gaps = [];
try {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
  await page.evaluateOnNewDocument(() => {
    window.__scenes = [];
    const ask = () => {
      const s = window.deadwave ? window.deadwave.state().scene : 'none';
      if (window.__scenes[window.__scenes.length - 1]?.[0] !== s) window.__scenes.push([s, Math.round(performance.now())]);
      if (s !== 'MainMenu') setTimeout(ask, 5);
    };
    ask();
  });
  const cdp = await page.createCDPSession();
  const record = async () => {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await page.tracing.start({ path: traceFile, categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline',
      'v8', 'v8.wasm', 'blink.user_timing', 'loading', 'toplevel', 'disabled-by-default-v8.compile'] });
    await cdp.send('Profiler.start');
  };
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  if (!tapMode) await record();
  await page.goto(base, { waitUntil: 'load' });
  await page.waitForFunction(() => window.deadwave && window.deadwave.state().scene === 'MainMenu',
                             { timeout: 120000, polling: 50 });
  menuAt = await page.evaluate(() => performance.now());
  if (tapMode) {
    await sleep(3000);  // the menu settles
    await record();
    // The game's frames: each starts with one clear of the colour buffer (the 3D view's).
    await page.evaluate(() => {
      window.__frames = [];
      const proto = WebGL2RenderingContext.prototype, clear = proto.clear;
      proto.clear = function (mask) {
        if (mask & this.COLOR_BUFFER_BIT) window.__frames.push(performance.now());
        return clear.call(this, mask);
      };
    });
    await sleep(300);
    await tap(cdp, [PHONE.width / 2, 12]);  // the backdrop above the title: no control
    await sleep(3000);
    const frames = await page.evaluate(() => window.__frames);
    for (let i = 1; i < frames.length; ++i) gaps.push(Math.round(frames[i] - frames[i - 1]));
  } else {
    await sleep(1000);  // the menu's first frames
  }
  ({ profile } = await cdp.send('Profiler.stop'));
  await page.tracing.stop();
  scenes = await page.evaluate(() => window.__scenes);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
} finally {
  await close();
  server.close();
}
fs.writeFileSync(path.join(outDir, 'startup.cpuprofile'), JSON.stringify(profile));

// ---------------------------------------------------------------- the trace
const events = JSON.parse(fs.readFileSync(traceFile, 'utf8')).traceEvents;
const mainThread = (() => {
  const named = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' &&
    events.some((f) => f.pid === e.pid && f.name === 'TracingStartedInBrowser' || (f.pid === e.pid && f.name === 'navigationStart')));
  return named || events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
})();
const onMain = events.filter((e) => e.pid === mainThread.pid && e.tid === mainThread.tid && e.ph === 'X' && e.dur);
const nav = events.find((e) => e.name === 'navigationStart' && e.pid === mainThread.pid) || onMain[0];
const t0 = nav.ts;
// The outermost task events (a task's event may hold another's).
const tasks = [];
for (const e of onMain.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask')
  .sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
  const last = tasks[tasks.length - 1];
  if (!last || e.ts >= last.ts + last.dur) tasks.push(e);
}
const busy = tasks.reduce((s, e) => s + e.dur, 0) / 1000;
const ms = (us) => Math.round(us / 100) / 10;
console.log(`startup-profile: ${rate}x slower main thread, main menu at ${Math.round(menuAt)} ms ` +
            `(${scenes.map(([s, t]) => `${s}@${t}`).join(' -> ')})`);
if (tapMode) {
  const sorted = [...gaps].sort((a, b) => b - a);
  console.log(`first tap: ${gaps.length} frames drawn in the 3.3 s around it; longest gaps ${sorted.slice(0, 6).join(', ')} ms`);
}
const longest = (count) => [...tasks].sort((a, b) => b.dur - a.dur).slice(0, count).map((e) => ms(e.dur)).join(', ');
console.log(`main thread busy ${Math.round(busy)} ms in ${tasks.length} tasks (longest ${longest(5)} ms); ` +
            `${tasks.filter((e) => e.dur > 50000).length} over 50 ms, blocking ${Math.round(tasks.reduce((s, e) => s + Math.max(0, e.dur - 50000), 0) / 1000)} ms`);
// Events directly inside each task, by name: where the tasks' time goes.
const byKind = new Map();
for (const task of tasks) {
  const end = task.ts + task.dur;
  const inner = onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= end);
  // only the outermost events inside the task
  inner.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  let reach = 0;
  for (const e of inner) {
    if (e.ts < reach) continue;
    reach = e.ts + e.dur;
    const key = e.name + (e.name === 'EvaluateScript' || e.name === 'v8.compile' ? ' ' + path.basename(e.args?.data?.url || '') : '');
    byKind.set(key, (byKind.get(key) || 0) + e.dur);
  }
}
console.log('main-thread time by kind (outermost events in tasks):');
for (const [k, v] of [...byKind].sort((a, b) => b[1] - a[1]).slice(0, 14)) console.log(`  ${ms(v).toFixed(1).padStart(8)} ms  ${k}`);
console.log('tasks over 50 ms (start after navigation, duration):');
for (const t of tasks.filter((e) => e.dur > 50000)) {
  const end = t.ts + t.dur;
  const top = onMain.filter((e) => e !== t && e.ts >= t.ts && e.ts + e.dur <= end).sort((a, b) => b.dur - a.dur)[0];
  console.log(`  at ${ms(t.ts - t0)} ms: ${ms(t.dur)} ms${top ? ' (' + top.name + ')' : ''}`);
}

// ---------------------------------------------------------------- the profile
const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
const self = new Map(), total = new Map();
const dt = profile.timeDeltas;
const label = (n) => (n.callFrame.functionName || '(anonymous)') +
  (n.callFrame.url ? ' ' + path.basename(n.callFrame.url).replace(/\.[0-9a-f]{16}\./, '.') : '');
for (let i = 0; i < profile.samples.length; ++i) {
  const d = (dt[i + 1] ?? 0) / 1000;
  let id = profile.samples[i];
  const n = nodes.get(id);
  if (n.callFrame.functionName === '(idle)' || n.callFrame.functionName === '(program)') continue;
  self.set(label(n), (self.get(label(n)) || 0) + d);
  const seen = new Set();
  while (id !== undefined) {
    const l = label(nodes.get(id));
    if (!seen.has(l)) { seen.add(l); total.set(l, (total.get(l) || 0) + d); }
    id = parent.get(id);
  }
}
const show = (title, map, count) => {
  console.log(title);
  for (const [k, v] of [...map].sort((a, b) => b[1] - a[1]).slice(0, count)) console.log(`  ${v.toFixed(1).padStart(8)} ms  ${k}`);
};
show('functions by total time:', total, 40);
show('functions by own time:', self, 25);

// The call tree, with the exception trampolines between wasm frames folded away: each function's
// total time under its caller, down to the calls that take at least 1% of the samples.
const TRAMPOLINE = /^(invoke_|dynCall_|js-to-wasm|wasm-to-js|ret\.<computed>)/;
const tree = { name: '(all)', total: 0, kids: new Map() };
const short = (n) => (n.callFrame.functionName || '(anonymous)').replace(/std::__2::/g, '').replace(/\(.*$/, '');
for (let i = 0; i < profile.samples.length; ++i) {
  const d = (dt[i + 1] ?? 0) / 1000;
  const chain = [];
  for (let id = profile.samples[i]; id !== undefined; id = parent.get(id)) chain.push(nodes.get(id));
  chain.reverse();
  if (['(idle)', '(program)'].includes(chain[chain.length - 1].callFrame.functionName)) continue;
  let at = tree;
  at.total += d;
  for (const n of chain) {
    if (TRAMPOLINE.test(n.callFrame.functionName) || n.callFrame.functionName === '(root)') continue;
    const k = short(n);
    if (!at.kids.has(k)) at.kids.set(k, { name: k, total: 0, kids: new Map() });
    at = at.kids.get(k);
    at.total += d;
  }
}
const floor = tree.total / 100;
console.log(`call tree (at least ${floor.toFixed(1)} ms):`);
(function walk(node, depth) {
  for (const kid of [...node.kids.values()].sort((a, b) => b.total - a.total)) {
    if (kid.total < floor) continue;
    console.log(`  ${kid.total.toFixed(1).padStart(8)} ms  ${'  '.repeat(depth)}${kid.name}`);
    walk(kid, depth + 1);
  }
})(tree, 0);

// What ran in each task over 50 ms: the profile's samples inside it, by the functions they were in
// (the frame loop's and the runtime's own frames left out), most time first.
const GENERIC = /^(\(root\)|\(program\)|\(idle\)|\(anonymous\)|main|RunWindow|callUserCallback|doRewind|maybeStopUnwind|doRun|callMain|Module\._main|run|runCaller|removeRunDependency)$/;
const sampleTimes = [];
for (let i = 0, t = profile.startTime; i < profile.samples.length; ++i) { t += dt[i]; sampleTimes.push(t); }
console.log('what the tasks over 50 ms ran:');
for (const task of tasks.filter((e) => e.dur > 50000)) {
  const inTask = new Map();
  let count = 0;
  for (let i = 0; i < profile.samples.length; ++i) {
    if (sampleTimes[i] < task.ts || sampleTimes[i] > task.ts + task.dur) continue;
    ++count;
    const seen = new Set();
    for (let id = profile.samples[i]; id !== undefined; id = parent.get(id)) {
      const n = nodes.get(id);
      const k = short(n);
      if (TRAMPOLINE.test(n.callFrame.functionName) || GENERIC.test(k) || seen.has(k)) continue;
      seen.add(k);
      inTask.set(k, (inTask.get(k) || 0) + 1);
    }
  }
  const top = [...inTask].sort((a, b) => b[1] - a[1]).slice(0, 6).map(([k, c]) => `${k} ${Math.round(100 * c / Math.max(1, count))}%`);
  console.log(`  at ${ms(task.ts - t0)} ms, ${ms(task.dur)} ms: ${top.join(', ')}`);
}
