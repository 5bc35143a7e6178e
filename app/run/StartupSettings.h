#pragma once
// What the stored settings change before any scene runs, wherever the game starts (the menu, an
// arena straight from the command line, a headless match): the graphics quality level, the
// music and effects volumes on their mixers, and the character's look. The settings page and
// the customization screen read and write the same keys; this only makes the stored values hold
// from the first frame instead of from the first visit to those screens.
namespace dw {
class Engine;
}

void ApplyStoredSettings(dw::Engine& engine);
