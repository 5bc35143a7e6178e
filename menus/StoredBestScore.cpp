#include "menus/StoredBestScore.h"

#include "match/MapNames.h"
#include "match/NumberText.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/media/UI.h"

void StoredBestScore::OnFrame() {
    const dw::Scene* scene = object().scene();
    const dw::PrefStore* prefs = engine().prefs();
    if (!text || !scene || !prefs) return;
    // The arena's map is its build index, as the match manager keys it.
    const int index = scene->buildIndex() - 1;
    // Build index 1 is the first map name. Index 0 gives -1 here, and such a scene leaves the text
    // untouched.
    if (index < 0 || index >= static_cast<int>(MapNames::MAPNAMES.size())) return;
    text->text = prefix + numbertext::N0(prefs->GetInt(MapNames::MAPNAMES[static_cast<size_t>(index)], 0));
}

DW_REGISTER_COMPONENT(StoredBestScore) {
    t.Required("text", &StoredBestScore::text, dw::Wire::SameObject);
    t.Field("prefix", &StoredBestScore::prefix);
}
