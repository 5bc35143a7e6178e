// Renderer3D's tints over the finished picture: the darkened frame of the higher qualities, the
// red edge of low health with its heartbeat and hit flashes, and full-screen flashes (a blast
// close by). The edge is drawn on a frame of triangles round the screen, so the middle of the
// picture, where nothing shows, costs nothing; only a flash covers the whole screen.
#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "app/render/Renderer3DImpl.h"

namespace {

// The edge's band, as a share of the screen's shorter side, on each side.
constexpr float kBand = 0.22f;

}  // namespace

void Renderer3D::Impl::DrawTints(const FrameLists& f, int width, int height) {
    const bool dark = f.quality > 0;
    const bool edge = dark || f.vignette > 0;
    const bool flash = f.flash.w > 0;
    if (!edge && !flash) return;
    const float band = kBand * static_cast<float>(std::min(width, height));
    if (edge && (edgeWidth != width || edgeHeight != height)) {
        // Outer and inner rectangles in clip space, joined corner to corner as one strip.
        const float ix = 1 - 2 * band / static_cast<float>(std::max(1, width));
        const float iy = 1 - 2 * band / static_cast<float>(std::max(1, height));
        const float strip[] = {-1, -1, -ix, -iy, 1, -1, ix, -iy, 1, 1, ix, iy, -1, 1, -ix, iy, -1, -1, -ix, -iy};
        if (!edgeVao) {
            glGenVertexArrays(1, &edgeVao);
            glGenBuffers(1, &edgeVbo);
        }
        glBindVertexArray(edgeVao);
        glBindBuffer(GL_ARRAY_BUFFER, edgeVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof strip, strip, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        edgeWidth = width;
        edgeHeight = height;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied
    glUseProgram(post.id);
    glUniform2f(post["uSize"], static_cast<float>(width), static_cast<float>(height));
    glUniform1f(post["uBand"], band);
    glUniform1f(post["uDark"], dark ? 0.42f : 0.0f);
    glUniform2f(post["uRed"], f.vignette, f.vignetteReach);
    // The whole screen when a flash shows: the edge is worked out in the same pass.
    glUniform4fv(post["uFlash"], 1, glm::value_ptr(f.flash));
    if (flash) {
        glBindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        glBindVertexArray(edgeVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 10);
    }
    ++stats.drawCalls;
}
