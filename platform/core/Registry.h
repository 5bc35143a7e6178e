#pragma once
// The registry of component types. Each type declares its fields once (name, member, whether it
// is required wiring, how the loader wires it when the content leaves it out) and the operations
// that buttons, sliders and animation events may call by name. That one declaration serves
// loading, cloning (references inside a cloned tree are remapped to the clone) and the checker.
//
//   DW_REGISTER_COMPONENT(EnemyHealth) {
//       t.Field("maxHealth", &EnemyHealth::maxHealth);
//       t.Field("enemyAttack", &EnemyHealth::enemyAttack, Wire::SameObject);
//       t.Op("StartChasePlayer", &EnemyHealth::StartChasePlayer);
//   }
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Interned.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeOf.h"

namespace dw {

using Json = nlohmann::json;
class ObjectTemplate;
using TemplateRef = std::shared_ptr<ObjectTemplate>;

// Maps objects and components of a cloned tree to their copies (others map to themselves).
struct RefMap {
    virtual ~RefMap() = default;
    virtual SceneObject* Object(SceneObject* o) const = 0;
    virtual Component* Comp(Component* c) const = 0;
};

// What a field's loader needs from the content loader. Errors are reported with the file, the
// object path and the field by the loader; codecs give only the reason.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual void Error(const std::string& reason) = 0;
    // References are resolved once every object of the file exists.
    virtual void ResolveLater(const Json& value, std::function<bool(const Json&, LoadContext&)> fn) = 0;
    // Valid while resolving: "Path/To/Object" from the root of the file being loaded.
    virtual SceneObject* ObjectRef(const Json& value) = 0;
    // "Path/To/Object#Type" (the first component passing `accepts`), or "#Type" on the object
    // that holds the field.
    virtual Component* ComponentRef(const Json& value, const std::function<bool(Component*)>& accepts) = 0;
    // "@path" under content/templates/.
    virtual TemplateRef Template(const Json& value) = 0;
    virtual std::shared_ptr<const void> Asset(std::type_index type, const Json& value) = 0;
};

// Value codecs by member type.
template <class M, class Enable = void> struct Codec;

#define DW_PLAIN_CODEC(T)                                      \
    template <> struct Codec<T> {                              \
        static bool Load(const Json& j, T& v, LoadContext& c); \
        static void Remap(T&, const RefMap&) {}                \
    };
DW_PLAIN_CODEC(int)
DW_PLAIN_CODEC(float)
DW_PLAIN_CODEC(bool)
DW_PLAIN_CODEC(std::string)
DW_PLAIN_CODEC(SharedText)
DW_PLAIN_CODEC(Vec2)
DW_PLAIN_CODEC(Vec3)
DW_PLAIN_CODEC(Color)
#undef DW_PLAIN_CODEC

// Enumerations list their names once: `template <> inline const EnumNames EnumNamesOf<ZombieType>`.
using EnumNames = std::vector<std::pair<std::string, int>>;
template <class E> const EnumNames& EnumNamesOf();
bool LoadEnumValue(const Json& j, const EnumNames& names, int& out, LoadContext& c);

template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Load(const Json& j, E& v, LoadContext& c) {
        int i = 0;
        if (!LoadEnumValue(j, EnumNamesOf<E>(), i, c)) return false;
        v = static_cast<E>(i);
        return true;
    }
    static void Remap(E&, const RefMap&) {}
};

template <> struct Codec<Handle<SceneObject>> {
    static bool Load(const Json& j, Handle<SceneObject>& v, LoadContext& c) {
        c.ResolveLater(j, [&v](const Json& value, LoadContext& ctx) {
            SceneObject* o = ctx.ObjectRef(value);
            v = o;
            return o != nullptr;
        });
        return true;
    }
    static void Remap(Handle<SceneObject>& v, const RefMap& m) {
        if (auto* o = v.get()) v = m.Object(o);
    }
};

template <class T> struct Codec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Load(const Json& j, Handle<T>& v, LoadContext& c) {
        c.ResolveLater(j, [&v](const Json& value, LoadContext& ctx) {
            Component* comp = ctx.ComponentRef(
                value, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
            v = dynamic_cast<T*>(comp);
            return comp != nullptr;
        });
        return true;
    }
    static void Remap(Handle<T>& v, const RefMap& m) {
        if (auto* o = v.get()) v = dynamic_cast<T*>(m.Comp(o));
    }
};

template <> struct Codec<TemplateRef> {
    static bool Load(const Json& j, TemplateRef& v, LoadContext& c) {
        v = c.Template(j);
        return v != nullptr;
    }
    static void Remap(TemplateRef&, const RefMap&) {}
};

// Assets (controllers, clips, materials, pictures, mixers) are shared and read-only.
template <class A> struct Codec<std::shared_ptr<const A>> {
    static bool Load(const Json& j, std::shared_ptr<const A>& v, LoadContext& c) {
        v = std::static_pointer_cast<const A>(c.Asset(std::type_index(typeid(A)), j));
        return v != nullptr;
    }
    static void Remap(std::shared_ptr<const A>&, const RefMap&) {}
};

bool JsonIsArray(const Json& j);
size_t JsonSize(const Json& j);
const Json& JsonAt(const Json& j, size_t i);

template <class M> struct Codec<std::vector<M>> {
    static bool Load(const Json& j, std::vector<M>& v, LoadContext& c) {
        if (!JsonIsArray(j)) {
            c.Error("expected an array");
            return false;
        }
        v.clear();
        v.resize(JsonSize(j));
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) ok = Codec<M>::Load(JsonAt(j, i), v[i], c) && ok;
        return ok;
    }
    static void Remap(std::vector<M>& v, const RefMap& m) {
        for (auto& e : v) Codec<M>::Remap(e, m);
    }
};

// How the loader fills a field that the content leaves out (editor-time wiring).
enum class Wire {
    None,
    SameObject,      // the component of that type on the same object
    InChildren,      // the same object, then its children depth first (inactive included)
    FirstChild,      // the object's first child (scene-object fields)
};

struct FieldInfo {
    std::string name;
    bool required = false;
    Wire wire = Wire::None;
    std::function<bool(Component&, const Json&, LoadContext&)> load;
    std::function<void(Component&, const RefMap&)> remap;
    std::function<void(Component&)> applyWire;
    std::function<bool(const Component&)> isSet;
    // Set for a field that the loader fills with a copy of another field of the same component
    // when the file leaves it out (after every field of the file is read).
    std::function<void(Component&)> copyWhenLeftOut;
};

struct OpInfo {
    std::string name;
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;  // empty for types the loader cannot make
    detail::CopyFn copy = nullptr;
    uint8_t steps = kStepAll;
    uint16_t index = 0;  // in detail::TypeTable()
    // The tags whose colliders this type's contact and trigger reports act on (interned); empty:
    // every tag. See TypeBuilder::HearsTags.
    std::vector<const std::string*> heardTags;
    bool Hears(const std::string* tag) const {
        return heardTags.empty() || std::find(heardTags.begin(), heardTags.end(), tag) != heardTags.end();
    }
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    mutable std::vector<std::pair<const TypeInfo*, bool>> isA;  // see detail::CachedIsA
    const FieldInfo* FindField(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n) const;
};

struct Registry {
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* FindByType(std::type_index type);
    static std::vector<const TypeInfo*> All();
    static TypeInfo& Declare(std::string name, std::type_index type, detail::CopyFn copy,
                             std::function<std::unique_ptr<Component>()> create, uint8_t steps);
    // Runs the editor-time wiring of every field of `c` that has a rule and is not set.
    static void ApplyWiring(Component& c);
    // Wires every component in the subtree (for scenes built in code, as tests do).
    static void ApplyWiringTree(SceneObject& root);
    // Sets one plain value (a number, text, colour, list of those; no reference) through the
    // component's registered field, as a content file would. False with the reason otherwise.
    static bool Author(Component& c, std::string_view field, const Json& value, std::string& error);
};

namespace detail {
template <class M> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };
// A float argument handed to an int operation: rounded toward zero and held within an int (a
// plain cast of 1e20 would be undefined); NaN gives 0.
inline int ToIntClamped(float f) {
    if (!(f == f)) return 0;
    if (f >= 2147483648.0f) return 2147483647;
    if (f <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(f);
}

template <class M> bool IsSetValue(const M& v) {
    if constexpr (IsHandle<M>::value) return static_cast<bool>(v);
    else if constexpr (std::is_same_v<M, TemplateRef>) return v != nullptr;
    else return true;
}
}  // namespace detail

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& Field(std::string name, M T::*member, Wire wire = Wire::None, bool required = false) {
        FieldInfo f;
        f.name = std::move(name);
        f.wire = wire;
        f.required = required;
        f.load = [member](Component& c, const Json& j, LoadContext& ctx) {
            return Codec<M>::Load(j, static_cast<T&>(c).*member, ctx);
        };
        f.remap = [member](Component& c, const RefMap& m) {
            Codec<M>::Remap(static_cast<T&>(c).*member, m);
        };
        f.isSet = [member](const Component& c) {
            return detail::IsSetValue(static_cast<const T&>(c).*member);
        };
        if (wire != Wire::None) f.applyWire = MakeWire<M>(member, wire);
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A field that must be wired (authored or by its wiring rule).
    template <class M> TypeBuilder& Required(std::string name, M T::*member, Wire wire = Wire::None) {
        return Field(std::move(name), member, wire, true);
    }

    // A field that is, unless the file writes it, a copy of `source` (a field declared before it).
    template <class M> TypeBuilder& CopyOf(std::string name, M T::*member, M T::*source) {
        Field(std::move(name), member);
        info_.fields.back().copyWhenLeftOut = [member, source](Component& c) {
            static_cast<T&>(c).*member = static_cast<T&>(c).*source;
        };
        return *this;
    }

    // For a type whose report handlers return at once, doing nothing, for every other collider:
    // reports then come only from colliders whose objects carry one of `tags`, and the physics
    // world makes no pair for the others (a poison ball flying through a crowd of zombies). An
    // object that takes one of these tags while it overlaps is reported as entering at the next
    // step.
    TypeBuilder& HearsTags(std::initializer_list<std::string_view> tags) {
        for (std::string_view tag : tags) info_.heardTags.push_back(Interned(tag));
        return *this;
    }

    TypeBuilder& Op(std::string name, void (T::*fn)()) {
        info_.ops.push_back({std::move(name), [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class A> TypeBuilder& Op(std::string name, void (T::*fn)(A)) {
        using V = std::decay_t<A>;
        info_.ops.push_back({std::move(name), [fn](Component& c, const OpArg& a) {
                                 V v{};
                                 if (auto* p = std::get_if<V>(&a)) v = *p;
                                 else if constexpr (std::is_same_v<V, float>) {
                                     if (auto* i = std::get_if<int>(&a)) v = static_cast<float>(*i);
                                 } else if constexpr (std::is_same_v<V, int>) {
                                     if (auto* f = std::get_if<float>(&a)) v = detail::ToIntClamped(*f);
                                 }
                                 (static_cast<T&>(c).*fn)(v);
                             }});
        return *this;
    }

private:
    template <class M> static std::function<void(Component&)> MakeWire(M T::*member, Wire wire) {
        return [member, wire](Component& c) {
            (void)wire;  // not every kind of field reads it
            auto& v = static_cast<T&>(c).*member;
            (void)wire;  // read only by the handle kinds below
            if constexpr (std::is_same_v<M, Handle<SceneObject>>) {
                if (wire == Wire::FirstChild && c.object().ChildCount() > 0) v = c.object().Child(0);
            } else if constexpr (detail::IsHandle<M>::value) {
                using Target = typename detail::IsHandle<M>::Target;
                if (wire == Wire::SameObject) v = c.object().template Get<Target>();
                else if (wire == Wire::InChildren) v = c.object().template GetInChildren<Target>(true);
            }
        };
    }
    TypeInfo& info_;
};

namespace detail {
template <class T> std::unique_ptr<Component> CreateAs() {
    if constexpr (std::is_default_constructible_v<T>) return std::make_unique<T>();
    else return nullptr;
}
struct Registrar {
    template <class T> Registrar(const char* name, void (*describe)(TypeBuilder<T>&), T*) {
        TypeInfo& info =
            Registry::Declare(name, std::type_index(typeid(T)), &CopyAs<T>, &CreateAs<T>, StepsOf<T>());
        TypeBuilder<T> b(info);
        describe(b);
    }
};
}  // namespace detail

}  // namespace dw

// Registers component type `T` under its own name; the body declares fields and operations on `t`.
// A class whose fields are private names the describe function a friend with DW_FIELDS_ACCESS(T).
#define DW_REGISTER_COMPONENT(T)                                                            \
    void DwDescribe_##T(::dw::TypeBuilder<T>& t);                                          \
    static const ::dw::detail::Registrar dwRegistrar_##T(#T, &DwDescribe_##T, (T*)nullptr); \
    void DwDescribe_##T([[maybe_unused]] ::dw::TypeBuilder<T>& t)
