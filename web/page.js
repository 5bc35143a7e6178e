// The page around the game: checks for WebGL2, passes the address's options to the program and
// shows its one-line answer when it refuses them, keeps touches from turning into scrolling,
// zooming or mouse clicks, plays the sound through an AudioWorklet and wakes it at the first tap,
// shows load progress and notices, keeps the game's debug lines in a bounded log (shown with
// ?log=1), and registers the offline cache.
import { installAudioWorklet } from './audio.js';

const statusBox = document.getElementById('status');
const statusText = document.getElementById('status-text');
const statusBar = document.getElementById('status-bar');
const canvas = document.getElementById('canvas');
const params = new URLSearchParams(location.search);
const assets = window.DEADWAVE_ASSETS || {};
let lastProgramLine = '';

const NO_WEBGL2 = 'Deadwave needs WebGL 2, which this browser does not offer. ' +
  'Try a recent Chrome, Firefox, Edge or Safari, or turn on hardware acceleration.';

function webgl2Works() {
  try {
    return !!document.createElement('canvas').getContext('webgl2');
  } catch {
    return false;
  }
}

function fatal(message) {
  statusText.textContent = message;
  statusBar.parentElement.style.display = 'none';
  statusBox.classList.remove('gone');
}

// The program refused the address's options: its own line, and a way back to the main menu
// (the same page without the options).
let refusal = null;
function refused(message) {
  refusal = message;
  fatal(message);
  const back = document.createElement('button');
  back.id = 'back-to-menu';
  back.textContent = 'Main menu';
  back.addEventListener('click', () => location.assign(location.pathname));
  statusBox.appendChild(back);
  statusBox.style.pointerEvents = 'auto';
  canvas.style.visibility = 'hidden';
}

// The game's debug lines: the last LOG_LINES are kept (window.deadwave.log()); ?log=1 shows them
// over the game, redrawn at most four times a second.
const LOG_LINES = 400;
const logLines = [];
let logBox = null, logDirty = false;
function logLine(line) {
  logLines.push(line);
  if (logLines.length > LOG_LINES) logLines.splice(0, logLines.length - LOG_LINES);
  if (!logBox || logDirty) return;
  logDirty = true;
  setTimeout(() => {
    logDirty = false;
    logBox.textContent = logLines.slice(-40).join('\n');
  }, 250);
}

// The test hook and the page's view of the game: the game's own answer once it runs, "Loading"
// before (with the program's refusal, if it refused the options).
window.deadwave = {
  state() {
    if (window.Module && Module.calledRun && Module.deadwaveState && !refusal) return Module.deadwaveState();
    return refusal === null ? { scene: 'Loading' } : { scene: 'Loading', refused: refusal };
  },
  log() { return logLines.slice(); },
};

function notice(message) {
  const box = document.getElementById('notice');
  box.textContent = message;
  box.classList.add('shown');
  setTimeout(() => box.classList.remove('shown'), 6000);
}

// The options a player or a test may give in the address, as the command line takes them.
function programArguments(search) {
  const params = new URLSearchParams(search);
  const args = [];
  const valued = { map: '--map', seed: '--seed', 'time-limit': '--time-limit', report: '--report' };
  const flags = { autoplay: '--autoplay', invulnerable: '--invulnerable' };
  for (const [key, value] of params) {
    if (valued[key]) args.push(valued[key], value);
    else if (flags[key] && value !== '0' && value !== 'false') args.push(flags[key]);
  }
  return args;
}

// The offline cache copies the whole site: once the game runs, so that the copy does not compete
// with the game's own download on a slow network.
function registerOfflineCache() {
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((err) => console.warn('deadwave: no offline cache: ' + err));
  }
}

function start() {
  if (params.get('log') === '1') {
    logBox = document.getElementById('log');
    logBox.classList.add('shown');
  }
  // A browser without WebGL2 at all is told at once. One that has it but cannot make a context
  // (a blocked GPU, acceleration off) is found out by the game's own start, which then ends; a
  // test context of our own here would cost a phone a tenth of a second on every start.
  if (typeof WebGL2RenderingContext === 'undefined') {
    fatal(NO_WEBGL2);
    return;
  }

  // Touches belong to the game: no scrolling, zooming, text selection or long-press menu. The
  // page's own buttons still take taps.
  const block = (e) => { if (e.cancelable && !e.target.closest?.('button')) e.preventDefault(); };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    document.addEventListener(type, block, { passive: false });
  document.addEventListener('gesturestart', block, { passive: false });
  document.addEventListener('contextmenu', block);
  document.addEventListener('dblclick', block);

  installAudioWorklet('audio-worklet.js');
  // Browsers keep audio off until the player touches the page, so the audio output is made at
  // the first touch or key, inside its handler (as some browsers ask); SDL takes it as its own,
  // and the game opens its sound on its next frame. A context the browser suspends later (the
  // page hidden, a call) is woken at the next touch.
  const wake = () => {
    if (!window.Module) return;
    const SDL2 = Module.SDL2 = Module.SDL2 || {};
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!SDL2.audioContext && Context) SDL2.audioContext = new Context();
    Module.deadwaveHeardGesture = true;
    const ctx = SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  };
  for (const type of ['pointerdown', 'touchstart', 'keydown'])
    document.addEventListener(type, wake, { capture: true, passive: true });

  const args = programArguments(location.search);
  window.Module = {
    canvas,
    arguments: args,
    deadwaveNotice: notice,
    print: (text) => console.log(text),
    // The program's own lines start with its name; the last one is what it says when it refuses
    // the options (and then ends with a non-zero status, see quit).
    printErr: (text) => {
      if (text.startsWith('deadwave: ')) lastProgramLine = text.slice('deadwave: '.length);
      console.warn(text);
    },
    quit: (status, toThrow) => {
      if (status !== 0 && !webgl2Works()) fatal(NO_WEBGL2);
      else if (status !== 0) refused(lastProgramLine || 'Deadwave could not start (status ' + status + ').');
      throw toThrow;
    },
    deadwaveLog: logLine,
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) statusBar.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
    },
    // main runs in a task of its own, after the one that sets the program up (its static data).
    noInitialRun: true,
    onRuntimeInitialized: () => {
      registerOfflineCache();
      setTimeout(() => Module.callMain(args), 0);
    },
    // The loading screen stays over the canvas while the game starts, until its first frame.
    deadwaveFirstFrame: () => {
      if (refusal === null) statusBox.classList.add('gone');
    },
    // The player quit: the page stays, says so, and a tap starts the game again.
    deadwaveEnded: () => {
      statusText.textContent = 'Deadwave has closed. Tap or click to play again.';
      statusBar.parentElement.style.display = 'none';
      statusBox.classList.remove('gone');
      statusBox.style.pointerEvents = 'auto';
      statusBox.addEventListener('click', () => location.reload(), { once: true });
      statusBox.addEventListener('touchend', () => location.reload(), { once: true });
    },
    onAbort: (what) => fatal('Deadwave stopped: ' + what),
    // scripts/web gives the large files names with their content's hash (see index.html).
    locateFile: (file) => assets[file] || file,
  };
  const recastJs = assets['recast/recast-navigation.wasm.js'] || 'recast/recast-navigation.wasm.js';
  window.deadwaveRecastFactory = () => import('./' + recastJs).then((m) => m.default({
    locateFile: (f) => assets['recast/' + f] || 'recast/' + f,
  }));
  window.addEventListener('error', (e) => console.error('deadwave: ' + e.message));

  // The game's code is asked for once the loading screen is on the screen, so that the screen
  // never waits behind the download on a slow network (or after a moment, in a browser that does
  // not say when it painted, or a page that is hidden).
  let asked = false;
  let painted = null;
  const load = () => {
    if (asked) return;
    asked = true;
    if (painted) painted.disconnect();
    const script = document.createElement('script');
    script.src = assets['deadwave.js'] || 'deadwave.js';
    script.onerror = () => fatal('Deadwave could not be loaded. Check the connection and reload.');
    document.body.appendChild(script);
  };
  if (typeof PerformanceObserver === 'function' && (PerformanceObserver.supportedEntryTypes || []).includes('paint')) {
    painted = new PerformanceObserver((list) => { if (list.getEntriesByName('first-contentful-paint').length) load(); });
    painted.observe({ type: 'paint', buffered: true });
  }
  setTimeout(load, 500);
}

start();
