#pragma once
#include <cstdint>

#include "platform/core/Registry.h"

// The zombie kinds. Stored as a 32-bit signed integer; content names them ("Tank").
// None marks a zombie to which no kind has been applied: it never chases.
enum class ZombieType : int32_t {
    None = 0,
    Normal = 1,
    Hulk = 2,
    Tank = 3,
    Infected = 4,
    Crawling = 5,
};

template <>
const dw::EnumNames& dw::EnumNamesOf<ZombieType>();
