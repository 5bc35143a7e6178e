// Link-time additions to the browser build's JavaScript library.
mergeInto(LibraryManager.library, {
  // SDL's audio code calls these helpers of the runtime without asking for them; SDL always
  // reads the pixel ratio, so they come in with it.
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  // The canvas renders at the screen's pixel ratio, capped at 1.5: a 3x phone screen would cost
  // 9x the fill of a 1x one (4x at a cap of 2, which a software renderer no longer holds at 30
  // frames a second), for a picture the eye barely tells apart at arm's length.
  // The game sets Module.deadwavePixelRatioCap from the quality (0: the device's own ratio).
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module.deadwavePixelRatioCap;
    return cap === 0 ? ratio : Math.min(ratio, cap || 1.5);
  },
});
