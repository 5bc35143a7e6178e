/*
 * Pairs the kind names with their stored numbers, which must match the enum.
 */
#include "zombies/ZombieType.h"

template <>
const dw::EnumNames& dw::EnumNamesOf<ZombieType>() {
    static const dw::EnumNames names = {
        {"None", 0}, {"Normal", 1}, {"Hulk", 2}, {"Tank", 3}, {"Infected", 4}, {"Crawling", 5},
    };
    return names;
}
