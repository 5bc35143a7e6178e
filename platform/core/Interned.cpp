#include "platform/core/Interned.h"

#include <set>

namespace dw {

const std::string* Interned(std::string_view s) {
    // Never freed, as the handle table: objects held by statics may outlive every other static.
    static auto* strings = new std::set<std::string, std::less<>>;
    auto it = strings->find(s);
    if (it == strings->end()) it = strings->emplace(s).first;
    return &*it;
}

}  // namespace dw
