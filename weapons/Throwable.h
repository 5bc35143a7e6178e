#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"

namespace dw {
class Text;
}

// The grenade launcher on the character's throw point: holds one grenade template and a count,
// and throws a clone from the throw point towards an aim point.
class Throwable : public dw::Component {
    DW_FIELDS_ACCESS(Throwable);

public:
    // Arms the launcher with three grenades of this kind (replacing, not adding to, what is left).
    void SetGrenade(dw::TemplateRef grenade);
    // `direction` is a world position: the aim point, height included. The impulse has the
    // magnitude throwPower whatever the distance; an aim point at the throw point gives none.
    void Throw(dw::Vec3 direction);
    int GetRemainingThrowables() const { return remainingThrowables; }
    float GetDelayTime() const { return throwDelay; }

private:
    dw::Handle<dw::SceneObject> throwUI;
    dw::TemplateRef grenade;
    float throwPower = 1;
    float throwDelay = 1;  // seconds
    int remainingThrowables = 0;
    dw::Handle<dw::Text> grenadesLeftText;
};
