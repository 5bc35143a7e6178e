#pragma once
// Renderer3D's insides, shared by its files: the GL objects, the frame's lists as packed for
// drawing, and the passes. Included by the renderer's own files alone.
#include "app/host/Gl.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/render/Renderer3D.h"
#include "app/render/Renderer3DFigures.h"
#include "app/render/SceneLook.h"

namespace r3d {

// Uniform locations looked up once per program and name.
class Program {
public:
    GLuint id = 0;
    GLint operator[](const char* name) {
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second;
        GLint loc = glGetUniformLocation(id, name);
        cache_.emplace(name, loc);
        return loc;
    }

private:
    std::map<std::string, GLint> cache_;
};

// A mesh in the GPU's memory, with the instance attributes (3 to 8) switched on.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};

GpuMesh Upload(const MeshData& m);

constexpr float kShadowHalfExtent = 28;  // world units around the focus the shadow map covers
// The ground layer of marks covers this square round the arena's middle (every arena fits).
constexpr float kMarksHalfExtent = 36;
constexpr int kMarksSize = 2048;  // texels a side: 28 a world unit
constexpr size_t kMaxFeatures = 32;  // the things the layer is worn round (as its shader has them)
constexpr int kFigureUnit = 3;    // the texture unit of the posed figures' texels

}  // namespace r3d

struct Renderer3D::Impl {
    // The mesh shader's variants by BatchShader, at the higher qualities and at Low.
    r3d::Program meshFull[3], meshLow[3];
    bool programsStarted = false;
    r3d::Program depth, sprite, spriteSoft, post, bake;
    r3d::Program skinFull, skinLow, skinDepth;  // the figures' variants of the mesh and depth shaders
    FigurePass figures;
    GLuint edgeVao = 0, edgeVbo = 0;  // the frame round the screen the red edge is drawn on
    int edgeWidth = 0, edgeHeight = 0;
    std::vector<r3d::GpuMesh> meshes;  // by recipe key; vao 0 until first needed
    GLuint quadVao = 0, quadVbo = 0, spriteVbo = 0, instanceVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint marksFbo = 0, marksTex = 0;  // the ground layer: what stays on the ground all match
    int marksSize = 0;
    GLint marksFilter = 0;  // the layer's filter as last set (0: as made)
    uint32_t marksGeneration = ~0u;
    glm::vec4 marksGround{-1};  // the ground's colour and surface the layer was laid for
    glm::mat4 marksPlace{0};    // and its placing
    std::vector<GroundFeature> marksFeatures;  // and what stood on it
    bool marksStamped = false;  // marks were stamped on the layer since it was laid
    std::vector<SpriteData> stamps;
    Stats stats;
    SceneLook look;
    FrameLists lists;
    std::vector<InstanceData> packed;          // every instance of the frame, batch after batch
    std::vector<size_t> batchStart;            // where each batch begins in `packed`
    size_t blendedStart = 0;
    // DEADWAVE_STATS: a line every five seconds with the draw calls and the preparation time.
    bool logStats = std::getenv("DEADWAVE_STATS") != nullptr;
    std::chrono::steady_clock::time_point lastLog = std::chrono::steady_clock::now();
    double prepSum = 0;
    int prepFrames = 0;

    const r3d::GpuMesh& MeshFor(int key) {
        if (static_cast<size_t>(key) >= meshes.size()) meshes.resize(static_cast<size_t>(key) + 1);
        r3d::GpuMesh& g = meshes[static_cast<size_t>(key)];
        if (!g.vao) g = r3d::Upload(look.recipes().Build(key));
        return g;
    }
    void PointInstances(size_t first) {
        const auto base = static_cast<uintptr_t>(first * sizeof(InstanceData));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + offsetof(InstanceData, extra)));
    }
    void DrawInstances(int key, size_t first, size_t count) {
        const r3d::GpuMesh& g = MeshFor(key);
        glBindVertexArray(g.vao);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++stats.drawCalls;
    }
    void Pack();
    void EnsureShadowMap(int size);
    void StampMarks(int size, const InstanceData* ground, const std::vector<GroundFeature>& features, GLuint target);
    void DrawShadowMap(const glm::mat4& lightViewProj, GLuint target);
    void DrawSprites(r3d::Program& program, const SpriteData* first, size_t count, bool flat);
    void DrawSprites(r3d::Program& program, const std::vector<SpriteData>& list, bool flat) {
        DrawSprites(program, list.data(), list.size(), flat);
    }
    // The full-screen tints over the finished picture (Renderer3DTint.cpp).
    void DrawTints(const FrameLists& f, int width, int height);
    void LogStats();
};

