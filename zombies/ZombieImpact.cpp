#include "zombies/ZombieImpact.h"

#include "platform/media/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

dw::Handle<ZombieImpact> ZombieImpact::Instance;

void ZombieImpact::OnCreate() {
    // A second instance removes only its own component and leaves the first in place.
    if (ZombieImpact* first = Instance.get(); first && first != this) {
        engine().Destroy(this);
        return;
    }
    Instance = this;
}

void ZombieImpact::PlayBulletImpact() {
    // Looked up anew on each call, so a value set in the field beforehand is replaced.
    audiosource = Get<dw::AudioSource>();
    // With no clip (or no source) to play there is nothing to pick from.
    if (!audiosource || bulletImpact.empty()) return;
    const int index = engine().random().Range(0, static_cast<int>(bulletImpact.size()));
    audiosource->clip = bulletImpact[static_cast<size_t>(index)];
    audiosource->Play();
}

DW_REGISTER_COMPONENT(ZombieImpact) {
    t.Field("audiosource", &ZombieImpact::audiosource);
    t.Field("bulletImpact", &ZombieImpact::bulletImpact);
}
