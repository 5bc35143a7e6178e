#include "app/replay/ReplayState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "match/MapNames.h"
#include "platform/content/Assets.h"
#include "menus/CustomizeModels.h"
#include "menus/OptionsMenu.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/media/Input.h"
#include "platform/media/UI.h"

namespace {

template <class T>
uint64_t Mix(uint64_t h, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return Fnv1a(std::string_view(bytes, sizeof(T)), h);
}

uint64_t HashTree(const dw::SceneObject& o, uint64_t h) {
    if (!o.activeInHierarchy()) return h;
    // A settings page opened in a paused match is the player's, not the match's: a replay puts
    // back the pause, never the page.
    if (o.Get<OptionsMenu>()) return h;
    // The touch controls are the player's hands: their values are recorded as input, while where
    // they sit follows the device (the walk stick floats to where the thumb lands, the sides swap
    // for the left-handed), so a replay on another screen puts back the values, never the places.
    if (o.Get<dw::TouchStick>() || o.Get<dw::TouchButton>()) return h;
    h = Fnv1a(o.name(), h);
    h = Fnv1a(o.tag(), h);
    const dw::Vec3 p = o.position();
    const dw::Quat q = o.rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h = Mix(h, f);
    if (const auto* text = o.Get<dw::Text>()) h = Fnv1a(text->text, h);
    for (const auto& c : o.children()) h = HashTree(*c, h);
    return h;
}

const char* const kPrefKeys[] = {"ParkingLot", "PlayerHead", "PlayerColorHead", "PlayerBody", "PlayerColorBody",
                                 "Quality", "MusicVolume", "SFXVolume"};

}  // namespace

uint64_t GameStateHash(dw::Engine& engine, int arenaBuildIndex) {
    uint64_t h = Fnv1a("");
    h = Mix(h, engine.frameCount());
    h = Mix(h, engine.timePrecise());
    h = Mix(h, engine.timeScale());
    // A copy of the generator draws once: the draw stands for its whole state.
    dw::Random probe = engine.random();
    h = Mix(h, probe.Next());
    for (const auto& s : engine.scenes())
        if (s->buildIndex() == arenaBuildIndex)
            for (const auto& root : s->roots()) h = HashTree(*root, h);
    return h;
}

uint64_t ContentHash(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return 0;
    std::sort(files.begin(), files.end());
    // Each file by its path under the folder. The walk names every file as the folder's own
    // spelling followed by the rest, so cutting that spelling off gives the relative path without
    // asking the file system to resolve each one (which costs a link lookup per folder level).
    const std::string root = fs::path(dir).generic_string();
    uint64_t h = Fnv1a("");
    for (const fs::path& f : files) {
        std::string bytes, error;
        if (!ReadWholeFile(f.string(), bytes, error, dw::Assets::kMaxFileBytes)) return 0;
        std::string name = f.generic_string();
        if (name.compare(0, root.size(), root) != 0) return 0;
        name.erase(0, name.find_first_not_of('/', root.size()));
        h = Fnv1a(name, h);
        h = Mix(h, uint64_t(bytes.size()));
        h = Fnv1a(bytes, h);
    }
    return h;
}

std::vector<ReplayPref> SnapshotPrefs(const dw::PrefStore& prefs) {
    std::vector<std::string> keys(MapNames::MAPNAMES.begin(), MapNames::MAPNAMES.end());
    keys.insert(keys.end(), std::begin(kPrefKeys), std::end(kPrefKeys));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<ReplayPref> out;
    for (const std::string& key : keys) {
        if (!prefs.HasKey(key)) continue;
        ReplayPref p;
        p.key = key;
        const int a = prefs.GetInt(key, INT_MIN), b = prefs.GetInt(key, INT_MAX);
        const float f = prefs.GetFloat(key, NAN);
        if (a == b) {
            p.kind = ReplayPref::Int;
            p.intValue = a;
        } else if (!std::isnan(f)) {
            p.kind = ReplayPref::Float;
            p.floatValue = f;
        } else {
            p.kind = ReplayPref::String;
            p.stringValue = prefs.GetString(key);
        }
        out.push_back(std::move(p));
    }
    return out;
}

void RestorePrefs(const std::vector<ReplayPref>& values, dw::PrefStore& prefs) {
    for (const ReplayPref& p : values) {
        if (p.kind == ReplayPref::Int) prefs.SetInt(p.key, p.intValue);
        else if (p.kind == ReplayPref::Float) prefs.SetFloat(p.key, p.floatValue);
        else prefs.SetString(p.key, p.stringValue);
    }
}

void GetDress(int out[4]) {
    out[0] = CustomizeModels::currentHead;
    out[1] = CustomizeModels::currentColorHead;
    out[2] = CustomizeModels::currentBody;
    out[3] = CustomizeModels::currentColorBody;
}

void SetDress(const int dress[4]) {
    CustomizeModels::currentHead = dress[0];
    CustomizeModels::currentColorHead = dress[1];
    CustomizeModels::currentBody = dress[2];
    CustomizeModels::currentColorBody = dress[3];
}
