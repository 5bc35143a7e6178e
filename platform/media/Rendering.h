#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace dw {

// A material: a shading model for the frontend and named colour properties ("_Color" is the main
// colour; its alpha shows as transparency). A plain value: copies are independent. Loaded from
// content/materials/*.json (see the README there) and shared read-only through Assets.
class Material {
public:
    std::string name;
    std::string shader = "lit";  // "lit" or "unlit"

    bool HasColor(std::string_view property) const;
    // The colour of `property`; transparent black when the material has no such property.
    Color GetColor(std::string_view property) const;
    // Sets `property`, adding it when the material does not have it yet.
    void SetColor(std::string_view property, Color c);
    // The main colour ("_Color"); white when absent.
    Color color() const;
    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }

    bool operator==(const Material&) const = default;

private:
    std::vector<std::pair<std::string, Color>> colors_;
};

// Reads a material file (a full path); nullptr with `error` naming the file and the key on failure.
// The Assets loader for Material takes paths under content/ ("materials/red.json").
std::shared_ptr<Material> LoadMaterialFile(const std::string& file, std::string& error);

enum class MeshShape { Box, Capsule, Sphere, Cylinder, Cone, Plane };

// Draws a simple mesh at its object with its own material. The renderer's material is its own
// copy: SetMaterial copies the shared asset in, so changing material() never changes the asset or
// another renderer. A renderer shows only while `visible`, its object active and it enabled.
class Renderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};    // extents in the object's space (capsule: diameter, height, diameter)
    Vec3 center{0, 0, 0};  // offset of the mesh's centre from the object, in the object's space
    bool visible = true;
    // The asset the renderer's own copy starts from. Change it through SetMaterial.
    std::shared_ptr<const Material> sharedMaterial;

    // Replaces the renderer's own material with a copy of `m` (an empty pointer: a default one).
    void SetMaterial(std::shared_ptr<const Material> m);
    // The renderer's own material, for reading and writing.
    Material& material();
    const Material& material() const;

private:
    void EnsureOwnCopy();

    // The own copy, made at the first call that may change it: until then reading gives the
    // asset itself, so a horde's renderers hold no material each. A clone copies the copy.
    struct OwnCopy {
        std::unique_ptr<Material> material;
        OwnCopy() = default;
        OwnCopy(const OwnCopy& o) : material(o.material ? std::make_unique<Material>(*o.material) : nullptr) {}
        OwnCopy& operator=(const OwnCopy& o) {
            if (this != &o) material = o.material ? std::make_unique<Material>(*o.material) : nullptr;
            return *this;
        }
    };
    OwnCopy own_;
    const Material* copiedFrom_ = nullptr;
};

}  // namespace dw
