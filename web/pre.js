// Runs inside the game's module before main, in the page and under node (the test suite): loads
// the navigation library and, in the page, puts the preference folder on the browser's storage.
(function () {
  'use strict';
  const inNode = typeof process === 'object' && typeof process.versions === 'object' &&
                 typeof process.versions.node === 'string' && typeof window === 'undefined';
  Module.preRun = Module.preRun || [];

  Module.preRun.push(function () {
    addRunDependency('deadwave-nav');
    let loading;
    if (inNode) {
      // Tests: web/nav.js and the library's build named by the environment (scripts/web sets it).
      const path = require('path');
      const url = require('url');
      const { loadNav } = require(process.env.DEADWAVE_NAV_JS || path.join(__dirname, 'nav.js'));
      const lib = process.env.DEADWAVE_RECAST_JS;
      loading = loadNav(() => import(url.pathToFileURL(lib).href).then((m) => m.default()));
    } else {
      loading = self.deadwaveLoadNav(self.deadwaveRecastFactory);
    }
    loading.then((nav) => {
      Module.deadwaveNav = nav;
      removeRunDependency('deadwave-nav');
    }, (err) => {
      console.error('deadwave: the navigation library did not load: ' + err);
      removeRunDependency('deadwave-nav');
    });
  });

  if (inNode) return;

  // Preferences live in memory and are copied to IndexedDB after every save; a failure to keep
  // them (quota, a private window, storage turned off) is said once, and the game goes on.
  const folder = '/home/web_user/.local/share/deadwave';
  let warned = false;
  function storageFailed(err) {
    console.warn('deadwave: the browser did not keep the preferences: ' + err);
    if (warned) return;
    warned = true;
    if (Module.deadwaveNotice) Module.deadwaveNotice('best scores will not be kept in this browser');
  }
  Module.preRun.push(function () {
    // The desktop build looks for a sound card first; here the browser is the device.
    ENV.SDL_AUDIODRIVER = 'emscripten';
    // The frame loop waits for the display's next frame itself (host::WaitForDisplayFrame), so
    // SDL's buffer swap need not give the page a turn of its own.
    ENV.SDL_EMSCRIPTEN_ASYNCIFY = '0';
    FS.mkdirTree(folder);
    try {
      FS.mount(IDBFS, {}, folder);
    } catch (err) {
      storageFailed(err);
      return;
    }
    addRunDependency('deadwave-store');
    FS.syncfs(true, (err) => {
      if (err) storageFailed(err);
      removeRunDependency('deadwave-store');
    });
  });
  // Saves arriving while a copy is under way are folded into one more copy after it. The
  // promise settles once the folder's state at the call is in the browser's storage.
  let running = null, queued = null;
  function copyOut() {
    return new Promise((resolve) => FS.syncfs(false, (err) => {
      if (err) storageFailed(err);
      resolve();
    }));
  }
  Module.deadwavePersist = function () {
    if (!running) {
      running = copyOut().then(() => { running = null; });
      return running;
    }
    if (!queued) {
      queued = running.then(() => { queued = null; return Module.deadwavePersist(); });
    }
    return queued;
  };

  // The game's side of the page's test hook (window.deadwave.state(), web/page.js).
  Module.deadwaveState = function () { return JSON.parse(UTF8ToString(Module._deadwave_state())); };
})();
