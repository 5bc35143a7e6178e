#include "platform/media/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/media/Display.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trig.h"

namespace dw {

DW_REGISTER_COMPONENT(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClip", &Camera::nearClip);
    t.Field("farClip", &Camera::farClip);
    t.Field("background", &Camera::background);
}

namespace {

// The camera's axes in world space: right, up, forward (its object's scale plays no part).
struct Basis {
    Vec3 position, right, up, forward;
};

Basis BasisOf(const SceneObject& o) {
    Quat q = o.rotation();
    return {o.position(), q * kRight, q * kUp, q * kForward};
}

// Depths closer to zero than this are pushed out to it, so a point in the camera's plane does not
// divide by zero.
constexpr float kMinDepth = 1e-6f;

}  // namespace

Camera* Camera::Main(const Engine& engine) {
    auto* list = engine.system<Cameras>();
    if (!list) return nullptr;
    std::vector<Camera*> cams = list->Enabled();
    for (Camera* c : cams)
        if (c->object().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

Vec2 Camera::pixelSize() const {
    if (const Screen* s = Screen::Of(engine())) return {s->width(), s->height()};
    return {Screen::kDefaultWidth, Screen::kDefaultHeight};
}

float Camera::aspect() const {
    Vec2 p = pixelSize();
    return p.x / p.y;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Basis b = BasisOf(object());
    Vec3 d = world - b.position;
    float depth = glm::dot(d, b.forward);
    float divisor = std::abs(depth) < kMinDepth ? (depth < 0 ? -kMinDepth : kMinDepth) : depth;
    float tanHalf = TanDeg(fieldOfView * 0.5f);
    Vec2 px = pixelSize();
    float ndcX = glm::dot(d, b.right) / (divisor * tanHalf * (px.x / px.y));
    float ndcY = glm::dot(d, b.up) / (divisor * tanHalf);
    return {(ndcX + 1) * 0.5f * px.x, (ndcY + 1) * 0.5f * px.y, depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Basis b = BasisOf(object());
    Vec2 px = pixelSize();
    float tanHalf = TanDeg(fieldOfView * 0.5f);
    float ndcX = 2 * screen.x / px.x - 1;
    float ndcY = 2 * screen.y / px.y - 1;
    float x = ndcX * tanHalf * (px.x / px.y) * screen.z;
    float y = ndcY * tanHalf * screen.z;
    return b.position + b.right * x + b.up * y + b.forward * screen.z;
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    Vec3 origin = object().position();
    Vec3 through = ScreenToWorldPoint({screen.x, screen.y, 1});
    return {origin, Normalized(through - origin)};
}

glm::mat4 Camera::ViewMatrix() const {
    Basis b = BasisOf(object());
    // Rows: right, up and back (-forward), so the view looks down -z.
    glm::mat4 v(1);
    Vec3 back = -b.forward;
    for (int i = 0; i < 3; ++i) {
        v[i][0] = b.right[i];
        v[i][1] = b.up[i];
        v[i][2] = back[i];
    }
    v[3][0] = -glm::dot(b.right, b.position);
    v[3][1] = -glm::dot(b.up, b.position);
    v[3][2] = -glm::dot(back, b.position);
    return v;
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

void Camera::OnEnable() {
    if (auto* list = engine().system<Cameras>()) {
        Handle<Camera> h(this);
        if (std::find(list->list_.begin(), list->list_.end(), h) == list->list_.end())
            list->list_.push_back(h);
    }
}

void Camera::OnDisable() {
    if (auto* list = engine().system<Cameras>())
        std::erase_if(list->list_,
                      [this](const Handle<Camera>& h) { return !h || h.get() == this; });
}

std::vector<Camera*> Cameras::Enabled() const {
    std::vector<Camera*> out;
    for (const auto& h : list_)
        if (Camera* c = h.get(); c && c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}

}  // namespace dw
