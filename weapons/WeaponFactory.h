#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"

// The arena's table of weapon templates (slot i holds the weapon whose weaponIndex is i; 0 to 8
// are used) and of grenade templates (slot j holds the grenade whose throwableIndex is j).
class WeaponFactory : public dw::Component {
    DW_FIELDS_ACCESS(WeaponFactory);

public:
    // Nullptr for an index outside the table, and for a slot authored empty.
    dw::TemplateRef GetWeapon(int weaponIndex) const;
    dw::TemplateRef GetThrowable(int throwableIndex) const;

private:
    std::vector<dw::TemplateRef> Weapons;
    std::vector<dw::TemplateRef> Throwables;
};
