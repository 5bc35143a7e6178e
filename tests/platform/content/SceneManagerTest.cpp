#include "platform/content/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace {

// Writes what happens to it into one log shared by every probe.
class SceneProbe : public dw::Component {
public:
    static inline std::vector<std::string> events;
    static inline bool reloadOnNextFrame = false;

    std::string label;
    std::string lookFor;  // a root that must already be in the scene at creation

    void OnCreate() override {
        events.push_back("create " + label);
        if (!lookFor.empty() && object().scene()->FindRoot(lookFor))
            events.push_back(label + " sees " + lookFor);
    }
    void OnFrame() override {
        if (!reloadOnNextFrame) return;
        reloadOnNextFrame = false;
        auto* scenes = engine().system<dw::SceneManager>();
        scenes->LoadScene(scenes->activeBuildIndex());
    }
    void OnDestroy() override { events.push_back("destroy " + label); }
};

class LoadListener : public dw::EngineSystem {
public:
    std::vector<std::string> loaded;
    void OnSceneLoaded(dw::Scene& s) override { loaded.push_back(s.name()); }
};

}  // namespace

DW_REGISTER_COMPONENT(SceneProbe) {
    t.Field("label", &SceneProbe::label);
    t.Field("lookFor", &SceneProbe::lookFor);
}

namespace {

using Events = std::vector<std::string>;

// An engine on the fixture content: 0 Menu, 1 Arena, 2 Broken, 3 Missing, 4 Wired.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = dw::Assets::ContentRoot();
        dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/tests/data/content");
        dw::Log::Clear();
        SceneProbe::events.clear();
        SceneProbe::reloadOnNextFrame = false;
        engine_ = std::make_unique<dw::Engine>();
        scenes_ = engine_->system<dw::SceneManager>();
        ASSERT_NE(scenes_, nullptr);
        listener_ = &engine_->AddSystem(std::make_unique<LoadListener>());
    }
    void TearDown() override {
        engine_.reset();
        dw::Assets::SetContentRoot(previousRoot_);
    }

    dw::Scene* Start(int index) {
        dw::Scene* s = scenes_->LoadSceneNow(index);
        EXPECT_NE(s, nullptr);
        SceneProbe::events.clear();
        listener_->loaded.clear();
        return s;
    }
    // Frames until `op` is done (at most `limit`), returning the progress read before each one.
    std::vector<float> RunUntilDone(const dw::SceneOperation& op, int limit = 20) {
        std::vector<float> seen;
        for (int i = 0; i < limit && !op.isDone(); ++i) {
            seen.push_back(op.progress());
            engine_->StepFrame(1.0f / 60);
        }
        return seen;
    }

    std::string previousRoot_;
    std::unique_ptr<dw::Engine> engine_;
    dw::SceneManager* scenes_ = nullptr;
    LoadListener* listener_ = nullptr;
};

TEST_F(SceneManagerTest, BuildListNamesScenesByIndex) {
    EXPECT_EQ(scenes_->buildList(), (Events{"Menu", "Arena", "Broken", "Missing", "Wired"}));
    EXPECT_EQ(scenes_->BuildIndexOf("Arena"), 1);
    EXPECT_EQ(scenes_->BuildIndexOf("arena"), -1);

    auto op = scenes_->LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->errors(),
              Events{"scene \"Nowhere\" is not in the build list content/scenes.json (5 scenes)"});
    EXPECT_EQ(dw::Log::Count(op->errors()[0]), 1);
    EXPECT_EQ(scenes_->LoadSceneAsync(9)->errors(),
              Events{"build index 9 is not in the build list content/scenes.json (5 scenes)"});
    EXPECT_EQ(scenes_->pendingCount(), 0u);
}

TEST_F(SceneManagerTest, ReplacingLoadClimbsToNinetyThenTakesOver) {
    Start(0);
    dw::SceneObject* kept = engine_->CreateObject("Music");
    engine_->KeepAcrossLoads(*kept);
    dw::Handle<dw::SceneObject> keptHandle(kept);

    auto op = scenes_->LoadSceneAsync(1);
    std::vector<float> seen = RunUntilDone(*op);
    std::vector<float> expected{0, 0.3f, 0.6f, 0.9f};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], expected[i]) << i;
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1);

    EXPECT_EQ(scenes_->activeBuildIndex(), 1);
    EXPECT_EQ(op->scene(), scenes_->activeScene());
    EXPECT_EQ(scenes_->activeScene()->name(), "Arena");
    EXPECT_TRUE(keptHandle) << "objects kept across loads survive";
    for (const auto& s : engine_->scenes()) EXPECT_NE(s->name(), "Menu");
    // The menu is gone before the arena's objects are created, and every arena object is in the
    // scene before the first creation step runs.
    EXPECT_EQ(SceneProbe::events,
              (Events{"destroy menu", "create arena", "arena sees Late", "create late"}));
    EXPECT_EQ(listener_->loaded, Events{"Arena"});
}

TEST_F(SceneManagerTest, LoadHoldsAtNinetyUntilActivationIsAllowed) {
    Start(0);
    auto op = scenes_->LoadSceneAsync("Arena");
    op->SetAllowSceneActivation(false);
    for (int i = 0; i < 10; ++i) engine_->StepFrame(1.0f / 60);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(scenes_->activeBuildIndex(), 0);
    EXPECT_EQ(SceneProbe::events, Events{});

    op->SetAllowSceneActivation(true);
    engine_->StepFrame(1.0f / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(scenes_->activeBuildIndex(), 1);
}

// Leaving a paused match: the menu loads beside the arena, then the arena goes, all at time
// scale 0.
TEST_F(SceneManagerTest, AdditiveLoadThenUnloadAdvanceAtTimeScaleZero) {
    dw::Scene* arena = Start(1);
    engine_->SetTimeScale(0);

    auto load = scenes_->LoadSceneAsync(0, true);
    RunUntilDone(*load);
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(scenes_->activeScene(), arena) << "an additive load leaves the active scene";
    EXPECT_EQ(SceneProbe::events, Events{"create menu"});
    EXPECT_EQ(listener_->loaded, Events{"Menu"});

    auto unload = scenes_->UnloadSceneAsync(*arena);
    EXPECT_EQ(unload->scene(), arena);
    std::vector<float> seen = RunUntilDone(*unload);
    EXPECT_EQ(seen.size(), static_cast<size_t>(dw::SceneManager::kUnloadSteps));
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(unload->scene(), nullptr);
    EXPECT_EQ(scenes_->activeBuildIndex(), 0);
    EXPECT_EQ(SceneProbe::events, (Events{"create menu", "destroy late", "destroy arena"}));
    EXPECT_EQ(engine_->time(), 0);
}

TEST_F(SceneManagerTest, FailedLoadReportsAndChangesNothing) {
    dw::Scene* menu = Start(0);
    size_t sceneCount = engine_->scenes().size();

    for (int index : {2, 3}) {
        SCOPED_TRACE(index);
        auto op = scenes_->LoadSceneAsync(index);
        RunUntilDone(*op);
        ASSERT_TRUE(op->isDone());
        ASSERT_TRUE(op->failed());
        for (const auto& e : op->errors()) EXPECT_EQ(dw::Log::Count(e), 1) << e;
        EXPECT_EQ(scenes_->activeScene(), menu);
        EXPECT_EQ(engine_->scenes().size(), sceneCount);
        EXPECT_EQ(SceneProbe::events, Events{}) << "nothing of the bad file was created";
    }
    std::vector<std::string> errors;
    EXPECT_EQ(scenes_->LoadSceneNow("Broken", &errors), nullptr);
    EXPECT_EQ(errors,
              (Events{"content/scenes/Broken.json: Broken: SceneProbe.colour: unknown field",
                      "content/scenes/Broken.json: Also: SceneProbe.label: expected a string"}));
    EXPECT_EQ(engine_->scenes().size(), sceneCount);
}

// The restart button: a component of the arena reloads the arena it lives in.
TEST_F(SceneManagerTest, LoadSceneFromInsideTheSceneItReplaces) {
    Start(1);
    SceneProbe::reloadOnNextFrame = true;
    engine_->StepFrame(1.0f / 60);
    EXPECT_EQ(SceneProbe::events, (Events{"destroy late", "destroy arena", "create arena",
                                          "arena sees Late", "create late"}));
    EXPECT_EQ(scenes_->activeBuildIndex(), 1);
    EXPECT_EQ(engine_->scenes().size(), 1u) << "only the reloaded arena";
}

}  // namespace
