#include "app/render/Renderer3D.h"

#include "app/host/Gl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/FigureShaders.h"
#include "app/render/GlProgram.h"
#include "app/render/Renderer3DFigures.h"
#include "app/render/Renderer3DShaders.h"
#include "app/render/SceneLook.h"
#include "platform/media/Camera.h"
#include "platform/core/Log.h"

namespace {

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

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};

GpuMesh Upload(const MeshData& m) {
    GpuMesh g;
    struct Packed {
        glm::vec3 position, normal;
        glm::vec4 color;
    };
    std::vector<Packed> packed;
    packed.reserve(m.vertices.size());
    for (const MeshVertex& v : m.vertices) packed.push_back({v.position, v.normal, glm::vec4(v.color, v.paint)});
    dw::gl::StaticMesh(packed.data(), packed.size() * sizeof(Packed), m.indices.data(), m.indices.size(), g.vao, g.vbo, g.ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Packed), reinterpret_cast<void*>(offsetof(Packed, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Packed), reinterpret_cast<void*>(offsetof(Packed, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Packed), reinterpret_cast<void*>(offsetof(Packed, color)));
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    return g;
}

constexpr float kShadowHalfExtent = 28;  // world units around the focus the shadow map covers
// The ground layer of marks covers this square round the arena's middle (every arena fits).
constexpr float kMarksHalfExtent = 36;
constexpr int kMarksSize = 2048;  // texels a side: 28 a world unit
constexpr int kFigureUnit = 3;    // the texture unit of the posed figures' texels

// Draws flat sprites at their x and z straight into the ground layer's texture.
glm::mat4 MarksProjection() {
    glm::mat4 m(0);
    m[0][0] = 1 / kMarksHalfExtent;  // x to clip x
    m[2][1] = 1 / kMarksHalfExtent;  // z to clip y
    m[3][3] = 1;
    return m;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

struct Renderer3D::Impl {
    // The mesh shader's variants by BatchShader, at the higher qualities and at Low.
    Program meshFull[3], meshLow[3];
    bool programsStarted = false;
    Program depth, sprite, post, bake;
    Program skinFull, skinLow, skinDepth;  // the figures' variants of the mesh and depth shaders
    FigurePass figures;
    std::vector<GpuMesh> meshes;  // by recipe key; vao 0 until first needed
    GLuint quadVao = 0, quadVbo = 0, spriteVbo = 0, instanceVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint marksFbo = 0, marksTex = 0;  // the ground layer: what stays on the ground all match
    int marksSize = 0;
    uint32_t marksGeneration = ~0u;
    glm::vec4 marksGround{-1};  // the ground's colour and surface the layer was laid for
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

    const GpuMesh& MeshFor(int key) {
        if (static_cast<size_t>(key) >= meshes.size()) meshes.resize(static_cast<size_t>(key) + 1);
        GpuMesh& g = meshes[static_cast<size_t>(key)];
        if (!g.vao) g = Upload(look.recipes().Build(key));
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
        const GpuMesh& g = MeshFor(key);
        glBindVertexArray(g.vao);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++stats.drawCalls;
    }
    void Pack();
    void EnsureShadowMap(int size);
    void StampMarks(int size, const InstanceData* ground, GLuint target);
    void DrawShadowMap(const glm::mat4& lightViewProj, GLuint target);
    void DrawSprites(const std::vector<SpriteData>& list, bool flat);
    void LogStats();
};

void Renderer3D::Impl::Pack() {
    packed.clear();
    batchStart.clear();
    // The ground first: what lies flat on it (lines, kerbs at its height) is drawn over it.
    std::stable_partition(lists.batches.begin(), lists.batches.end(),
                          [](const MeshBatch& b) { return b.shader == BatchShader::Ground; });
    for (const MeshBatch& b : lists.batches) {
        batchStart.push_back(packed.size());
        packed.insert(packed.end(), b.instances.begin(), b.instances.end());
    }
    std::sort(lists.blended.begin(), lists.blended.end(),
              [](const BlendedItem& a, const BlendedItem& b) { return a.depth > b.depth; });
    blendedStart = packed.size();
    for (const BlendedItem& it : lists.blended) packed.push_back(it.data);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(InstanceData)), packed.data(), GL_STREAM_DRAW);
}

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

// The ground's layer: laid anew with the ground's pattern for each match, then the marks that
// settled since the last frame stamped over it, once each: one draw however many, and none on
// the frames without. With no ground in the picture the marks wait.
void Renderer3D::Impl::StampMarks(int size, const InstanceData* ground, GLuint target) {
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
        // About a texel a pixel from the camera's height: the nearest one is enough.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, marksFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, marksTex, 0);
        marksSize = size;
        marksGeneration = ~generation;  // a new texture is laid first
    }
    const glm::vec4 look(ground->color.x, ground->color.y, ground->color.z, ground->extra.w);
    const bool lay = generation != marksGeneration || look != marksGround;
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
        glBindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.drawCalls;
        marksGeneration = generation;
        marksGround = look;
    }
    if (!stamps.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(sprite.id);
        const glm::mat4 projection = MarksProjection();
        glUniformMatrix4fv(sprite["uViewProj"], 1, GL_FALSE, glm::value_ptr(projection));
        DrawSprites(stamps, true);
        glDisable(GL_BLEND);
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

void Renderer3D::Impl::DrawSprites(const std::vector<SpriteData>& list, bool flat) {
    if (list.empty()) return;
    glUniform1i(sprite["uFlat"], flat);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(SpriteData)), list.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.size()));
    ++stats.drawCalls;
}

void Renderer3D::Impl::LogStats() {
    prepSum += stats.prepareMs;
    ++prepFrames;
    if (!logStats) return;
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - lastLog).count() < 5) return;
    char line[200];
    std::snprintf(line, sizeof line,
                  "renderer: %d draw calls, %d instances, %d sprites, %d ground marks, %d lights; "
                  "frame preparation %.2f ms (mean over %d frames)",
                  stats.drawCalls, stats.meshes, stats.particles, stats.decals, stats.lights,
                  prepSum / std::max(1, prepFrames), prepFrames);
    dw::Log::Write(line);
    lastLog = now;
    prepSum = 0;
    prepFrames = 0;
}

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
Renderer3D::~Renderer3D() = default;

const Renderer3D::Stats& Renderer3D::stats() const { return impl_->stats; }

void Renderer3D::StartInit() {
    Impl& m = *impl_;
    if (m.programsStarted) return;
    m.programsStarted = true;
    using dw::gl::StartLink;
    const char* variants[3] = {"", kGroundDefine, kCutDefine};
    for (int v = 0; v < 3; ++v) {
        m.meshFull[v].id = StartLink(kMeshVS, kMeshFS, variants[v], kPatternGLSL);
        const std::string low = std::string(kLowDefine) + variants[v];
        m.meshLow[v].id = StartLink(kMeshVS, kMeshFS, low.c_str(), kPatternGLSL);
    }
    m.depth.id = StartLink(kDepthVS, kDepthFS);
    const std::string skinMesh = SkinnedVertexShader(kMeshVS), skinDepth = SkinnedVertexShader(kDepthVS);
    const std::string skinLow = std::string(kLowDefine) + kSkinDefine;
    m.skinFull.id = StartLink(skinMesh.c_str(), kMeshFS, kSkinDefine, kPatternGLSL);
    m.skinLow.id = StartLink(skinMesh.c_str(), kMeshFS, skinLow.c_str(), kPatternGLSL);
    m.skinDepth.id = StartLink(skinDepth.c_str(), kDepthFS, kSkinDefine);
    m.sprite.id = StartLink(kSpriteVS, kSpriteFS);
    m.post.id = StartLink(kPostVS, kPostFS);
    m.bake.id = StartLink(kPostVS, kBakeFS, "", kPatternGLSL);
}

bool Renderer3D::Init(std::string& error) {
    if (!dw::gl::CheckContext(error)) return false;
    StartInit();
    Impl& m = *impl_;
    for (Program* p : {&m.meshFull[0], &m.meshLow[0], &m.meshFull[1], &m.meshLow[1], &m.meshFull[2], &m.meshLow[2],
                       &m.depth, &m.skinFull, &m.skinLow, &m.skinDepth, &m.sprite, &m.post, &m.bake})
        if (!dw::gl::FinishLink(p->id, error)) return false;
    for (Program* p : {&m.skinFull, &m.skinLow, &m.skinDepth}) {
        glUseProgram(p->id);
        glUniform1i((*p)["uFigures"], kFigureUnit);
    }
    glUseProgram(0);
    m.figures.Init();

    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &m.quadVao);
    glGenBuffers(1, &m.quadVbo);
    glGenBuffers(1, &m.spriteVbo);
    glGenBuffers(1, &m.instanceVbo);
    glBindVertexArray(m.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m.spriteVbo);
    for (GLuint a = 1; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteData), reinterpret_cast<void*>((a - 1) * sizeof(glm::vec4)));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return true;
}

void Renderer3D::Follow(dw::Engine& engine) { impl_->look.Prepare(engine, impl_->lists); }

void Renderer3D::SetFade(const OccluderFade* fade) { impl_->look.SetFade(fade); }

void Renderer3D::Draw(dw::Engine& engine, int width, int height, unsigned framebuffer) {
    Impl& m = *impl_;
    m.stats = {};
    const auto started = std::chrono::steady_clock::now();
    m.look.Prepare(engine, m.lists);
    FrameLists& f = m.lists;
    if (f.hasCamera) {
        const InstanceData* ground = nullptr;
        for (const MeshBatch& b : f.batches)
            if (b.shader == BatchShader::Ground && !b.instances.empty()) ground = &b.instances.front();
        m.StampMarks(kMarksSize, ground, framebuffer);
    }

    glViewport(0, 0, width, height);
    const dw::Camera* camera = dw::Camera::Main(engine);
    dw::Vec3 clear = f.mood.fog;
    if (camera && f.mood.fog == Mood().fog) clear = {camera->background.r, camera->background.g, camera->background.b};
    glClearColor(clear.x, clear.y, clear.z, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!f.hasCamera) {
        m.stats.prepareMs = Milliseconds(started);
        return;
    }
    m.Pack();
    m.figures.Upload(f, m.look.figureShapes(), kFigureUnit);
    m.stats.prepareMs = Milliseconds(started);

    const glm::mat4 viewProj = f.proj * f.view;
    const bool shadowMap = f.quality >= 2 && !f.batches.empty();
    glm::mat4 lightViewProj(1);
    if (shadowMap) {
        const int size = f.quality >= 3 ? 4096 : 2048;
        m.EnsureShadowMap(size);
        const glm::mat4 lightView = glm::lookAt(f.focus + f.mood.sunDir * 60.0f, f.focus, dw::Vec3(0, 1, 0));
        glm::mat4 lightProj = glm::ortho(-kShadowHalfExtent, kShadowHalfExtent, -kShadowHalfExtent, kShadowHalfExtent, 1.0f, 140.0f);
        // Whole texels only, so the shadows' edges stand still while the camera glides.
        const float texel = 2 * kShadowHalfExtent / static_cast<float>(size);
        const glm::vec4 o = lightView * glm::vec4(f.focus, 1);
        lightProj = glm::translate(glm::mat4(1), glm::vec3((std::round(o.x / texel) * texel - o.x) / kShadowHalfExtent,
                                                           (std::round(o.y / texel) * texel - o.y) / kShadowHalfExtent, 0)) *
                    lightProj;
        lightViewProj = lightProj * lightView;
        m.DrawShadowMap(lightViewProj, framebuffer);
        glViewport(0, 0, width, height);
    }

    // Opaque batches. The view matrix mirrors the game's left-handed world into GL's right-handed
    // view space, so outward faces wound counter-clockwise in the world reach the screen clockwise.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const int lights = static_cast<int>(std::min<size_t>(f.lights.size(), kMaxLights));
    glm::vec4 lightPos[kMaxLights], lightColor[kMaxLights];
    for (int i = 0; i < lights; ++i) {
        lightPos[i] = glm::vec4(f.lights[static_cast<size_t>(i)].position, f.lights[static_cast<size_t>(i)].radius);
        lightColor[i] = glm::vec4(f.lights[static_cast<size_t>(i)].color, 0);
    }
    // Each variant in use gets the frame's uniforms the first time it is used.
    Program* variants = f.quality == 0 ? m.meshLow : m.meshFull;
    Program& skin = f.quality == 0 ? m.skinLow : m.skinFull;
    bool ready[4] = {false, false, false, false};  // by BatchShader, then the figures'
    auto prepare = [&](Program& mesh, int which) {
        glUseProgram(mesh.id);
        if (ready[which]) return;
        ready[which] = true;
        glUniformMatrix4fv(mesh["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(mesh["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glUniform3fv(mesh["uSunDir"], 1, glm::value_ptr(f.mood.sunDir));
        glUniform3fv(mesh["uSunColor"], 1, glm::value_ptr(f.mood.sunColor));
        glUniform3fv(mesh["uSky"], 1, glm::value_ptr(f.mood.sky));
        glUniform3fv(mesh["uGround"], 1, glm::value_ptr(f.mood.ground));
        glUniform3fv(mesh["uCameraPos"], 1, glm::value_ptr(f.cameraPos));
        glUniform3fv(mesh["uFogColor"], 1, glm::value_ptr(clear));
        glUniform2f(mesh["uFog"], f.mood.fogNear, f.mood.fogFar);
        glUniform1i(mesh["uShadowMap"], shadowMap);
        glUniform1i(mesh["uDetail"], f.quality >= 1);
        glUniform1i(mesh["uShadow"], 0);
        glUniform1f(mesh["uShadowTexel"], m.shadowSize > 0 ? 1.0f / static_cast<float>(m.shadowSize) : 0);
        glUniform1i(mesh["uMarks"], 2);
        glUniform4f(mesh["uMarksRect"], -kMarksHalfExtent, -kMarksHalfExtent, 0.5f / kMarksHalfExtent, 0.5f / kMarksHalfExtent);
        glUniform3f(mesh["uCut"], (f.cut.x * 0.5f + 0.5f) * static_cast<float>(width), (f.cut.y * 0.5f + 0.5f) * static_cast<float>(height),
                    f.cut.z * static_cast<float>(height));
        glUniform3fv(mesh["uCutRim"], 1, glm::value_ptr(f.mood.lampColor));
        glUniform1i(mesh["uLightCount"], lights);
        if (lights > 0) {
            glUniform4fv(mesh["uLightPos[0]"], lights, glm::value_ptr(lightPos[0]));
            glUniform4fv(mesh["uLightColor[0]"], lights, glm::value_ptr(lightColor[0]));
        }
    };
    auto use = [&](BatchShader shader) { prepare(variants[static_cast<int>(shader)], static_cast<int>(shader)); };
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.marksTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMap ? m.shadowTex : 0);
    for (size_t i = 0; i < f.batches.size(); ++i) {
        if (i == 0 || f.batches[i].shader != f.batches[i - 1].shader) use(f.batches[i].shader);
        glFrontFace(f.batches[i].mirrored ? GL_CCW : GL_CW);
        m.DrawInstances(f.batches[i].mesh, m.batchStart[i], f.batches[i].instances.size());
    }
    glFrontFace(GL_CW);
    prepare(skin, 3);
    m.stats.drawCalls += m.figures.Draw(f, false, skin["uFigureBase"]);

    // Marks on the ground: pulled toward the camera so they win over the ground at the same
    // height, blended, and they write no depth.
    const glm::mat4 view = f.view;
    const dw::Vec3 right(view[0][0], view[1][0], view[2][0]);
    const dw::Vec3 up(view[0][1], view[1][1], view[2][1]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glUseProgram(m.sprite.id);
    glUniformMatrix4fv(m.sprite["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(m.sprite["uRight"], 1, glm::value_ptr(right));
    glUniform3fv(m.sprite["uUp"], 1, glm::value_ptr(up));
    glUniform3fv(m.sprite["uEye"], 1, glm::value_ptr(f.cameraPos));
    m.DrawSprites(f.ground, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    m.DrawSprites(f.groundGlow, true);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Blended meshes (a character's hit blink), far to near, then blended figures.
    const bool blendedFigures = std::any_of(f.figures.begin(), f.figures.end(), [](const FigureBatch& b) { return b.blended; });
    if (!f.blended.empty() || blendedFigures) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        use(BatchShader::Plain);
        for (size_t i = 0; i < f.blended.size(); ++i) m.DrawInstances(f.blended[i].mesh, m.blendedStart + i, 1);
        prepare(skin, 3);
        m.stats.drawCalls += m.figures.Draw(f, true, skin["uFigureBase"]);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUseProgram(m.sprite.id);
    }

    // Particles: the blended ones far to near, then the glowing ones added on top.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m.DrawSprites(f.sprites, false);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    m.DrawSprites(f.glowSprites, false);
    glDepthFunc(GL_GREATER);
    m.DrawSprites(f.behind, false);
    glDepthFunc(GL_LEQUAL);

    // Full-screen tints: a darkened frame, the red of low health, flashes. At the lowest quality
    // only when there is a tint to show: a full-screen blend is dear to software GL.
    glDisable(GL_DEPTH_TEST);
    const bool tinted = f.vignette > 0 || f.flash.w > 0;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.post.id);
    glUniform1f(m.post["uAspect"], static_cast<float>(width) / static_cast<float>(std::max(1, height)));
    glUniform1f(m.post["uVignette"], f.vignette);
    glUniform4fv(m.post["uFlash"], 1, glm::value_ptr(f.flash));
    glBindVertexArray(m.quadVao);
    if (f.quality > 0 || tinted) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++m.stats.drawCalls;
    }

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);

    m.stats.meshes = static_cast<int>(f.instanceCount());
    m.stats.transparent = static_cast<int>(f.blended.size());
    m.stats.particles = static_cast<int>(f.sprites.size() + f.glowSprites.size() + f.behind.size());
    m.stats.decals = static_cast<int>(f.ground.size() + f.groundGlow.size());
    m.stats.lights = lights;
    m.stats.shadowMode = shadowMap ? 2 : 0;
    m.LogStats();
}
