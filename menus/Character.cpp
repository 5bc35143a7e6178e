#include "menus/Character.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

dw::Handle<Character> Character::instance;

void Character::ChooseCharacter() {
    // An instance whose object is already marked for removal at the end of this frame is gone
    // for the purpose of choosing, so a new choice in the same frame registers anew.
    const Character* live = instance.get();
    if (live && !live->object().IsDestroyQueued()) {
        engine().Destroy(&object());
        return;
    }
    instance = this;
    engine().KeepAcrossLoads(object());
}

DW_REGISTER_COMPONENT(Character) { t.Op("ChooseCharacter", &Character::ChooseCharacter); }
