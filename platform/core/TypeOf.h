#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace dw {

class Collider;
class Component;
struct TypeInfo;

// Which per-step calls a component type overrides, so the frame loop only visits those; and
// whether it hears contact reports, so that the physics facility makes no pair nobody hears.
enum StepBits : uint8_t {
    kStepPhysics = 1,
    kStepFrame = 2,
    kStepAfterFrame = 4,
    kStepContacts = 8,
    kStepAll = 15
};

namespace detail {
// Every type record by its index; index 0 is none. A component keeps the index of its type (two
// bytes beside its flags) rather than a pointer: a horde carries several components per zombie.
// Never freed, as the records.
inline std::vector<const TypeInfo*>& TypeTable() {
    static auto* table = new std::vector<const TypeInfo*>{nullptr};
    return *table;
}
uint16_t IndexOf(const TypeInfo* type);
using CopyFn = std::unique_ptr<Component> (*)(const Component&);
TypeInfo& EnsureType(std::type_index type, CopyFn copy, uint8_t steps);
// A type that declares (or inherits from a base other than Component) an override has a member
// pointer of another class type than Component's own.
template <class T> constexpr uint8_t StepsOf() {
    uint8_t s = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) s |= kStepPhysics;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) s |= kStepFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) s |= kStepAfterFrame;
    using Report = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), Report> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), Report> ||
                  !std::is_same_v<decltype(&T::OnCollisionEnter), Report>)
        s |= kStepContacts;
    return s;
}
// Whether components of type `have` are also of type `want`: 1, 0, or -1 when not yet known.
// Searches by type run often (every Get<T>), so each answer of a dynamic_cast is kept.
int CachedIsA(const TypeInfo* have, const TypeInfo* want);
void RememberIsA(const TypeInfo* have, const TypeInfo* want, bool yes);
template <class T> std::unique_ptr<Component> CopyAs(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(c));
    } else {
        return nullptr;
    }
}
}  // namespace detail

// The type record of component type T: the one registered for it, or a bare one (name from the
// compiler, no fields) for types that were never registered, such as test components.
template <class T> TypeInfo& TypeOf() {
    static TypeInfo& info =
        detail::EnsureType(std::type_index(typeid(T)), &detail::CopyAs<T>, detail::StepsOf<T>());
    return info;
}
template <class T> uint16_t TypeIndex() {
    static const uint16_t index = detail::IndexOf(&TypeOf<T>());
    return index;
}

}  // namespace dw
