#include "app/render/Renderer3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/FigureShaders.h"
#include "app/render/GlProgram.h"
#include "app/render/Renderer3DImpl.h"
#include "app/render/Renderer3DShaders.h"
#include "platform/media/Camera.h"
#include "platform/core/Log.h"

using namespace r3d;

GpuMesh r3d::Upload(const MeshData& m) {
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

namespace {

double Milliseconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

void Renderer3D::Impl::Pack() {
    packed.clear();
    batchStart.clear();
    // The ground last, so that the depth test spares it the pixels that figures, walls and props
    // cover (its shader is the dearest to fill at Low); it is drawn with a strict test, so what
    // lies flat on it at its very height (lines, kerbs) still wins, as if it had come after.
    std::stable_partition(lists.batches.begin(), lists.batches.end(),
                          [](const MeshBatch& b) { return b.shader != BatchShader::Ground; });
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

void Renderer3D::Impl::DrawSprites(Program& program, const SpriteData* first, size_t count, bool flat) {
    if (count == 0) return;
    glUniform1i(program["uFlat"], flat);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SpriteData)), first, GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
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
    m.spriteSoft.id = StartLink(kSpriteVS, kSpriteFS, kSoftDefine);
    m.post.id = StartLink(kPostVS, kPostFS);
    m.bake.id = StartLink(kPostVS, kBakeFS, "", kPatternGLSL);
}

bool Renderer3D::Init(std::string& error) {
    if (!dw::gl::CheckContext(error)) return false;
    StartInit();
    Impl& m = *impl_;
    for (Program* p : {&m.meshFull[0], &m.meshLow[0], &m.meshFull[1], &m.meshLow[1], &m.meshFull[2], &m.meshLow[2],
                       &m.depth, &m.skinFull, &m.skinLow, &m.skinDepth, &m.sprite, &m.spriteSoft, &m.post, &m.bake})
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
        m.StampMarks(kMarksSize, ground, f.features, framebuffer);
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
        glUniform3fv(mesh["uPoolLight"], 1, glm::value_ptr(f.poolLight));
        glUniform1i(mesh["uLightCount"], lights);
        if (lights > 0) {
            glUniform4fv(mesh["uLightPos[0]"], lights, glm::value_ptr(lightPos[0]));
            glUniform4fv(mesh["uLightColor[0]"], lights, glm::value_ptr(lightColor[0]));
        }
    };
    auto use = [&](BatchShader shader) { prepare(variants[static_cast<int>(shader)], static_cast<int>(shader)); };
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.marksTex);
    // Above Low the ground's layer is read smoothly, so the marks' edges do not show its texels.
    const GLint filter = f.quality >= 1 ? GL_LINEAR : GL_NEAREST;
    // Until a ground has made the layer there is no texture bound here to set.
    if (m.marksTex && filter != m.marksFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        m.marksFilter = filter;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMap ? m.shadowTex : 0);
    auto drawBatches = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (i == from || f.batches[i].shader != f.batches[i - 1].shader) use(f.batches[i].shader);
            glFrontFace(f.batches[i].mirrored ? GL_CCW : GL_CW);
            m.DrawInstances(f.batches[i].mesh, m.batchStart[i], f.batches[i].instances.size());
        }
        glFrontFace(GL_CW);
    };
    // What stands on the ground, the figures, then the ground itself (Pack puts it last).
    const auto ground = std::find_if(f.batches.begin(), f.batches.end(),
                                     [](const MeshBatch& b) { return b.shader == BatchShader::Ground; });
    const size_t firstGround = static_cast<size_t>(ground - f.batches.begin());
    drawBatches(0, firstGround);
    prepare(skin, 3);
    m.stats.drawCalls += m.figures.Draw(f, false, skin["uFigureBase"]);
    glDepthFunc(GL_LESS);
    drawBatches(firstGround, f.batches.size());
    glDepthFunc(GL_LEQUAL);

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
    // Two sprite programs: the soft one for the shapes that cover the ground widely, the full one
    // for the rest. Each gets the frame's uniforms when it is taken up.
    auto sprites = [&](Program& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(p["uRight"], 1, glm::value_ptr(right));
        glUniform3fv(p["uUp"], 1, glm::value_ptr(up));
        glUniform3fv(p["uEye"], 1, glm::value_ptr(f.cameraPos));
        return &p;
    };
    // Contact shadows first, then the marks still settling over them.
    const auto marks = std::stable_partition(f.ground.begin(), f.ground.end(), [](const SpriteData& d) {
        return std::lround(d.params.x) == static_cast<long>(SpriteShape::Shadow);
    });
    const size_t shadows = static_cast<size_t>(marks - f.ground.begin());
    m.DrawSprites(*sprites(m.spriteSoft), f.ground.data(), shadows, true);
    m.DrawSprites(*sprites(m.sprite), f.ground.data() + shadows, f.ground.size() - shadows, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    m.DrawSprites(*sprites(m.spriteSoft), f.groundGlow, true);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Blended meshes (a character's hit blink), far to near, then blended figures.
    const bool blendedFigures = std::any_of(f.figures.begin(), f.figures.end(), [](const FigureBatch& b) { return b.blended; });
    if (!f.blended.empty() || blendedFigures) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        use(BatchShader::Plain);
        // A run of the same mesh (a volley of poison balls) is one call: its instances are drawn
        // in their order, so the picture is the same as one call each.
        for (size_t i = 0, end = 0; i < f.blended.size(); i = end) {
            for (end = i + 1; end < f.blended.size() && f.blended[end].mesh == f.blended[i].mesh;) ++end;
            m.DrawInstances(f.blended[i].mesh, m.blendedStart + i, end - i);
        }
        prepare(skin, 3);
        m.stats.drawCalls += m.figures.Draw(f, true, skin["uFigureBase"]);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
    }

    // Particles: the blended ones far to near, then the glowing ones added on top.
    Program& full = *sprites(m.sprite);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m.DrawSprites(full, f.sprites, false);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    m.DrawSprites(full, f.glowSprites, false);
    glDepthFunc(GL_GREATER);
    m.DrawSprites(*sprites(m.spriteSoft), f.behind, false);
    glDepthFunc(GL_LEQUAL);

    glDisable(GL_DEPTH_TEST);
    m.DrawTints(f, width, height);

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
