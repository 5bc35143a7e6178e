#pragma once
// Draws an engine's 3D world with OpenGL 3.3 core (or OpenGL ES 3.0): what SceneLook lists for the
// frame, as instanced batches (one draw per mesh, however many zombies), lit by the arena's mood
// and its point lights, with marks on the ground, particles and streaks, and full-screen tints.
// Shadows by quality level: contact shadows always, a shadow map from the sun at the higher ones.
// Needs a current GL context; the header keeps GL out of its includers.
#include <memory>
#include <string>

class OccluderFade;
namespace dw {
class Engine;
}

class Renderer3D {
public:
    Renderer3D();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Hands the shaders to the driver to compile, without waiting for them: the caller may do
    // other work meanwhile, then call Init.
    void StartInit();
    // Compiles the shaders (or waits for those StartInit began) and makes the buffers. False, with
    // the reason in `error`, when the context cannot do what the renderer needs.
    bool Init(std::string& error);
    // Clears and draws the main camera's view into the bound framebuffer of `width` x `height`
    // pixels, whose name is `framebuffer` (0: the window's); the renderer binds it again after its
    // own passes rather than asking the driver which one was bound. With no camera the picture is
    // the clear colour.
    void Draw(dw::Engine& engine, int width, int height, unsigned framebuffer = 0);
    // Works the frame out without drawing it, so that a frame left undrawn still leaves its marks
    // on the ground and moves the figures (a recording that draws only some frames).
    void Follow(dw::Engine& engine);
    // Meshes between the camera and the character drawn see-through (the window's OccluderFade;
    // nullptr for none): each mesh's alpha is multiplied by the fade's factor for its renderer.
    void SetFade(const OccluderFade* fade);

    // For the log: what the last frame drew.
    struct Stats {
        int meshes = 0;      // mesh instances
        int transparent = 0;
        int particles = 0;   // camera-facing sprites and streaks
        int decals = 0;      // marks and shadows on the ground
        int lights = 0;
        int drawCalls = 0;
        int shadowMode = 0;  // 0 none, 2 shadow map (contact shadows are always drawn)
        double prepareMs = 0;  // CPU time spent working out and uploading the frame
    };
    const Stats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
