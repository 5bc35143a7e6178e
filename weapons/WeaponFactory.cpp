#include "weapons/WeaponFactory.h"

#include "platform/core/Registry.h"

namespace {
// With nine entries, 0 to 8 are valid; -1 and 9 give nullptr.
dw::TemplateRef Slot(const std::vector<dw::TemplateRef>& table, int i) {
    if (i < 0 || i >= static_cast<int>(table.size())) return nullptr;
    return table[static_cast<size_t>(i)];
}
}  // namespace

dw::TemplateRef WeaponFactory::GetWeapon(int weaponIndex) const { return Slot(Weapons, weaponIndex); }

dw::TemplateRef WeaponFactory::GetThrowable(int throwableIndex) const {
    return Slot(Throwables, throwableIndex);
}

DW_REGISTER_COMPONENT(WeaponFactory) {
    t.Field("Weapons", &WeaponFactory::Weapons);
    t.Field("Throwables", &WeaponFactory::Throwables);
}
