#include "app/Renderer3D.h"

#include "app/Gl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/OccluderFade.h"
#include "app/Renderer3DMesh.h"
#include "app/Renderer3DMotion.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Display.h"
#include "platform/Effects.h"
#include "platform/Rendering.h"
#include "platform/Scene.h"

namespace {

// ---------------------------------------------------------------- shaders

const char* kMeshVS = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
})";

const char* kMeshFS = R"(in vec3 vNormal;
in vec3 vWorld;
in vec4 vLight;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform bool uLit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform bool uShadowMap;
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
out vec4 fragColor;
float Sunlit(vec3 n) {
    if (!uShadowMap) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0015 + 0.004 * (1.0 - max(dot(n, uSunDir), 0.0));
    // Four taps half a texel out, each filtered over 2x2 texels by the comparison sampler: a
    // 3x3-texel soft edge for less than half the lookups of a 3x3 grid. No derivatives needed
    // (textureLod), so the caller may skip this for faces turned from the sun.
    float sum = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            sum += textureLod(uShadow, vec3(p.xy + (vec2(x, y) - 0.5) * uShadowTexel, p.z - bias), 0.0);
    return sum / 4.0;
}
void main() {
    vec3 base = uColor.rgb;
    vec3 c = base;
    if (uLit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float sun = max(dot(n, uSunDir), 0.0);
        if (sun > 0.0) sun *= Sunlit(n);
        vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
        c = base * (ambient + uSunColor * sun);
    }
    c += uEmission;
    float d = length(vWorld - uCameraPos);
    float fog = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog * 0.85), uColor.a);
})";

const char* kDepthVS = R"(layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); })";

const char* kDepthFS = R"(void main() {})";

// Camera-facing quads (particles) or quads lying on the ground (blob shadows), one per instance.
const char* kSpriteVS = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform bool uFlat;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 offset = uFlat ? vec3(aCorner.x, 0.0, aCorner.y) : uRight * aCorner.x + uUp * aCorner.y;
    vec3 p = aCentreSize.xyz + offset * (aCentreSize.w * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(p, 1.0);
})";

const char* kSpriteFS = R"(in vec2 vCorner;
in vec4 vColor;
uniform bool uFlat;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = uFlat ? 1.0 - smoothstep(0.35, 1.0, r) : 1.0 - smoothstep(0.2, 1.0, r);
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
})";

const char* kGridVS = R"(layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uCentre;
uniform float uHalf;
out vec3 vWorld;
void main() {
    vWorld = uCentre + vec3(aCorner.x, 0.0, aCorner.y) * uHalf;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
})";

const char* kGridFS = R"(in vec3 vWorld;
uniform vec3 uCameraPos;
uniform vec3 uLineColor;
out vec4 fragColor;
float Lines(vec2 p) {
    vec2 g = abs(fract(p - 0.5) - 0.5) / max(fwidth(p), vec2(1e-4));
    return 1.0 - min(min(g.x, g.y), 1.0);
}
void main() {
    float minor = Lines(vWorld.xz);
    float major = Lines(vWorld.xz / 5.0);
    float a = max(minor * 0.16, major * 0.32);
    float d = length(vWorld.xz - uCameraPos.xz);
    a *= 1.0 - smoothstep(25.0, 70.0, d);
    if (a <= 0.002) discard;
    fragColor = vec4(uLineColor, a);
})";

GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* parts[2] = {dw::gl::ShaderPrelude(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Uniform locations looked up once per program and name.
class Program {
public:
    // Must be set before the first lookup and not changed afterwards, since cached locations
    // belong to this program.
    GLuint id = 0;
    // A name the program does not use is cached as -1, which glUniform calls ignore. The same
    // uniform code can therefore serve program variants that compiled some uniforms away.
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

// Bare GL names without a destructor, so copies share the same objects. `count` is the number of
// indices, not of vertices or triangles.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};

GpuMesh Upload(const MeshData& m) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    return g;
}

// One renderer to draw this frame.
struct Item {
    const GpuMesh* mesh;
    glm::mat4 model;
    dw::Color color;
    dw::Vec3 emission;
    bool lit;
    float depth;  // distance from the camera, for sorting the transparent ones
};

struct Sprite {
    glm::vec4 centreSize;
    glm::vec4 color;
};

const dw::Vec3 kSunDir = glm::normalize(dw::Vec3(-0.45f, 1.0f, -0.35f));  // toward the sun
const dw::Vec3 kSunColor{0.95f, 0.9f, 0.8f};
const dw::Vec3 kSky{0.45f, 0.48f, 0.55f};
const dw::Vec3 kGround{0.24f, 0.22f, 0.2f};
constexpr float kShadowHalfExtent = 28;  // world units around the focus the shadow map covers

glm::mat4 PlacementOf(const dw::SceneObject& o) {
    glm::mat4 m = glm::translate(glm::mat4(1), o.position());
    m *= glm::mat4_cast(o.rotation());
    return glm::scale(m, o.lossyScale());
}

}  // namespace

struct Renderer3D::Impl {
    const OccluderFade* fade = nullptr;
    Program mesh, depth, sprite, grid;
    std::map<int, GpuMesh> meshes;  // by shape, and capsules by ratio
    GLuint quadVao = 0, quadVbo = 0, instanceVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    Stats stats;

    std::vector<Item> opaque, transparent;
    std::vector<Sprite> blobs;
    std::vector<ParticleInstance> particles;

    const GpuMesh& MeshFor(const dw::Renderer& r) {
        int key = static_cast<int>(r.shape);
        if (r.shape == dw::MeshShape::Capsule)
            key = 100 + static_cast<int>(std::lround(CapsuleRatio(r.size) * 10));
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        MeshData data = r.shape == dw::MeshShape::Capsule ? BuildCapsule(CapsuleRatio(r.size))
                                                          : BuildMesh(r.shape);
        return meshes.emplace(key, Upload(data)).first->second;
    }

    void Collect(const dw::SceneObject& o, const glm::mat4& pose, dw::Vec3 cameraPos, bool blobsOn);
    void CollectEffects(dw::Engine& engine);
    void EnsureShadowMap(int size);
    void DrawShadowMap(const glm::mat4& lightViewProj);
    void DrawSprites(const std::vector<Sprite>& list, const glm::mat4& viewProj, dw::Vec3 right,
                     dw::Vec3 up, bool flat);
};

void Renderer3D::Impl::Collect(const dw::SceneObject& o, const glm::mat4& parentPose,
                               dw::Vec3 cameraPos, bool blobsOn) {
    if (!o.activeInHierarchy()) return;
    glm::mat4 pose = parentPose;
    const dw::Animator* animator = o.Get<dw::Animator>();
    if (animator && animator->IsActiveAndEnabled()) {
        // The pose turns the object about its own origin: into its space, posed, and back.
        const glm::mat4 placement = PlacementOf(o);
        const glm::mat4 local = PoseForState(animator->CurrentStateName(), animator->NormalizedTime());
        pose = pose * placement * local * glm::inverse(placement);
        if (blobsOn) {
            const dw::Vec3 p = o.position();
            const dw::Vec3 s = o.lossyScale();
            blobs.push_back({{p.x, 0.02f, p.z, 1.4f * std::max(s.x, s.z)}, {0, 0, 0, 0.45f}});
        }
    }
    for (const auto& c : o.components()) {
        const auto* r = dynamic_cast<const dw::Renderer*>(c.get());
        if (!r || !r->visible || !r->IsActiveAndEnabled()) continue;
        const dw::Material& material = r->material();
        dw::Color color = material.color();
        if (fade) color.a *= fade->Of(*r);
        if (color.a <= 0.003f) continue;
        const dw::Vec3 meshScale = r->shape == dw::MeshShape::Capsule ? CapsuleScale(r->size) : r->size;
        glm::mat4 model = pose * PlacementOf(o);
        model = glm::translate(model, r->center);
        model = glm::scale(model, meshScale);
        Item item{&MeshFor(*r), model, color, dw::Vec3(0), material.shader != "unlit", 0};
        if (material.HasColor("_EmissionColor")) {
            const dw::Color e = material.GetColor("_EmissionColor");
            item.emission = {e.r, e.g, e.b};
        }
        item.depth = glm::length(dw::Vec3(model[3]) - cameraPos);
        (color.a < 0.995f ? transparent : opaque).push_back(item);
        if (!item.lit && !o.parent()) {
            const dw::Vec3 extent = meshScale * o.lossyScale();
            const float across = std::max({extent.x, extent.y, extent.z});
            if (across <= kGlowMaxAcross)
                EmitGlow(dw::Vec3(model[3]), o.forward(), across, color, particles);
        }
        if (blobsOn && !animator &&
            (r->shape == dw::MeshShape::Sphere || r->shape == dw::MeshShape::Capsule)) {
            const dw::Vec3 p = dw::Vec3(model[3]);
            const dw::Vec3 s = o.lossyScale() * r->size;
            if (p.y < 3)
                blobs.push_back({{p.x, 0.02f, p.z, 1.2f * std::max(s.x, s.z)}, {0, 0, 0, 0.4f}});
        }
    }
    for (const auto& child : o.children()) Collect(*child, pose, cameraPos, blobsOn);
}

void Renderer3D::Impl::CollectEffects(dw::Engine& engine) {
    const auto* effects = engine.system<dw::EffectsWorld>();
    if (!effects) return;
    for (const dw::ParticleEffect* fx : effects->Playing()) {
        EffectView v;
        v.kind = fx->kind;
        v.tint = fx->color;
        v.position = fx->object().position();
        v.forward = fx->object().forward();
        v.size = fx->size;
        v.elapsed = fx->elapsed();
        v.duration = fx->duration;
        v.loop = fx->loop;
        v.seed = fx->HandleSlot() * 7919u + fx->playCount();
        EmitParticles(v, particles);
    }
}

void Renderer3D::Impl::EnsureShadowMap(int size) {
    if (shadowSize == size) return;
    if (!shadowFbo) {
        glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTex);
    }
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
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

void Renderer3D::Impl::DrawShadowMap(const glm::mat4& lightViewProj) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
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
    for (const Item& it : opaque) {
        glUniformMatrix4fv(depth["uModel"], 1, GL_FALSE, glm::value_ptr(it.model));
        glBindVertexArray(it.mesh->vao);
        glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void Renderer3D::Impl::DrawSprites(const std::vector<Sprite>& list, const glm::mat4& viewProj,
                                   dw::Vec3 right, dw::Vec3 up, bool flat) {
    if (list.empty()) return;
    glUseProgram(sprite.id);
    glUniformMatrix4fv(sprite["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(sprite["uRight"], 1, glm::value_ptr(right));
    glUniform3fv(sprite["uUp"], 1, glm::value_ptr(up));
    glUniform1i(sprite["uFlat"], flat);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Sprite)), list.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.size()));
}

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Renderer3D::~Renderer3D() = default;

const Renderer3D::Stats& Renderer3D::stats() const { return impl_->stats; }

bool Renderer3D::Init(std::string& error) {
    if (!dw::gl::CheckContext(error)) return false;
    Impl& m = *impl_;
    if (!(m.mesh.id = Link(kMeshVS, kMeshFS, error))) return false;
    if (!(m.depth.id = Link(kDepthVS, kDepthFS, error))) return false;
    if (!(m.sprite.id = Link(kSpriteVS, kSpriteFS, error))) return false;
    if (!(m.grid.id = Link(kGridVS, kGridFS, error))) return false;

    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &m.quadVao);
    glGenBuffers(1, &m.quadVbo);
    glGenBuffers(1, &m.instanceVbo);
    glBindVertexArray(m.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite),
                          reinterpret_cast<void*>(offsetof(Sprite, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

void Renderer3D::SetFade(const OccluderFade* fade) { impl_->fade = fade; }

void Renderer3D::Draw(dw::Engine& engine, int width, int height) {
    Impl& m = *impl_;
    m.stats = {};
    m.opaque.clear();
    m.transparent.clear();
    m.blobs.clear();
    m.particles.clear();

    glViewport(0, 0, width, height);
    const dw::Camera* camera = dw::Camera::Main(engine);
    const dw::Color bg = camera ? camera->background : dw::Color{0.08f, 0.08f, 0.1f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera) return;

    // The quality level picks the shadows: the lower third none, the middle blobs, the upper a
    // shadow map (twice as fine at the very top).
    int shadowMode = 2, shadowSize = 2048;
    if (const auto* q = engine.system<dw::QualitySettings>()) {
        const float rank = static_cast<float>(q->GetQualityLevel()) /
                           static_cast<float>(std::max<size_t>(1, q->names().size() - 1));
        shadowMode = rank >= 0.6f ? 2 : rank >= 0.3f ? 1 : 0;
        if (q->GetQualityLevel() + 1 == static_cast<int>(q->names().size()) && q->names().size() > 2)
            shadowSize = 4096;
    }
    m.stats.shadowMode = shadowMode;

    const glm::mat4 view = camera->ViewMatrix();
    const glm::mat4 proj = camera->ProjectionMatrix();
    const glm::mat4 viewProj = proj * view;
    const dw::Vec3 camPos = camera->object().position();
    const dw::Vec3 camFwd = camera->object().forward();
    const glm::vec2 fog(camera->farClip * 0.12f + 30, camera->farClip * 0.35f + 80);

    for (const auto& scene : engine.scenes())
        for (const auto& root : scene->roots()) m.Collect(*root, glm::mat4(1), camPos, shadowMode == 1);
    m.CollectEffects(engine);

    // Where the camera looks on the ground: the centre of the grid and of the shadow map.
    dw::Vec3 focus = camPos + camFwd * 15.0f;
    if (camFwd.y < -0.05f) focus = camPos + camFwd * (-camPos.y / camFwd.y);
    focus.y = 0;

    glm::mat4 lightViewProj(1);
    if (shadowMode == 2 && !m.opaque.empty()) {
        m.EnsureShadowMap(shadowSize);
        const glm::mat4 lightView = glm::lookAt(focus + kSunDir * 60.0f, focus, dw::Vec3(0, 1, 0));
        glm::mat4 lightProj = glm::ortho(-kShadowHalfExtent, kShadowHalfExtent, -kShadowHalfExtent,
                                         kShadowHalfExtent, 1.0f, 140.0f);
        // Whole texels only, so the shadows' edges stand still while the camera glides.
        const float texel = 2 * kShadowHalfExtent / static_cast<float>(shadowSize);
        const glm::vec4 o = lightView * glm::vec4(focus, 1);
        lightProj = glm::translate(glm::mat4(1), glm::vec3((std::round(o.x / texel) * texel - o.x) /
                                                               kShadowHalfExtent,
                                                           (std::round(o.y / texel) * texel - o.y) /
                                                               kShadowHalfExtent,
                                                           0)) *
                    lightProj;
        lightViewProj = lightProj * lightView;
        m.DrawShadowMap(lightViewProj);
        glViewport(0, 0, width, height);
    } else if (shadowMode == 2) {
        shadowMode = 0;
    }

    // Opaque meshes. The view matrix mirrors the game's left-handed world into GL's right-handed
    // view space, so outward faces wound counter-clockwise in the world reach the screen clockwise.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glUseProgram(m.mesh.id);
    glUniformMatrix4fv(m.mesh["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(m.mesh["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    glUniform3fv(m.mesh["uSunDir"], 1, glm::value_ptr(kSunDir));
    glUniform3fv(m.mesh["uSunColor"], 1, glm::value_ptr(kSunColor));
    glUniform3fv(m.mesh["uSky"], 1, glm::value_ptr(kSky));
    glUniform3fv(m.mesh["uGround"], 1, glm::value_ptr(kGround));
    glUniform3fv(m.mesh["uCameraPos"], 1, glm::value_ptr(camPos));
    glUniform3f(m.mesh["uFogColor"], bg.r, bg.g, bg.b);
    glUniform2fv(m.mesh["uFog"], 1, glm::value_ptr(fog));
    glUniform1i(m.mesh["uShadowMap"], shadowMode == 2);
    glUniform1i(m.mesh["uShadow"], 0);
    glUniform1f(m.mesh["uShadowTexel"], m.shadowSize > 0 ? 1.0f / static_cast<float>(m.shadowSize) : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMode == 2 ? m.shadowTex : 0);

    auto drawItem = [&](const Item& it) {
        glUniformMatrix4fv(m.mesh["uModel"], 1, GL_FALSE, glm::value_ptr(it.model));
        const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(it.model));
        glUniformMatrix3fv(m.mesh["uNormalMat"], 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform4f(m.mesh["uColor"], it.color.r, it.color.g, it.color.b, it.color.a);
        glUniform3fv(m.mesh["uEmission"], 1, glm::value_ptr(it.emission));
        glUniform1i(m.mesh["uLit"], it.lit);
        // A mirroring scale turns the winding over.
        glFrontFace(glm::determinant(glm::mat3(it.model)) < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(it.mesh->vao);
        glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    };
    for (const Item& it : m.opaque) drawItem(it);
    glFrontFace(GL_CW);

    // The ground grid and the blob shadows lie on the ground: pulled toward the camera so they
    // win over a ground mesh at the same height, blended, and they write no depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glUseProgram(m.grid.id);
    glUniformMatrix4fv(m.grid["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(m.grid["uCentre"], std::round(focus.x), 0, std::round(focus.z));
    glUniform1f(m.grid["uHalf"], 150);
    glUniform3fv(m.grid["uCameraPos"], 1, glm::value_ptr(camPos));
    const float lum = 0.3f * bg.r + 0.6f * bg.g + 0.1f * bg.b;
    glUniform3f(m.grid["uLineColor"], lum > 0.5f ? 0.1f : 0.85f, lum > 0.5f ? 0.1f : 0.88f,
                lum > 0.5f ? 0.1f : 0.9f);
    glBindVertexArray(m.quadVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m.DrawSprites(m.blobs, viewProj, {1, 0, 0}, {0, 1, 0}, true);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Transparent meshes, far to near.
    std::sort(m.transparent.begin(), m.transparent.end(),
              [](const Item& a, const Item& b) { return a.depth > b.depth; });
    glEnable(GL_CULL_FACE);
    glUseProgram(m.mesh.id);
    for (const Item& it : m.transparent) drawItem(it);
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);

    // Particles: the blended ones far to near, then the glowing ones added on top.
    const dw::Vec3 right(view[0][0], view[1][0], view[2][0]);
    const dw::Vec3 up(view[0][1], view[1][1], view[2][1]);
    std::vector<Sprite> blended, glowing;
    std::stable_sort(m.particles.begin(), m.particles.end(),
                     [&](const ParticleInstance& a, const ParticleInstance& b) {
                         return glm::dot(a.position - camPos, camFwd) > glm::dot(b.position - camPos, camFwd);
                     });
    for (const ParticleInstance& p : m.particles)
        (p.additive ? glowing : blended)
            .push_back({{p.position, p.size}, {p.color.r, p.color.g, p.color.b, p.color.a}});
    m.DrawSprites(blended, viewProj, right, up, false);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    m.DrawSprites(glowing, viewProj, right, up, false);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);

    m.stats.meshes = static_cast<int>(m.opaque.size() + m.transparent.size());
    m.stats.transparent = static_cast<int>(m.transparent.size());
    m.stats.particles = static_cast<int>(m.particles.size());
    m.stats.shadowMode = shadowMode;
}
