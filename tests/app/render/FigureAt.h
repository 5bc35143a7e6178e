#pragma once
#include <glm/glm.hpp>

#include "app/render/SceneLook.h"

// The figure of the frame standing nearest `at` across, within a metre: its pelvis is where its
// object stands. Null when none stands there.
inline const FigureInstance* FigureAt(const FrameLists& f, dw::Vec3 at) {
    const FigureInstance* best = nullptr;
    float nearest = 1.0f;
    for (const FigureBatch& b : f.figures)
        for (const FigureInstance& i : b.instances) {
            const float d = glm::length(glm::vec2(i.texels[0].w - at.x, i.texels[2].w - at.z));
            if (d < nearest) nearest = d, best = &i;
        }
    return best;
}
