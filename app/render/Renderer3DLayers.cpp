// Renderer3D's passes into its own textures: the sun's shadow map and the ground's layer of
// marks that stay all match.
#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "app/render/Renderer3DImpl.h"

using namespace r3d;

namespace {

// Draws flat sprites at their x and z straight into the ground layer's texture.
glm::mat4 MarksProjection() {
    glm::mat4 m(0);
    m[0][0] = 1 / kMarksHalfExtent;  // x to clip x
    m[2][1] = 1 / kMarksHalfExtent;  // z to clip y
    m[3][3] = 1;
    return m;
}

}  // namespace

void Renderer3D::Impl::EnsureShadowMap(int size) {
    if (shadowSize == size) return;
    if (!shadowFbo) {
        glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTex);
    }
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
}

// The ground's layer: laid anew with the ground's pattern for each match (and whenever the ground
// or what stands on it changes), worn round what stands on it, then the marks that settled since
// the last frame stamped over it, once each: one draw however many, and none on the frames
// without. With no ground in the picture the marks wait.
void Renderer3D::Impl::StampMarks(int size, const InstanceData* ground, const std::vector<GroundFeature>& features,
                                  GLuint target) {
    if (!ground) return;
    stamps.clear();
    uint32_t generation = 0;
    look.TakeStamps(stamps, generation);
    if (marksSize != size) {
        if (!marksFbo) {
            glGenFramebuffers(1, &marksFbo);
            glGenTextures(1, &marksTex);
        }
        glBindTexture(GL_TEXTURE_2D, marksTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // About a texel a pixel from the camera's height: at Low the nearest one is enough (the
        // frame sets the filter by quality).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        marksFilter = GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, marksFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, marksTex, 0);
        marksSize = size;
        marksGeneration = ~generation;  // a new texture is laid first
    }
    const glm::vec4 look(ground->color.x, ground->color.y, ground->color.z, ground->extra.w);
    // What stands on the ground wears the layer only until the first mark lands on it: a prop
    // that moved later would otherwise wipe the match's marks.
    const bool lay = generation != marksGeneration || look != marksGround || ground->model != marksPlace ||
                     (!marksStamped && features != marksFeatures);
    if (!lay && stamps.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, marksFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (lay) {
        glDisable(GL_BLEND);
        glUseProgram(bake.id);
        glUniform4f(bake["uMarksRect"], -kMarksHalfExtent, -kMarksHalfExtent, 0.5f / kMarksHalfExtent, 0.5f / kMarksHalfExtent);
        glUniform3f(bake["uColor"], look.x, look.y, look.z);
        glUniform1i(bake["uSurface"], static_cast<int>(std::lround(look.w)));
        // The box's top: its centre and half its extents on the ground.
        const glm::mat4& box = ground->model;
        glUniform4f(bake["uBounds"], box[3].x, box[3].z, 0.5f * glm::length(glm::vec3(box[0])),
                    0.5f * glm::length(glm::vec3(box[2])));
        const size_t count = std::min<size_t>(features.size(), kMaxFeatures);
        std::vector<glm::vec4> at(count), turn(count);
        for (size_t i = 0; i < count; ++i) {
            const GroundFeature& g = features[i];
            at[i] = {g.at, g.half};
            turn[i] = {std::cos(g.turn), std::sin(g.turn), static_cast<float>(g.kind), 0};
        }
        glUniform1i(bake["uFeatureCount"], static_cast<int>(count));
        if (count > 0) {
            glUniform4fv(bake["uFeatureAt[0]"], static_cast<GLsizei>(count), glm::value_ptr(at[0]));
            glUniform4fv(bake["uFeatureTurn[0]"], static_cast<GLsizei>(count), glm::value_ptr(turn[0]));
        }
        glBindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.drawCalls;
        marksGeneration = generation;
        marksGround = look;
        marksPlace = ground->model;
        marksFeatures = features;
        marksStamped = false;
    }
    if (!stamps.empty()) {
        // The marks blend over the colour and leave the baked light (the alpha) as it was.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUseProgram(sprite.id);
        const glm::mat4 projection = MarksProjection();
        glUniformMatrix4fv(sprite["uViewProj"], 1, GL_FALSE, glm::value_ptr(projection));
        DrawSprites(sprite, stamps, true);
        glDisable(GL_BLEND);
        marksStamped = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void Renderer3D::Impl::DrawShadowMap(const glm::mat4& lightViewProj, GLuint target) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast: planes and open shapes shadow too.
    glDisable(GL_CULL_FACE);
    glUseProgram(depth.id);
    glUniformMatrix4fv(depth["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (size_t i = 0; i < lists.batches.size(); ++i)
        DrawInstances(lists.batches[i].mesh, batchStart[i], lists.batches[i].instances.size());
    glUseProgram(skinDepth.id);
    glUniformMatrix4fv(skinDepth["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (bool blended : {false, true}) stats.drawCalls += figures.Draw(lists, blended, skinDepth["uFigureBase"], true);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

