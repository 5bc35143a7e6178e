// The browser build in headless chromium, played as a phone player plays it: one page load
// answers its state while it loads, reaches the main menu, and plays three matches by touch in
// Camp, ending the first by the character's death, the second by pause -> Restart and the third
// by pause -> Main Menu, then watches the best run from the map page; no page error happens on
// the way, and the engine's debug lines stay out of the console. Then: a scripted gamepad presses
// PLAY, each bad address option shows the program's own message with a way back to the menu,
// ?log=1 shows the game's log, a reload keeps a best score, the game starts offline, a damaged
// or missing store and a browser without WebGL2 are said, a desktop browser plays by mouse, and
// a bot match played in the page replays natively (page-replay.mjs).
// Screenshots of every screen stopped at, and figures.json, go to the output folder.
//
//   node tests/web/browser-test.mjs SITE_DIR OUT_DIR
// Environment: DEADWAVE_NPM (folder whose node_modules holds puppeteer-core), DEADWAVE_CHROMIUM
// (the browser; default: chromium on PATH), DEADWAVE_FPS_SECONDS (length of the frame-rate run),
// DEADWAVE_DESKTOP (the desktop program that replays the page's match; default build/deadwave).
import fs from 'fs';
import path from 'path';

import { checkPageReplayPlaysNatively } from './page-replay.mjs';
import { Checks, PHONE, atScreen, inScene, launch, phonePage, serveSite, sleep, state, tap, touch, waitFor }
  from './phone.mjs';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: browser-test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

// Where the controls are on an 844 x 390 landscape screen, in CSS pixels (the interface is laid
// out for its reference screen and scaled to fit, so these follow from the screenshots).
const AT = {
  mapNext: [611, 189], play: [421, 338], watchBest: [594, 338],
  adClose: [816, 27], firstCharacter: [323, 210],
  pause: [819, 23], resume: [421, 151], pauseRestart: [421, 195], pauseMainMenu: [421, 281],
  overRestart: [335, 270], overMainMenu: [508, 270],
  leftStick: [92, 298], rightStick: [752, 298],
};

// The standard gamepad's buttons, as the Gamepad API numbers them.
const PAD_A = 0, PAD_DOWN = 13, PAD_RIGHT = 15;

const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);
const figures = {};
// The engine's fixed debug lines, which belong in the page's log and not in the console.
const DEBUG_LINES = ['Inside While loop', 'HEREE', '0.35', 'HandleAdLoaded event received'];

const server = await serveSite(siteDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const { browser, close } = await launch(outDir);

async function frames(page) { return (await state(page)).frames; }

// The frame loop still runs: frames go on being drawn over a second.
async function loopAlive(page, what) {
  const before = await frames(page);
  await sleep(1000);
  const after = await frames(page);
  return check(after > before + 5, `${what}: the frame loop goes on (${after - before} frames in 1 s)`);
}

// From the arena's start screen: close the loading ad if it shows, then tap the character. The
// ad arrives after a load time of its own, so it may cover the screen only after the first look;
// a tap that lands on it is then tapped again, as a player would.
async function chooseCharacter(p, screenName) {
  const { page, cdp } = p;
  await sleep(800);
  for (let attempt = 0; attempt < 4; ++attempt) {
    if ((await state(page)).ad) {
      await atScreen({ ...p, name: screenName + '-ad', viewport: PHONE, checks, outDir });
      await tap(cdp, AT.adClose);
      await waitFor(checks, page, () => !window.deadwave.state().ad, null, 5000, 'the loading ad closes by its ×');
      await sleep(400);
    }
    if (attempt === 0) await atScreen({ ...p, name: screenName, viewport: PHONE, checks, outDir });
    await tap(cdp, AT.firstCharacter);
    try {
      await page.waitForFunction(() => window.deadwave.state().player !== null, { timeout: 2500, polling: 100 });
      return true;
    } catch { /* the ad came up over the start screen: close it and tap again */ }
  }
  return waitFor(checks, page, () => window.deadwave.state().player !== null, null, 5000,
                 'a tap on a character starts the match');
}

async function pauseAnd(p, button, screenName) {
  const { page, cdp } = p;
  await tap(cdp, AT.pause);
  if (!await waitFor(checks, page, () => window.deadwave.state().paused, null, 5000, 'the pause button pauses')) return false;
  await sleep(300);
  await atScreen({ ...p, name: screenName, viewport: PHONE, checks, outDir });
  await tap(cdp, button);
  return true;
}

// The right thumb aims one way after another, 1.5 s each, while the character stands: it fires
// at whatever comes that way, until it falls (the crowd in Camp brings it down in about 30 s).
async function standAndFireUntilDeath(p, timeoutMs) {
  const { page, cdp } = p;
  const [cx, cy] = AT.rightStick;
  const until = Date.now() + timeoutMs;
  let s = await state(page);
  for (let turn = 0; Date.now() < until && s.player !== null && s.health > 0; ++turn) {
    const angle = turn * Math.PI / 4;
    const aim = [cx + 45 * Math.cos(angle), cy + 45 * Math.sin(angle)];
    await touch(cdp, 'touchStart', [[cx, cy]]);
    await touch(cdp, 'touchMove', [aim]);
    for (let t = 0; t < 15 && s.player !== null && s.health > 0; ++t) {
      await sleep(100);
      s = await state(page);
    }
    await touch(cdp, 'touchEnd', []);
  }
  return s;
}

try {
  // ------------------------------------------------------------ one page load, many matches
  const phone = await phonePage(browser);
  const { page, cdp } = phone;
  // The state hook is asked every few milliseconds from the first moment: it must answer
  // ("Loading" until the game runs), never throw.
  await page.evaluateOnNewDocument(() => {
    window.__asked = { scenes: [], errors: [] };
    const ask = () => {
      try {
        if (window.deadwave) {
          const scene = window.deadwave.state().scene;
          if (window.__asked.scenes[window.__asked.scenes.length - 1] !== scene) window.__asked.scenes.push(scene);
        }
      } catch (e) {
        window.__asked.errors.push(String(e));
      }
      if (!window.__asked.scenes.includes('MainMenu')) setTimeout(ask, 5);
    };
    ask();
  });
  // The game's code compiles while it downloads.
  await page.evaluateOnNewDocument(() => {
    const streaming = WebAssembly.instantiateStreaming;
    window.__streamed = [];
    WebAssembly.instantiateStreaming = function (source, ...rest) {
      Promise.resolve(source).then((r) => window.__streamed.push(r.url));
      return streaming.call(this, source, ...rest);
    };
  });
  const responses = [];
  page.on('response', (r) => responses.push({ url: r.url(), headers: r.headers() }));
  const started = Date.now();
  await page.goto(base, { waitUntil: 'load' });
  const menu = await inScene(checks, page, 'MainMenu', 20000, 'the page reaches the main menu');
  figures.load_to_menu_ms = Math.round(await page.evaluate(() => performance.now()));
  figures.wall_to_menu_ms = Date.now() - started;
  const asked = await page.evaluate(() => window.__asked);
  check(asked.errors.length === 0 && asked.scenes[0] === 'Loading' && asked.scenes.includes('MainMenu'),
        `the state hook answers while the page loads (${asked.scenes.join(' -> ')}` +
        (asked.errors.length ? `; threw ${asked.errors[0]}` : '') + ')');
  if (!menu) throw new Error('no main menu');
  check(true, `main menu after ${figures.load_to_menu_ms} ms`);
  const loaded = await page.evaluate(() => ({
    streamed: window.__streamed,
    bytes: performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
      .reduce((sum, e) => sum + e.transferSize, 0),
  }));
  figures.download_bytes = loaded.bytes;
  check(loaded.streamed.some((u) => /deadwave\.[0-9a-f]{16}\.wasm$/.test(u)),
        `the game's code compiles as it downloads (${loaded.streamed.map((u) => path.basename(u)).join(', ')})`);
  const wasm = responses.find((r) => /deadwave\.[0-9a-f]{16}\.wasm$/.test(r.url));
  check(wasm && wasm.headers['content-type'] === 'application/wasm' && wasm.headers['content-encoding'] === 'br' &&
        /immutable/.test(wasm.headers['cache-control'] || ''),
        `the code comes compressed, as application/wasm, kept a year (${wasm && [wasm.headers['content-encoding'], wasm.headers['cache-control']].join('; ')})`);
  check(loaded.bytes > 0 && loaded.bytes <= 4 * 1024 * 1024, `the first visit downloads ${(loaded.bytes / 1048576).toFixed(2)} MB`);
  const installable = await cdp.send('Page.getInstallabilityErrors');
  check(installable.installabilityErrors.length === 0, 'the browser finds the page installable' +
        (installable.installabilityErrors.length ? ': ' + JSON.stringify(installable.installabilityErrors) : ''));
  await sleep(400);
  await atScreen({ ...phone, name: 'phone-menu', viewport: PHONE, checks, outDir });
  const noScroll = await page.evaluate(() => {
    const s = getComputedStyle(document.body);
    return s.touchAction === 'none' && s.overflow === 'hidden' && s.userSelect === 'none';
  });
  check(noScroll, 'the page neither scrolls, zooms nor selects text');

  const soundBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
  check(soundBefore === 'none', `no audio output is made before the first tap (${soundBefore})`);

  // Match 1: Camp, chosen on the map page; ended by the character's death.
  await tap(cdp, AT.mapNext);
  await sleep(300);
  const soundAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
  check(soundAfter === 'running', `sound runs after the first tap (${soundAfter})`);
  await atScreen({ ...phone, name: 'phone-map-camp', viewport: PHONE, checks, outDir });
  await tap(cdp, AT.play);
  if (await inScene(checks, page, 'Camp', 20000, 'PLAY loads Camp') && await chooseCharacter(phone, 'phone-camp-start')) {
    check(true, 'match 1 starts by touch');
    await sleep(800);
    // Two fingers at once: the left stick walks, the right stick aims and fires.
    const before = await state(page);
    const [lx, ly] = AT.leftStick, [rx, ry] = AT.rightStick;
    await touch(cdp, 'touchStart', [[lx, ly], [rx, ry]]);
    for (let i = 1; i <= 20; ++i) {
      const k = Math.min(i, 10);
      await touch(cdp, 'touchMove', [[lx + k * 4, ly - k * 3], [rx - k * 4, ry - k * 2]]);
      await sleep(60);
    }
    const during = await state(page);
    await atScreen({ ...phone, name: 'phone-arena', viewport: PHONE, checks, outDir });
    await touch(cdp, 'touchEnd', []);
    const moved = Math.hypot(during.player[0] - before.player[0], during.player[2] - before.player[2]);
    check(moved > 0.5, `the left finger walks the character (${moved.toFixed(2)} units)`);
    check(during.shots > before.shots, `the right finger fires (${during.shots - before.shots} shots)`);

    const seconds = Number(process.env.DEADWAVE_FPS_SECONDS || 4);
    const samples = [];
    for (let t = 0; t < seconds; ++t) { await sleep(1000); samples.push((await state(page)).fps); }
    samples.sort((a, b) => a - b);
    figures.arena_fps_median = samples[Math.floor(samples.length / 2)];
    console.log(`info Camp at ${PHONE.width}x${PHONE.height}: median ${figures.arena_fps_median.toFixed(1)} fps over ${seconds} s`);

    // A best run needs a score: a match that ends at 0 is played again from the game-over
    // screen's Restart (three tries).
    let end;
    for (let attempt = 1; attempt <= 3; ++attempt) {
      end = await standAndFireUntilDeath(phone, 120000);
      check(end.player === null || end.health <= 0, `match 1 ends by the character's death (try ${attempt}: score ${end.score}, wave ${end.wave})`);
      await sleep(3000);  // the page used to die 2-3 s after a match ended
      await atScreen({ ...phone, name: 'phone-game-over', viewport: PHONE, checks, outDir });
      await loopAlive(page, 'after the game-over screen');
      if (end.score > 0 || attempt === 3) break;
      await tap(cdp, AT.overRestart);
      await sleep(1500);
      if (!await chooseCharacter(phone, 'phone-camp-again')) break;
    }
    figures.match1_score = end.score;
    check(phone.errors.length === 0, 'no page error after match 1' + (phone.errors.length ? ': ' + phone.errors.join(' | ') : ''));
    const sound = await page.evaluate(() => {
      const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
      return { kind: node && node.kind, played: node ? node.blocksPlayed : 0 };
    });
    check(sound.kind === 'worklet' && sound.played > 10,
          `the sound plays through the AudioWorklet (${sound.kind}, ${sound.played} blocks played)`);

    // Match 2: Restart from the game-over screen; ended by pause -> Restart.
    await tap(cdp, AT.overRestart);
    await sleep(1500);
    if (await inScene(checks, page, 'Camp', 20000, 'Restart reloads Camp') && await chooseCharacter(phone, 'phone-camp-restart')) {
      check(true, 'match 2 starts after Restart on the game-over screen');
      await sleep(2000);
      if (await pauseAnd(phone, AT.pauseRestart, 'phone-paused')) {
        await sleep(3000);
        const s = await state(page);
        check(s.scene === 'Camp' && s.player === null && !s.paused, `pause -> Restart ends match 2 and starts Camp again (${s.scene})`);
        await loopAlive(page, 'after pause -> Restart');
      }
      // Match 3: ended by pause -> Main Menu.
      if (await chooseCharacter(phone, 'phone-camp-third')) {
        check(true, 'match 3 starts');
        await sleep(2000);
        if (await pauseAnd(phone, AT.pauseMainMenu, 'phone-paused-2')) {
          if (await inScene(checks, page, 'MainMenu', 20000, 'pause -> Main Menu goes back to the menu')) {
            check(true, 'pause -> Main Menu ends match 3 in the main menu');
            await sleep(3000);
            await loopAlive(page, 'after pause -> Main Menu');
          }
        }
      }
    }
    check(phone.errors.length === 0, 'no page error after three matches' + (phone.errors.length ? ': ' + phone.errors.join(' | ') : ''));

    // The best run, watched from Camp's map page.
    if ((await state(page)).scene === 'MainMenu') {
      await sleep(500);
      await tap(cdp, AT.mapNext);
      await sleep(500);
      await atScreen({ ...phone, name: 'phone-map-best-run', viewport: PHONE, checks, outDir });
      if (figures.match1_score > 0) {
        await tap(cdp, AT.watchBest);
        if (await waitFor(checks, page, () => window.deadwave.state().watching === true, null, 20000,
                          'Watch best run plays the best run')) {
          await sleep(4000);
          const w = await state(page);
          await atScreen({ ...phone, name: 'phone-watching', viewport: PHONE, checks, outDir });
          check(w.scene === 'Camp' && w.watching, `watching the best run of Camp (${w.scene})`);
          check(Array.isArray(w.player) && w.health > 0, `while watching the state has the watched character (${JSON.stringify(w.player)})`);
          check(typeof w.replayStatus === 'string' && w.replayStatus.startsWith('Replay: Camp') && !w.replayStatus.includes('diverges'),
                `the best run, played by touch, is watched as it was played (${w.replayStatus})`);
          await loopAlive(page, 'while watching');
          // On a touch screen the bar is fingertip buttons, Quit among them, which goes back to the menu.
          await page.evaluate(() => { Module.deadwaveWantTaps = true; });
          await sleep(800);
          const bar = (await page.evaluate(() => Module.deadwaveTapTargets)).controls.filter((c) => c.path.startsWith('Replay Bar/'));
          const small = bar.filter((c) => c.drawn[2] - c.drawn[0] < 44 - 0.01 || c.drawn[3] - c.drawn[1] < 44 - 0.01);
          check(bar.length === 7 && small.length === 0, `the watch bar's ${bar.length} buttons are at least 44 CSS px` +
                (small.length ? ' (not: ' + small.map((c) => c.path).join(', ') + ')' : ''));
          const quit = bar.find((c) => c.path === 'Replay Bar/Quit');
          if (check(quit !== undefined, 'the watch bar has Quit on a touch screen')) {
            await tap(cdp, [(quit.area[0] + quit.area[2]) / 2, (quit.area[1] + quit.area[3]) / 2]);
            await inScene(checks, page, 'MainMenu', 10000, "the watch bar's Quit goes back to the menu");
          }
        }
      } else {
        check(false, 'match 1 scored nothing, so there is no best run to watch');
      }
    }
  }
  check(phone.errors.length === 0, 'no page error in the whole page load' + (phone.errors.length ? ': ' + phone.errors.join(' | ') : ''));
  check(!phone.console.some((t) => /ScriptProcessorNode is deprecated/.test(t)), 'no script processor is made for the sound');
  const debugInConsole = phone.console.filter((t) => DEBUG_LINES.includes(t));
  check(debugInConsole.length === 0, `the engine's debug lines stay out of the console (${debugInConsole.length} there)`);
  const kept = await page.evaluate(() => window.deadwave.log());
  check(kept.includes('HEREE') && kept.length <= 400, `they are kept in the page's bounded log (${kept.length} lines)`);
  await page.close();

  // ------------------------------------------------------------ a gamepad
  const pad = await phonePage(browser);
  await pad.page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const gamepad = { id: 'Scripted pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
      axes: [0, 0, 0, 0], buttons, timestamp: 0 };
    navigator.getGamepads = () => [gamepad, null, null, null];
    window.__pad = {
      connect() {
        const e = new Event('gamepadconnected');
        Object.defineProperty(e, 'gamepad', { value: gamepad });
        window.dispatchEvent(e);
      },
      set(button, down) {
        buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
        gamepad.timestamp = performance.now();
      },
    };
  });
  await pad.page.goto(base, { waitUntil: 'load' });
  if (await inScene(checks, pad.page, 'MainMenu', 20000, 'the page reaches the menu for the gamepad')) {
    await pad.page.evaluate(() => window.__pad.connect());
    await sleep(800);
    const press = async (button) => {
      await pad.page.evaluate((b) => window.__pad.set(b, true), button);
      await sleep(200);
      await pad.page.evaluate((b) => window.__pad.set(b, false), button);
      await sleep(350);
    };
    // A shows the focus (on the Maps tab), the arrows walk it down and right to PLAY.
    for (const button of [PAD_A, PAD_DOWN, PAD_DOWN, PAD_RIGHT]) await press(button);
    const seen = await pad.page.evaluate(() => window.deadwave.log().filter((l) => l.startsWith('window: gamepad')));
    check(seen.length === 1, `SDL sees the scripted pad (${seen[0] || 'no gamepad line in the log'})`);
    await pad.page.screenshot({ path: path.join(outDir, 'pad-focus-play.png') });
    await press(PAD_A);
    const played = await inScene(checks, pad.page, 'ParkingLot', 20000, 'the pad\'s A presses PLAY');
    if (played) check(true, 'a scripted gamepad\'s A on PLAY loads the arena');
  }
  check(pad.errors.length === 0, 'no page error with the gamepad' + (pad.errors.length ? ': ' + pad.errors.join(' | ') : ''));
  await pad.page.close();

  // ------------------------------------------------------------ bad address options
  const bad = await phonePage(browser);
  const BAD = [['?map=Nowhere', /unknown map "Nowhere"/], ['?map=', /unknown map ""/], ['?map=camp', /unknown map "camp"/],
    ['?seed=-1', /seed/i], ['?seed=abc', /seed/i], ['?time-limit=nan', /time.limit/i]];
  for (const [i, [query, expected]] of BAD.entries()) {
    await bad.page.goto(base + query, { waitUntil: 'load' });
    const said = await waitFor(checks, bad.page, () => window.deadwave.state().refused !== undefined, null, 20000,
                               `${query} is refused on the page`);
    if (!said) continue;
    const shown = await bad.page.evaluate(() => ({
      text: document.getElementById('status-text').textContent,
      visible: !document.getElementById('status').classList.contains('gone'),
      button: document.getElementById('back-to-menu')?.textContent,
    }));
    check(shown.visible && expected.test(shown.text) && !shown.text.includes('\n') && shown.button === 'Main menu',
          `${query}: the page says "${shown.text}" with a "${shown.button}" button`);
    if (i === 0) await bad.page.screenshot({ path: path.join(outDir, 'phone-bad-option.png') });
    const box = await bad.page.evaluate(() => {
      const r = document.getElementById('back-to-menu').getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    });
    await tap(bad.cdp, box);
    if (await inScene(checks, bad.page, 'MainMenu', 20000, `${query}: the button leads to the main menu`))
      check(new URL(bad.page.url()).search === '', `${query}: the button leads to the main menu without the options`);
  }
  check(bad.errors.length === 0, 'no page error with bad options' + (bad.errors.length ? ': ' + bad.errors.join(' | ') : ''));

  // ------------------------------------------------------------ ?log=1 shows the game's log
  await bad.page.goto(base + '?log=1', { waitUntil: 'load' });
  if (await inScene(checks, bad.page, 'MainMenu', 20000, 'the page starts with ?log=1')) {
    await bad.page.evaluate(() => window.deadwave.state());
    await sleep(1500);
    const log = await bad.page.evaluate(() => {
      const box = document.getElementById('log');
      return { shown: getComputedStyle(box).display !== 'none', text: box.textContent, lines: window.deadwave.log().length };
    });
    check(log.shown && log.lines > 0 && log.text.length > 0, `?log=1 shows the game's log on the page (${log.lines} lines)`);
    await bad.page.screenshot({ path: path.join(outDir, 'phone-log.png') });
  }
  await bad.page.close();

  // ------------------------------------------------------------ storage, offline, no WebGL2
  const store = await phonePage(browser);
  await store.page.goto(base, { waitUntil: 'load' });
  await inScene(checks, store.page, 'MainMenu', 20000, 'the page starts for the storage checks');
  const stored = await store.page.evaluate(async () => {
    const file = '/home/web_user/.local/share/deadwave/prefs.json';
    const text = FS.analyzePath(file).exists ? FS.readFile(file, { encoding: 'utf8' }) : '{"values": {}}';
    const prefs = JSON.parse(text);
    prefs.values = prefs.values || {};
    prefs.values['Gas Station'] = { int: 4321 };
    FS.writeFile(file, JSON.stringify(prefs));
    await Module.deadwavePersist();
    return true;
  });
  await store.page.reload({ waitUntil: 'load' });
  if (await inScene(checks, store.page, 'MainMenu', 20000, 'the page comes back after a reload') && stored) {
    const best = (await state(store.page)).best;
    check(best['Gas Station'] === 4321, `a reload keeps the stored best score (Gas Station: ${best['Gas Station']})`);
  }
  // Offline: the service worker has the whole site, so a reload with no network still starts.
  await store.page.evaluate(() => navigator.serviceWorker.ready);
  await store.page.setOfflineMode(true);
  await store.page.reload({ waitUntil: 'load' });
  if (await inScene(checks, store.page, 'MainMenu', 20000, 'the game starts with no network after the first visit'))
    check(true, 'the game starts offline from the cache');
  await store.page.setOfflineMode(false);
  check(store.errors.length === 0, 'no page error in the storage checks' + (store.errors.length ? ': ' + store.errors.join(' | ') : ''));

  // A damaged stored copy is set aside and said in the console, and the game starts on defaults.
  await sleep(500);
  await store.page.evaluate(async () => {
    FS.writeFile('/home/web_user/.local/share/deadwave/prefs.json', '{"values": {"Camp": ');
    await Module.deadwavePersist();
  });
  await store.page.reload({ waitUntil: 'load' });
  await inScene(checks, store.page, 'MainMenu', 20000, 'the game starts on a damaged stored copy');
  const aside = (await store.page.evaluate(() => window.deadwave.log())).find((t) => t.includes('set aside'));
  check(aside !== undefined, `a damaged stored copy is set aside and said in the game's log ("${aside}")`);
  check((await state(store.page)).best.Camp === 0, 'a damaged stored copy is not trusted');
  await store.page.close();

  // A browser whose storage cannot keep anything: said once on the page, and the game goes on.
  const noStore = await phonePage(browser);
  await noStore.page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('storage is off', 'SecurityError'); } });
  });
  await noStore.page.goto(base, { waitUntil: 'load' });
  const goesOn = await inScene(checks, noStore.page, 'MainMenu', 20000, 'the game starts with no storage');
  const said = await noStore.page.evaluate(() => document.getElementById('notice').textContent);
  check(goesOn && said === 'best scores will not be kept in this browser', `no storage is said once on the page ("${said}")`);
  await noStore.page.close();

  // No WebGL2: a page that says so instead of a blank canvas.
  const noGl = await browser.newPage();
  await noGl.evaluateOnNewDocument(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  await noGl.goto(base, { waitUntil: 'load' });
  // The game's own start finds there is no context, so the message comes once its code has run.
  await noGl.waitForFunction(() => /needs WebGL 2/.test(document.getElementById('status').innerText),
                             { timeout: 20000, polling: 100 }).catch(() => {});
  const glText = await noGl.evaluate(() => document.getElementById('status').innerText);
  check(/needs WebGL 2/.test(glText), `without WebGL2 the page says so ("${glText.split('.')[0]}")`);
  await noGl.close();

  // ------------------------------------------------------------ a desktop browser
  const desk = await browser.newPage();
  await desk.setViewport({ width: 1280, height: 720 });
  await desk.goto(base + '?map=Camp', { waitUntil: 'load' });
  if (await inScene(checks, desk, 'Camp', 20000, 'the address\'s map option opens that arena'))
    check(true, 'the address\'s options reach the program (?map=Camp)');
  await desk.goto(base, { waitUntil: 'load' });
  if (await inScene(checks, desk, 'MainMenu', 20000, 'the desktop page reaches the main menu')) {
    await desk.mouse.click(640, 720 * 0.866);
    if (await inScene(checks, desk, 'ParkingLot', 20000, 'a mouse click on PLAY loads the arena'))
      check(true, 'a mouse click on PLAY loads the arena');
  }
  // Escape in the menu asks before quitting; quitting leaves a page that offers to play again.
  await desk.goto(base, { waitUntil: 'load' });
  if (await inScene(checks, desk, 'MainMenu', 20000, 'the desktop page reaches the main menu again')) {
    await desk.mouse.move(640, 200);
    await desk.keyboard.press('Escape');
    await sleep(400);
    await desk.mouse.click(520, 400);  // the dialog's Quit
    if (await waitFor(checks, desk, () => /has closed/.test(document.getElementById('status').innerText), null, 5000,
                      'quitting says the game has closed'))
      check(true, 'Escape then Quit closes the game and the page offers to play again');
  }
  await desk.close();

  // ------------------------------------------------------------ a page's match, replayed natively
  await checkPageReplayPlaysNatively(browser, base, outDir, check,
    (page, predicate, arg, timeout, what) => waitFor(checks, page, predicate, arg, timeout, what));
} catch (e) {
  check(false, 'the test ran to its end (' + (e.stack || e) + ')');
} finally {
  await close();
  server.close();
}
fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
process.exit(checks.summary('browser test') ? 0 : 1);
