#include "menus/HighScore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "match/NumberText.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

void HighScore::OnFirstFrame() {
    if (!dropdown) return;
    const dw::PrefStore* prefs = engine().prefs();
    // "ParkingLot" has no space, unlike the first map's best-score key; nothing writes it.
    const int parkingLot = prefs ? prefs->GetInt("ParkingLot", 0) : 0;
    const int camp = prefs ? prefs->GetInt("Camp", 0) : 0;
    dropdown->AddOptions({numbertext::N0(parkingLot), numbertext::N0(camp)});
    // Options appended to an empty list would otherwise leave the chosen one showing nothing.
    dropdown->RefreshShownValue();
}

// The dropdown keeps its value within its options and ignores a set to the value it has.
void HighScore::changeHighscore(int change) {
    if (!dropdown) return;
    // Summed wide so that an authored step of any size cannot overflow.
    const int64_t next = static_cast<int64_t>(dropdown->value()) + change;
    dropdown->SetValue(static_cast<int>(std::clamp<int64_t>(next, std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max())));
    if (dropdown->value() > 1)
        dropdown->SetValue(0);
    else if (dropdown->value() < 0)
        dropdown->SetValue(1);
}

DW_REGISTER_COMPONENT(HighScore) {
    t.Required("dropdown", &HighScore::dropdown);
    t.Op("changeHighscore", &HighScore::changeHighscore);
}
