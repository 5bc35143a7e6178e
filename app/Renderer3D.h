#pragma once
// Draws an engine's 3D world with OpenGL 3.3 core: its renderers as lit, coloured low-poly
// meshes (their material's alpha blended, for the hit blink), a ground grid, the particles of
// playing effects, and shadows by quality level (none at the lowest, blob shadows under moving
// things next, a shadow map from the sun at the higher ones). Needs a current GL context; the
// header keeps GL out of its includers.
#include <memory>
#include <string>

namespace dw {
class Engine;
}
class OccluderFade;

class Renderer3D {
public:
    Renderer3D();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Compiles the shaders and makes the buffers. False, with the reason in `error`, when the
    // context cannot do what the renderer needs.
    bool Init(std::string& error);
    // Clears and draws the main camera's view into the bound framebuffer of `width` x `height`
    // pixels. With no camera the picture is the clear colour.
    void Draw(dw::Engine& engine, int width, int height);
    // Meshes between the camera and the character drawn see-through (the window's OccluderFade;
    // nullptr for none): each mesh's alpha is multiplied by the fade's factor for its renderer.
    void SetFade(const OccluderFade* fade);

    // For the log: what the last frame drew.
    struct Stats {
        int meshes = 0;
        int transparent = 0;
        int particles = 0;
        int shadowMode = 0;  // 0 none, 1 blobs, 2 shadow map
    };
    const Stats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
