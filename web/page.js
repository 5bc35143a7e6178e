// The page around the game: checks for WebGL2, passes the address's options to the program,
// keeps touches from turning into scrolling, zooming or mouse clicks, wakes the sound at the
// first tap, shows load progress and notices, and registers the offline cache.
import recastFactory from './recast/recast-navigation.wasm.js';

const statusBox = document.getElementById('status');
const statusText = document.getElementById('status-text');
const statusBar = document.getElementById('status-bar');
const canvas = document.getElementById('canvas');

function fatal(message) {
  statusText.textContent = message;
  statusBar.parentElement.style.display = 'none';
  statusBox.classList.remove('gone');
}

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

function start() {
  const probe = document.createElement('canvas');
  if (!probe.getContext('webgl2')) {
    fatal('Deadwave needs WebGL 2, which this browser does not offer. ' +
          'Try a recent Chrome, Firefox, Edge or Safari, or turn on hardware acceleration.');
    return;
  }

  // Touches belong to the game: no scrolling, zooming, text selection or long-press menu.
  const block = (e) => { if (e.cancelable) e.preventDefault(); };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    document.addEventListener(type, block, { passive: false });
  document.addEventListener('gesturestart', block, { passive: false });
  document.addEventListener('contextmenu', block);
  document.addEventListener('dblclick', block);

  // Browsers keep audio suspended until the player touches the page.
  const wake = () => {
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  };
  for (const type of ['pointerdown', 'touchstart', 'keydown'])
    document.addEventListener(type, wake, { capture: true, passive: true });

  window.Module = {
    canvas,
    arguments: programArguments(location.search),
    deadwaveNotice: notice,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) statusBar.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
    },
    onRuntimeInitialized: () => statusBox.classList.add('gone'),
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
    locateFile: (file) => file,
  };
  window.deadwaveRecastFactory = () => recastFactory({ locateFile: (f) => 'recast/' + f });
  window.addEventListener('error', (e) => console.error('deadwave: ' + e.message));

  const script = document.createElement('script');
  script.src = 'deadwave.js';
  script.onerror = () => fatal('Deadwave could not be loaded. Check the connection and reload.');
  document.body.appendChild(script);

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((err) => console.warn('deadwave: no offline cache: ' + err));
  }
}

start();
