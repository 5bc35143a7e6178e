#include <emscripten.h>

#include "app/host/Phone.h"

namespace {

// The page's env(safe-area-inset-*) as a hidden element's padding; a test may set
// Module.deadwaveSafeArea = {left, top, right, bottom} in its place.
EM_JS(void, ReadSafeArea, (float* out), {
    var m = Module.deadwaveSafeArea;
    if (!m) {
        var probe = Module.deadwaveSafeProbe;
        if (!probe) {
            probe = document.createElement('div');
            probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
                'pointer-events:none;padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
                'env(safe-area-inset-bottom) env(safe-area-inset-left)';
            document.body.appendChild(probe);
            Module.deadwaveSafeProbe = probe;
        }
        var s = getComputedStyle(probe);
        m = {left: parseFloat(s.paddingLeft), top: parseFloat(s.paddingTop),
             right: parseFloat(s.paddingRight), bottom: parseFloat(s.paddingBottom)};
    }
    HEAPF32[(out >> 2) + 0] = m.left || 0;
    HEAPF32[(out >> 2) + 1] = m.top || 0;
    HEAPF32[(out >> 2) + 2] = m.right || 0;
    HEAPF32[(out >> 2) + 3] = m.bottom || 0;
});

EM_JS(void, Buzz, (int ms), {
    if (navigator.vibrate) { try { navigator.vibrate(ms); } catch (e) {} }
    Module.deadwaveBuzzes = (Module.deadwaveBuzzes || 0) + 1;
});

EM_JS(int, CoarsePointer, (), {
    return (typeof matchMedia == 'function' && matchMedia('(pointer: coarse)').matches) ? 1 : 0;
});

// web/library.js reads the cap; a resize makes SDL size the drawing buffer again.
EM_JS(void, PixelRatioCap, (float cap), {
    if (Module.deadwavePixelRatioCap === cap) return;
    Module.deadwavePixelRatioCap = cap;
    window.dispatchEvent(new Event('resize'));
});

EM_JS(int, WantTaps, (), { return Module.deadwaveWantTaps ? 1 : 0; });
EM_JS(void, TakeTaps, (const char* json), {
    Module.deadwaveTapTargets = JSON.parse(UTF8ToString(json));
});

}  // namespace

namespace phone {

Margins SafeMargins() {
    float m[4] = {0, 0, 0, 0};
    ReadSafeArea(m);
    return {m[0], m[1], m[2], m[3]};
}
void Vibrate(int ms) { Buzz(ms); }
bool TouchFirst() { return CoarsePointer() != 0; }
void SetPixelRatioCap(float cap) { PixelRatioCap(cap); }
bool TapTargetsWanted() { return WantTaps() != 0; }
void ReportTapTargets(const char* json) { TakeTaps(json); }

}  // namespace phone
