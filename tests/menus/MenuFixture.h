#pragma once
// Small menu scenes for the menu and ad tests, loaded with the real content loader from JSON
// written in the tests or from tests/menus/content (build list: 0 Menu, 1 ParkingLot, 2 Camp,
// 3 GasStation, 4 Broken; ad identifiers "test-app", "test-banner", "test-fullscreen",
// "test-game", test mode off).
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "SceneText.h"
#include "menus/Character.h"
#include "menus/CustomizeModels.h"
#include "menus/LevelLoader.h"
#include "platform/content/Assets.h"
#include "platform/content/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "platform/content/SceneManager.h"
#include "platform/media/UI.h"

namespace menutest {

class MenuFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.125f;  // exact in binary, so waits end on known frames

    void SetUp() override {
        previousRoot_ = dw::Assets::ContentRoot();
        dw::Assets::SetContentRoot(ContentDir());
        ResetStatics();
        dw::Log::Clear();
        // Made after the content folder is set: the ad services read its settings.
        engine = std::make_unique<dw::Engine>();
        engine->SetPrefs(&prefs);
        scene = &engine->CreateScene("Test", -1);
        engine->SetActiveScene(*scene);
    }

    void TearDown() override {
        engine.reset();
        ResetStatics();
        dw::Assets::SetContentRoot(previousRoot_);
    }

    // The content folder of the test's engine.
    virtual std::string ContentDir() const { return DEADWAVE_SOURCE_DIR "/tests/menus/content"; }

    static void ResetStatics() {
        LevelLoader::currentSceneIndex = 0;
        Character::instance.reset();
        CustomizeModels::currentHead = CustomizeModels::currentColorHead = 0;
        CustomizeModels::currentBody = CustomizeModels::currentColorBody = 0;
    }

    // Loads the objects (JSON object texts of one file, so they can refer to each other) into the
    // test scene; any loader error fails the test.
    void Load(std::initializer_list<std::string_view> objects) { scenetext::LoadInto(*scene, objects); }

    // A scene of the build list, loaded at once and made active.
    dw::Scene* LoadNow(int buildIndex) {
        std::vector<std::string> errors;
        dw::Scene* s = scenes().LoadSceneNow(buildIndex, &errors);
        for (const std::string& e : errors) ADD_FAILURE() << e;
        scene = s;
        return s;
    }

    dw::SceneManager& scenes() { return *engine->system<dw::SceneManager>(); }

    // An object by path in any loaded scene, or nullptr.
    dw::SceneObject* Obj(std::string_view path) const {
        for (const auto& s : engine->scenes())
            if (dw::SceneObject* o = s->FindRoot(path)) return o;
        return nullptr;
    }
    template <class T>
    T* Find(std::string_view path) const {
        dw::SceneObject* o = Obj(path);
        EXPECT_NE(o, nullptr) << "no object " << path;
        return o ? o->Get<T>() : nullptr;
    }
    std::string TextOf(std::string_view path) const {
        auto* t = Find<dw::Text>(path);
        return t ? t->text : "<no text>";
    }
    // Names of the loaded scenes, in load order.
    std::vector<std::string> SceneNames() const {
        std::vector<std::string> names;
        for (const auto& s : engine->scenes()) names.push_back(s->name());
        return names;
    }

    void Frames(int n = 1, float dt = kStep) {
        for (int i = 0; i < n; ++i) engine->StepFrame(dt);
    }

    dw::PrefStore prefs;  // in memory; outlives the engine, which may use it until it goes
    std::unique_ptr<dw::Engine> engine;
    dw::Scene* scene = nullptr;

private:
    std::string previousRoot_;
};

}  // namespace menutest
