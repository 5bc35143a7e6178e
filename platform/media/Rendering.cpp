#include "platform/media/Rendering.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/content/Assets.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/JsonText.h"
#include "platform/core/Registry.h"

namespace dw {

template <>
const EnumNames& EnumNamesOf<MeshShape>() {
    static const EnumNames names{{"Box", static_cast<int>(MeshShape::Box)},
                                 {"Capsule", static_cast<int>(MeshShape::Capsule)},
                                 {"Sphere", static_cast<int>(MeshShape::Sphere)},
                                 {"Cylinder", static_cast<int>(MeshShape::Cylinder)},
                                 {"Cone", static_cast<int>(MeshShape::Cone)},
                                 {"Plane", static_cast<int>(MeshShape::Plane)}};
    return names;
}

DW_REGISTER_COMPONENT(Renderer) {
    t.Field("shape", &Renderer::shape);
    t.Field("size", &Renderer::size);
    t.Field("center", &Renderer::center);
    t.Field("visible", &Renderer::visible);
    t.Field("material", &Renderer::sharedMaterial);
}

// ---- Material

bool Material::HasColor(std::string_view property) const {
    for (const auto& [n, c] : colors_)
        if (n == property) return true;
    return false;
}

Color Material::GetColor(std::string_view property) const {
    for (const auto& [n, c] : colors_)
        if (n == property) return c;
    return Color{0, 0, 0, 0};
}

void Material::SetColor(std::string_view property, Color c) {
    for (auto& [n, old] : colors_)
        if (n == property) {
            old = c;
            return;
        }
    colors_.emplace_back(std::string(property), c);
}

Color Material::color() const { return HasColor("_Color") ? GetColor("_Color") : Color{}; }

namespace {

bool ReadColor(const nlohmann::json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!jsonnumber::ToFloat(j[i], f[i])) return false;
        if (!(f[i] >= 0 && f[i] <= 1)) return false;
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

}  // namespace

std::shared_ptr<Material> LoadMaterialFile(const std::string& file, std::string& error) {
    auto fail = [&](const std::string& key,
                    const std::string& reason) -> std::shared_ptr<Material> {
        error = file + ": " + (key.empty() ? "" : key + ": ") + reason;
        return nullptr;
    };
    std::string text;
    if (!Assets::ReadText(file, text)) return fail("", "cannot open the file");
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) return fail("", "not valid JSON: " + nul);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers past a double
        return fail("", std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_object()) return fail("", "expected an object");

    auto m = std::make_shared<Material>();
    m->name = std::filesystem::path(file).stem().string();
    bool sawColors = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name") {
            if (!it->is_string()) return fail(key, "expected a string");
            m->name = it->get<std::string>();
        } else if (key == "shader") {
            if (!it->is_string() || (*it != "lit" && *it != "unlit"))
                return fail(key, "expected \"lit\" or \"unlit\"");
            m->shader = it->get<std::string>();
        } else if (key == "colors") {
            if (!it->is_object() || it->empty())
                return fail(
                    key,
                    "expected an object of colour properties, such as {\"_Color\": [1, 1, 1, 1]}");
            for (auto c = it->begin(); c != it->end(); ++c) {
                Color col;
                if (!ReadColor(*c, col))
                    return fail("colors." + c.key(),
                                "expected [r, g, b] or [r, g, b, a], numbers from 0 to 1");
                m->SetColor(c.key(), col);
            }
            sawColors = true;
        } else {
            return fail(key, "unknown key (expected name, shader, colors)");
        }
    }
    if (!sawColors) return fail("colors", "missing");
    return m;
}

namespace {
const bool kMaterialLoader = [] {
    Assets::RegisterLoader<Material>(
        [](const std::string& path, std::string& error) -> std::shared_ptr<const Material> {
            std::string p = path;
            if (std::filesystem::path(p).extension().empty()) p += ".json";
            auto m = LoadMaterialFile(Assets::FullPath(p), error);
            if (!m) return nullptr;
            return m;
        });
    return true;
}();
}  // namespace

// ---- Renderer

void Renderer::EnsureOwnCopy() {
    // The own copy follows the asset field until it is made; reassigning the field directly
    // makes a fresh copy, as SetMaterial does.
    if (own_.material && copiedFrom_ == sharedMaterial.get()) return;
    own_.material = std::make_unique<Material>(sharedMaterial ? *sharedMaterial : Material{});
    copiedFrom_ = sharedMaterial.get();
}

void Renderer::SetMaterial(std::shared_ptr<const Material> m) {
    sharedMaterial = std::move(m);
    own_.material.reset();
    EnsureOwnCopy();
}

Material& Renderer::material() {
    EnsureOwnCopy();
    return *own_.material;
}

const Material& Renderer::material() const {
    if (own_.material && copiedFrom_ == sharedMaterial.get()) return *own_.material;
    if (sharedMaterial) return *sharedMaterial;
    static const Material kDefault;
    return kDefault;
}

}  // namespace dw
