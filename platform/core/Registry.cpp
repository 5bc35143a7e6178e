#include "platform/core/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/JsonNumber.h"

namespace dw {
namespace {
struct Tables {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
};
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

namespace detail {
TypeInfo& EnsureType(std::type_index type, CopyFn copy, uint8_t steps) {
    auto& t = T();
    auto it = t.byType.find(type);
    if (it != t.byType.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = type.name();
    info->type = type;
    info->copy = copy;
    info->steps = steps;
    auto& table = TypeTable();
    if (table.size() > UINT16_MAX) {
        std::fprintf(stderr, "Too many component types (%zu)\n", table.size());
        std::abort();
    }
    info->index = static_cast<uint16_t>(table.size());
    table.push_back(info.get());
    TypeInfo& ref = *info;
    t.byType.emplace(type, std::move(info));
    return ref;
}
uint16_t IndexOf(const TypeInfo* type) { return type ? type->index : 0; }

int CachedIsA(const TypeInfo* have, const TypeInfo* want) {
    for (const auto& [t, yes] : have->isA)
        if (t == want) return yes ? 1 : 0;
    return -1;
}

void RememberIsA(const TypeInfo* have, const TypeInfo* want, bool yes) { have->isA.emplace_back(want, yes); }
}  // namespace detail

TypeInfo& Registry::Declare(std::string name, std::type_index type, detail::CopyFn copy,
                            std::function<std::unique_ptr<Component>()> create, uint8_t steps) {
    TypeInfo& info = detail::EnsureType(type, copy, steps);
    info.steps = steps;
    info.name = name;
    info.copy = copy;
    info.create = std::move(create);
    T().byName[std::move(name)] = &info;
    return info;
}

const TypeInfo* Registry::Find(std::string_view name) {
    auto& t = T();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::FindByType(std::type_index type) {
    auto& t = T();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : T().byName) out.push_back(info);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

void Registry::ApplyWiring(Component& c) {
    const TypeInfo* t = c.type();
    if (!t) return;
    for (const auto& f : t->fields)
        if (f.applyWire && !f.isSet(c)) f.applyWire(c);
}

void Registry::ApplyWiringTree(SceneObject& root) {
    for (const auto& c : root.components()) ApplyWiring(*c);
    for (const auto& ch : root.children()) ApplyWiringTree(*ch);
}

// ---------------------------------------------------------------- value codecs

bool JsonIsArray(const Json& j) { return j.is_array(); }
size_t JsonSize(const Json& j) { return j.size(); }
const Json& JsonAt(const Json& j, size_t i) { return j.at(i); }

bool Codec<int>::Load(const Json& j, int& v, LoadContext& c) {
    if (jsonnumber::ToInt(j, v)) return true;
    c.Error(j.is_number() ? "expected a whole number from -2147483648 to 2147483647"
                          : "expected a whole number");
    return false;
}

bool Codec<float>::Load(const Json& j, float& v, LoadContext& c) {
    if (!j.is_number()) {
        c.Error("expected a number");
        return false;
    }
    if (!jsonnumber::ToFloat(j, v)) {
        c.Error("number out of the range of a float");
        return false;
    }
    return true;
}

bool Codec<bool>::Load(const Json& j, bool& v, LoadContext& c) {
    if (!j.is_boolean()) {
        c.Error("expected true or false");
        return false;
    }
    v = j.get<bool>();
    return true;
}

bool Codec<std::string>::Load(const Json& j, std::string& v, LoadContext& c) {
    if (!j.is_string()) {
        c.Error("expected a string");
        return false;
    }
    v = j.get<std::string>();
    return true;
}

bool Codec<SharedText>::Load(const Json& j, SharedText& v, LoadContext& c) {
    std::string text;
    if (!Codec<std::string>::Load(j, text, c)) return false;
    v = SharedText(text);
    return true;
}

namespace {
bool Floats(const Json& j, float* out, size_t n, LoadContext& c, const char* what) {
    if (!j.is_array() || j.size() != n) {
        c.Error(std::string("expected ") + what);
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!jsonnumber::ToFloat(j[i], out[i])) {
            c.Error(std::string("expected ") + what + " (each in the range of a float)");
            return false;
        }
    }
    return true;
}
}  // namespace

bool Codec<Vec2>::Load(const Json& j, Vec2& v, LoadContext& c) {
    return Floats(j, &v.x, 2, c, "an array of 2 numbers");
}

bool Codec<Vec3>::Load(const Json& j, Vec3& v, LoadContext& c) {
    return Floats(j, &v.x, 3, c, "an array of 3 numbers");
}

bool Codec<Color>::Load(const Json& j, Color& v, LoadContext& c) {
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!Floats(j, f, 3, c, "a colour [r, g, b] or [r, g, b, a]")) return false;
    } else if (!Floats(j, f, 4, c, "a colour [r, g, b] or [r, g, b, a]")) {
        return false;
    }
    v = {f[0], f[1], f[2], f[3]};
    return true;
}

bool LoadEnumValue(const Json& j, const EnumNames& names, int& out, LoadContext& c) {
    if (j.is_string()) {
        for (const auto& [n, v] : names)
            if (n == j.get<std::string>()) {
                out = v;
                return true;
            }
    } else if (int n = 0; jsonnumber::ToWholeInt(j, n)) {
        // A number names a value by its number: one the type does not list is refused, as a name
        // it does not list is, so that no code meets a value it has no case for.
        for (const auto& [name, v] : names)
            if (v == n) {
                out = v;
                return true;
            }
    }
    std::string list;
    for (const auto& [n, v] : names) list += (list.empty() ? "" : ", ") + n;
    c.Error("expected one of " + list);
    return false;
}

namespace {
// A content loader with nothing loaded: plain values decode, references find nothing.
struct PlainValues final : LoadContext {
    std::string error;
    void Error(const std::string& reason) override { error = reason; }
    void ResolveLater(const Json& v, std::function<bool(const Json&, LoadContext&)> fn) override { fn(v, *this); }
    SceneObject* ObjectRef(const Json&) override { return nullptr; }
    Component* ComponentRef(const Json&, const std::function<bool(Component*)>&) override { return nullptr; }
    TemplateRef Template(const Json&) override { return nullptr; }
    std::shared_ptr<const void> Asset(std::type_index, const Json&) override { return nullptr; }
};
}  // namespace

bool Registry::Author(Component& c, std::string_view field, const Json& value, std::string& error) {
    const TypeInfo* type = c.type() ? c.type() : FindByType(typeid(c));
    const FieldInfo* info = type ? type->FindField(field) : nullptr;
    if (!info) {
        error = "no field " + std::string(field);
        return false;
    }
    PlainValues context;
    if (info->load(c, value, context)) return true;
    error = std::string(field) + ": " + context.error;
    return false;
}

}  // namespace dw
