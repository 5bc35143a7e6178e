#pragma once
#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace dw {

// A half-line: points origin + t * direction for t >= 0; direction has unit length.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its object's +z, with its object's up as up. Screen points
// are in pixels from the bottom-left corner of the Screen; their z is the depth along the view
// direction in world units.
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color background{0.1f, 0.1f, 0.12f, 1};

    // The enabled camera on an active object tagged "MainCamera" (the first enabled, if several),
    // else the first enabled camera on an active object; nullptr when there is none.
    static Camera* Main(const Engine& engine);

    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The world point at screen (x, y) and depth z along the view.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // From the camera's position through screen (x, y); z is ignored.
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3(screen, 0)); }

    // For the frontend: world to view (looking down -z, as OpenGL does) and view to clip space.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    float aspect() const;
    // The Screen size this camera projects to (the default when the engine has no Screen).
    Vec2 pixelSize() const;

    void OnEnable() override;
    void OnDisable() override;
};

// The cameras enabled in one engine, in the order they were enabled.
class Cameras : public EngineSystem {
public:
    explicit Cameras(Engine&) {}
    std::vector<Camera*> Enabled() const;

private:
    friend class Camera;
    std::vector<Handle<Camera>> list_;
};

}  // namespace dw
