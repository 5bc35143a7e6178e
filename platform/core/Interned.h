#pragma once
#include <string>
#include <string_view>

namespace dw {

// One shared copy of a string that many objects carry (a tag every zombie has, the name of a
// routine every zombie runs), so that each carries a pointer. Copies are never freed: the set of
// such strings is small and fixed by the game's code and content.
const std::string* Interned(std::string_view s);

}  // namespace dw
