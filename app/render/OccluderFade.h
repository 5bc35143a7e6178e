#pragma once
// What stands between the camera and the character fades out, so the player never loses sight
// of them: walls, the canopy, lamp posts. Each renderer whose mesh box the line from the camera
// to the character's chest passes through fades to kFadedAlpha, and back to solid once clear,
// at kFadePerSecond. Moving things (anything animated, the character, zombies) never fade. The
// renderer multiplies each mesh's alpha by Of(). No GL here, so tests can check the sums.
#include <unordered_map>

#include "platform/core/Math.h"

namespace dw {
class Engine;
class Renderer;
class SceneObject;
}  // namespace dw

class OccluderFade {
public:
    static constexpr float kFadedAlpha = 0.25f;
    static constexpr float kFadePerSecond = 4.0f;
    static constexpr float kChestHeight = 1.0f;

    // Once per drawn frame, with the real seconds since the last (fading goes on while paused).
    void Update(const dw::Engine& engine, float seconds);
    // The factor for a renderer's alpha: 1 for everything not faded.
    float Of(const dw::Renderer& renderer) const;

    // Whether the segment from `from` to `to` passes through the renderer's mesh box.
    static bool Blocks(const dw::Renderer& renderer, dw::Vec3 from, dw::Vec3 to);

private:
    std::unordered_map<const dw::Renderer*, float> fades_;
};
