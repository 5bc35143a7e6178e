#include "menus/CustomizeModels.h"

#include "platform/Engine.h"
#include "platform/PrefStore.h"
#include "platform/Registry.h"
#include "platform/Rendering.h"

int CustomizeModels::currentHead = 0;
int CustomizeModels::currentColorHead = 0;
int CustomizeModels::currentBody = 0;
int CustomizeModels::currentColorBody = 0;

void CustomizeModels::OnFirstFrame() {
    const dw::PrefStore* prefs = engine().prefs();
    if (!prefs) return;
    currentHead = prefs->GetInt("PlayerHead", 0);
    currentColorHead = prefs->GetInt("PlayerColorHead", 0);
    currentBody = prefs->GetInt("PlayerBody", 0);
    currentColorBody = prefs->GetInt("PlayerColorBody", 0);
}

DW_REGISTER_COMPONENT(CustomizeModels) {
    t.Field("heads", &CustomizeModels::heads);
    t.Field("colors", &CustomizeModels::colors);
    t.Field("bodies", &CustomizeModels::bodies);
}
