#include "weapons/Throwable.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"
#include "weapons/Grenade.h"

namespace {
constexpr int kGrenadesPerPickup = 3;
}

void Throwable::SetGrenade(dw::TemplateRef newGrenade) {
    remainingThrowables = kGrenadesPerPickup;
    grenade = std::move(newGrenade);
    if (dw::Text* text = grenadesLeftText.get()) text->text = "x" + std::to_string(kGrenadesPerPickup);
    if (dw::SceneObject* ui = throwUI.get()) ui->SetActive(true);
}

void Throwable::Throw(dw::Vec3 direction) {
    if (!grenade || remainingThrowables <= 0) return;
    const dw::Vec3 from = object().position();
    dw::SceneObject* clone = engine().Clone(*grenade, from, dw::kIdentity);
    // The full 3-D direction, height included, at unit length: the impulse is throwPower whatever
    // the distance, and none at all for an aim point at the throw point.
    const dw::Vec3 d = dw::Normalized(direction - from);
    // With throwPower 10, an aim point offset by (0, 3, 4) has length 5 and gives the impulse (0,
    // 6, 8). A clone without a Grenade gets no impulse but still costs one.
    if (auto* g = clone->Get<Grenade>()) g->ApplyForce(d * throwPower);

    --remainingThrowables;
    engine().Count("grenades_thrown");
    if (remainingThrowables <= 0)
        if (dw::SceneObject* ui = throwUI.get()) ui->SetActive(false);
    if (dw::Text* text = grenadesLeftText.get()) text->text = "x" + std::to_string(remainingThrowables);
}

DW_REGISTER_COMPONENT(Throwable) {
    t.Field("throwUI", &Throwable::throwUI);
    t.Field("grenade", &Throwable::grenade);
    t.Field("throwPower", &Throwable::throwPower);
    t.Field("throwDelay", &Throwable::throwDelay);
    t.Field("remainingThrowables", &Throwable::remainingThrowables);
    t.Field("grenadesLeftText", &Throwable::grenadesLeftText);
}
