#pragma once
// The scene the window shows when no scene of the build list loads: a ground, a few shapes, a
// fire, a camera and a canvas that says why, with a button to quit. It exercises every kind of
// thing the frontend draws, so it doubles as the picture to check the renderer against.
#include <functional>
#include <string>

namespace dw {
class Engine;
class Scene;
}  // namespace dw

dw::Scene& BuildWindowTestScene(dw::Engine& engine, const std::string& message,
                                std::function<void()> quit);
