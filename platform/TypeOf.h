#pragma once
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace dw {

class Component;
struct TypeInfo;

namespace detail {
using CopyFn = std::unique_ptr<Component> (*)(const Component&);
TypeInfo& EnsureType(std::type_index type, CopyFn copy);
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
    static TypeInfo& info = detail::EnsureType(std::type_index(typeid(T)), &detail::CopyAs<T>);
    return info;
}

}  // namespace dw
