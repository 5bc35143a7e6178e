#include "platform/content/Content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "ScratchPath.h"

namespace fs = std::filesystem;
using dw::Handle;
using dw::SceneObject;
using dw::TemplateRef;

namespace {

struct TestClip {
    std::string text;
};

class TestText : public dw::Component {
public:
    float fontSize = 14;
    std::string text;
};

class TestLabel : public dw::Component {};

class TestManager : public dw::Component {
public:
    static inline int created = 0;
    void OnCreate() override { ++created; }

    float spawnRate = 1;
    int waves = 0;
    std::vector<int> levels;
    Handle<SceneObject> spawnpoint;
    Handle<TestText> healthText;
    Handle<TestText> ownText;
    TemplateRef popup;
    std::shared_ptr<const TestClip> clip;
};

class TestWired : public dw::Component {
public:
    Handle<TestText> ownText;
    Handle<TestLabel> badge;
    Handle<SceneObject> firstChild;
};

class TestPopup : public dw::Component {
public:
    Handle<TestText> text;
    Handle<SceneObject> canvas;
};

class TestHolder : public dw::Component {
public:
    TemplateRef next;
};

}  // namespace

DW_REGISTER_COMPONENT(TestText) {
    t.Field("fontSize", &TestText::fontSize);
    t.Field("text", &TestText::text);
}
DW_REGISTER_COMPONENT(TestLabel) {}
DW_REGISTER_COMPONENT(TestManager) {
    t.Field("spawnRate", &TestManager::spawnRate);
    t.Field("waves", &TestManager::waves);
    t.Field("levels", &TestManager::levels);
    t.Field("spawnpoint", &TestManager::spawnpoint);
    t.Field("healthText", &TestManager::healthText);
    t.Field("ownText", &TestManager::ownText);
    t.Field("popup", &TestManager::popup);
    t.Field("clip", &TestManager::clip);
}
DW_REGISTER_COMPONENT(TestWired) {
    t.Required("ownText", &TestWired::ownText, dw::Wire::SameObject);
    t.Field("badge", &TestWired::badge, dw::Wire::InChildren);
    t.Field("firstChild", &TestWired::firstChild, dw::Wire::FirstChild);
}
DW_REGISTER_COMPONENT(TestPopup) {
    t.Field("text", &TestPopup::text);
    t.Field("canvas", &TestPopup::canvas);
}
DW_REGISTER_COMPONENT(TestHolder) { t.Field("next", &TestHolder::next); }

namespace {

const std::string kFixtures = DEADWAVE_SOURCE_DIR "/tests/data/content";

template <class T>
T* Comp(const SceneObject* o) {
    return o ? o->Get<T>() : nullptr;
}

// Points the content folder at the fixture tree and back.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = dw::Assets::ContentRoot();
        dw::Assets::SetContentRoot(kFixtures);
        dw::Assets::RegisterLoader<TestClip>([](const std::string& path, std::string& error) {
            std::ifstream in(dw::Assets::FullPath(path));
            if (!in) {
                error = "no such file";
                return std::shared_ptr<const TestClip>();
            }
            auto clip = std::make_shared<TestClip>();
            std::getline(in, clip->text);
            return std::shared_ptr<const TestClip>(clip);
        });
        dw::Resources::ClearCache();
        dw::Log::Clear();
        TestManager::created = 0;
    }
    void TearDown() override {
        dw::Assets::SetContentRoot(previousRoot_);
        dw::Resources::ClearCache();
    }

    static SceneObject* Root(const dw::LoadedContent& c, const std::string& name) {
        for (const auto& r : c.roots)
            if (r->name() == name) return r.get();
        return nullptr;
    }

    std::string previousRoot_;
};

// ---------------------------------------------------------------- errors

struct BrokenCase {
    const char* name;
    std::string_view text;
    std::vector<std::string> errors;
};

const std::string F = "content/scenes/T.json: ";

const BrokenCase kBroken[] = {
    {"UnknownType",
     R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     {F + "A: unknown component type \"Nope\""}},
    {"UnknownField",
     R"({"objects": [{"name": "A", "components": [{"type": "TestText", "fontSiz": 3}]}]})",
     {F + "A: TestText.fontSiz: unknown field"}},
    {"WrongValueTypeDeepInTheTree",
     R"({"objects": [{"name": "Canvas UI", "children": [{"name": "HUD", "children": [
         {"name": "Health", "components": [{"type": "TestText", "fontSize": "big"}]}]}]}]})",
     {F + "Canvas UI/HUD/Health: TestText.fontSize: expected a number"}},
    {"WrongElementInAList",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "levels": [1, "two"]}]}]})",
     {F + "A: TestManager.levels: expected a whole number"}},
    {"BrokenObjectReference",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "spawnpoint": "A/Nowhere"}]}]})",
     {F + "A: TestManager.spawnpoint: no object \"A/Nowhere\""}},
    {"AmbiguousObjectReference",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "spawnpoint": "B"}]},
                     {"name": "B"}, {"name": "B"}]})",
     {F + "A: TestManager.spawnpoint: object path \"B\" is ambiguous (2 objects named \"B\")"}},
    {"BrokenComponentReference",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "healthText": "B#TestText"}]},
                     {"name": "B", "components": [{"type": "TestLabel"}]}]})",
     {F + "A: TestManager.healthText: no TestText on \"B\""}},
    {"ComponentReferenceOfTheWrongKind",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "healthText": "B#TestLabel"}]},
                     {"name": "B", "components": [{"type": "TestLabel"}]}]})",
     {F + "A: TestManager.healthText: TestLabel is not the kind of component this field holds"}},
    {"ComponentReferenceWithoutType",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "ownText": "A"}]}]})",
     {F + "A: TestManager.ownText: expected a component reference \"Path/To/Object#Type\" or "
          "\"#Type\""}},
    {"MissingTemplate",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "popup": "@zombies/nope"}]}]})",
     {F + "A: TestManager.popup: missing template \"@zombies/nope\" "
          "(no file content/templates/zombies/nope.json)"}},
    {"MissingAsset",
     R"({"objects": [{"name": "A", "components": [{"type": "TestManager", "clip": "clips/none.txt"}]}]})",
     {F + "A: TestManager.clip: asset \"clips/none.txt\": no such file"}},
    {"MissingRequiredWiring",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestWired"}]}]}]})",
     {F + "A/B: TestWired.ownText: missing required wiring (nothing for it to wire to)"}},
    {"TemplateCycle",
     R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "next": "@cycle/A"}]}]})",
     {F + "A: TestHolder.next: template \"@cycle/A\" has errors",
      "content/templates/cycle/A.json: A: TestHolder.next: template \"@cycle/B\" has errors",
      "content/templates/cycle/B.json: B: TestHolder.next: template cycle: @cycle/A -> @cycle/B -> "
      "@cycle/A"}},
    {"NumberPastADouble",
     R"({"objects": [{"name": "A", "components": [{"type": "TestText", "fontSize": 1e999}]}]})",
     {"content/scenes/T.json: invalid JSON: number overflow parsing '1e999'"}},
    {"NumbersOutOfTheirFieldsRange",
     R"({"objects": [{"name": "A", "position": [0, 1e300, 0], "components": [
         {"type": "TestManager", "waves": 1e20, "spawnRate": -1e300, "levels": [1, 4294967296]}]}]})",
     {F + "A: position: expected an array of 3 numbers (each in the range of a float)",
      F + "A: TestManager.levels: expected a whole number from -2147483648 to 2147483647",
      F + "A: TestManager.spawnRate: number out of the range of a float",
      F + "A: TestManager.waves: expected a whole number from -2147483648 to 2147483647"}},
    {"EnumNumberThatNamesNoValue",
     R"({"objects": [{"name": "A", "components": [{"type": "Renderer", "shape": 99}]}]})",
     {F + "A: Renderer.shape: expected one of Box, Capsule, Sphere, Cylinder, Cone, Plane"}},
    {"AssetPathNamingAFolder",
     R"({"objects": [{"name": "A", "components": [{"type": "Animator", "controller": "scenes"}]}]})",
     {F + "A: Animator.controller: asset \"scenes\": scenes: cannot read " + kFixtures + "/scenes"}},
    {"NulBytesAfterTheDocument", std::string_view("{\"objects\": []}\0\0", 17),
     {"content/scenes/T.json: invalid JSON: a NUL byte at byte 15"}},
    {"EveryErrorOfTheFile",
     R"({"objects": [{"name": "A", "positon": [0, 0, 0], "rotation": [0, 90],
                      "components": [{"type": "TestText", "text": 5}, {"type": "Nope"}],
                      "children": [{"tag": "x"}]}], "extra": 1})",
     {"content/scenes/T.json: unknown key \"extra\"", F + "A: unknown key \"positon\"",
      F + "A: rotation: expected an array of 3 numbers", F + "A: TestText.text: expected a string",
      F + "A: unknown component type \"Nope\"", F + "A/(object 1): expected a \"name\""}},
};

TEST_F(ContentTest, BrokenFilesNameFileObjectAndField) {
    for (const auto& c : kBroken) {
        SCOPED_TRACE(c.name);
        dw::LoadedContent got = dw::ContentLoader::LoadSceneText("content/scenes/T.json", c.text);
        EXPECT_EQ(got.errors, c.errors);
        EXPECT_TRUE(got.roots.empty()) << "a file with errors hands out no objects";
    }
}

// A content file is judged by its size before it is read: one past the limit is refused at once,
// however large.
TEST_F(ContentTest, FilePastTheSizeLimitIsRefusedUnread) {
    const fs::path file = ScratchPath("huge-content.json");
    {
        std::ofstream(file) << "{}";
    }
    fs::resize_file(file, uint64_t(1) << 30);  // 1 GB, sparse: the browser build's file calls stop below 2 GB
    std::string text, why;
    EXPECT_FALSE(dw::Assets::ReadText(file.string(), text, &why));
    EXPECT_EQ(why, "it is 1073741824 bytes, more than the 67108864 a file of the game can be");
    EXPECT_TRUE(text.empty());
    fs::resize_file(file, dw::Assets::kMaxFileBytes);
    EXPECT_TRUE(dw::Assets::ReadText(file.string(), text, &why)) << why;
    EXPECT_EQ(text.size(), dw::Assets::kMaxFileBytes);
    fs::remove(file);
}

// Children nested far past any real scene: an error at the level where the limit is reached, not
// a stack overflow.
TEST_F(ContentTest, DeeplyNestedChildrenAreAnErrorNotACrash) {
    const int levels = 11000;
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    text += "]}";
    dw::LoadedContent got = dw::ContentLoader::LoadSceneText("content/scenes/T.json", text);
    ASSERT_EQ(got.errors.size(), 1u);
    std::string path = "n";
    for (int i = 1; i < 64; ++i) path += "/n";
    EXPECT_EQ(got.errors[0], F + path + ": children: objects nest deeper than 64 levels");
    EXPECT_TRUE(got.roots.empty());
}

// ---------------------------------------------------------------- a valid scene

TEST_F(ContentTest, ValidSceneResolvesReferencesAndWiring) {
    dw::LoadedContent scene = dw::ContentLoader::LoadScene("Wired");
    ASSERT_TRUE(scene.ok()) << ::testing::PrintToString(scene.errors);
    ASSERT_EQ(scene.roots.size(), 4u);

    SceneObject* gm = Root(scene, "GameManager");
    SceneObject* spawn = Root(scene, "SpawnPoint");
    SceneObject* holders = Root(scene, "Holders");
    ASSERT_TRUE(gm && spawn && holders);
    EXPECT_EQ(gm->scene(), nullptr);
    EXPECT_EQ(gm->tag(), "Manager");
    EXPECT_EQ(gm->localPosition(), dw::Vec3(1, 2, 3));
    EXPECT_EQ(gm->localScale(), dw::Vec3(2));
    EXPECT_NEAR(glm::length(gm->forward() - dw::kRight), 0, 1e-5)
        << "rotation [0, 90, 0] turns right";

    SceneObject* health = Root(scene, "Canvas UI")->FindChild("HUD/Health");
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(Comp<TestText>(health)->fontSize, 20);

    auto* m = Comp<TestManager>(gm);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type(), dw::Registry::Find("TestManager"));
    EXPECT_EQ(m->spawnRate, 5);
    EXPECT_EQ(m->waves, 3);
    EXPECT_EQ(m->levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m->spawnpoint.get(), spawn);
    EXPECT_EQ(m->healthText.get(), Comp<TestText>(health));
    EXPECT_EQ(m->ownText.get(), Comp<TestText>(gm))
        << "\"#TestText\" is on the object holding the field";
    EXPECT_EQ(m->popup, dw::Resources::LoadTemplate("Prefabs/PopupScore")) << "one cached template";
    ASSERT_NE(m->clip, nullptr);
    EXPECT_EQ(m->clip->text, "hit");

    SceneObject* spawner = holders->FindChild("Spawner");
    EXPECT_FALSE(spawner->activeSelf());
    auto* wired = Comp<TestWired>(spawner);
    EXPECT_EQ(wired->ownText.get(), Comp<TestText>(spawner));
    EXPECT_EQ(wired->badge.get(), Comp<TestLabel>(spawner->FindChild("Deep/Badge")))
        << "wires through inactive children";
    EXPECT_EQ(wired->firstChild.get(), spawner->FindChild("Marker"));

    // What the file authors wins over the wiring rule, and a rule that finds nothing leaves the
    // field empty.
    SceneObject* authored = holders->FindChild("Authored");
    auto* a = Comp<TestWired>(authored);
    EXPECT_EQ(a->ownText.get(), Comp<TestText>(health));
    EXPECT_EQ(a->firstChild.get(), spawn);
    EXPECT_FALSE(a->badge);
    EXPECT_FALSE(a->enabled());

    EXPECT_EQ(TestManager::created, 0) << "loading runs no component step";
}

// ---------------------------------------------------------------- templates

TEST_F(ContentTest, ClonesOfALoadedTemplateReferToThemselves) {
    std::string error;
    TemplateRef t = dw::Resources::LoadTemplate("Prefabs/PopupScore", &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->root().scene(), nullptr);
    EXPECT_EQ(t->path(), "Prefabs/PopupScore");

    dw::Engine engine;
    engine.CreateScene("Arena");
    SceneObject* a = engine.Clone(*t, dw::Vec3(5, 0, 0), dw::kIdentity);
    SceneObject* b = engine.Clone(*t, dw::Vec3(-5, 0, 0), dw::kIdentity);
    for (SceneObject* clone : {a, b}) {
        auto* popup = Comp<TestPopup>(clone);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->text.get(), Comp<TestText>(clone->FindChild("Text")));
        EXPECT_EQ(popup->canvas.get(), clone);
        EXPECT_EQ(popup->text->text, "+10");
    }
    EXPECT_EQ(Comp<TestPopup>(&t->root())->text.get(), Comp<TestText>(t->root().FindChild("Text")))
        << "the template itself is untouched";
}

// What is cached can be gone through by type, and the cache's generation says when it changed (the
// sound output makes the samples of newly loaded clips by it).
TEST_F(ContentTest, CachedAssetsAreListedByTypeAndEachChangeIsCounted) {
    auto texts = [] {
        std::vector<std::string> out;
        dw::Assets::ForEachCached<TestClip>([&](const TestClip& c) { out.push_back(c.text); });
        return out;
    };
    const uint64_t start = dw::Assets::CacheGeneration();
    auto a = std::make_shared<TestClip>();
    a->text = "a";
    dw::Assets::Put(typeid(TestClip), "a", a);
    dw::Assets::Put(typeid(int), "n", std::make_shared<int>(3));
    EXPECT_EQ(texts(), std::vector<std::string>{"a"});
    EXPECT_EQ(dw::Assets::CacheGeneration(), start + 2);
    std::string error;
    ASSERT_EQ(dw::Assets::Load<TestClip>("a", error), a);  // found in the cache: no change
    EXPECT_EQ(dw::Assets::CacheGeneration(), start + 2);
    EXPECT_EQ(dw::Assets::Load<TestClip>("no-such-clip", error), nullptr);
    EXPECT_EQ(dw::Assets::CacheGeneration(), start + 2);
    dw::Assets::ClearCache();
    EXPECT_TRUE(texts().empty());
    EXPECT_GT(dw::Assets::CacheGeneration(), start + 2);
}

TEST_F(ContentTest, TemplatesAreCachedOnlyWhenSound) {
    fs::path dir = ScratchPath("content-cache");
    const std::string folder = dir.filename().string();  // errors name the content folder's own name
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    auto write = [&](const char* text) { std::ofstream(dir / "templates" / "Thing.json") << text; };
    dw::Assets::SetContentRoot(dir.string());

    write(R"({"object": {"name": "Thing", "components": [{"type": "TestText", "text": 1}]}})");
    std::string error;
    EXPECT_EQ(dw::Resources::LoadTemplate("Thing", &error), nullptr);
    EXPECT_EQ(error, folder + "/templates/Thing.json: Thing: TestText.text: expected a string");
    EXPECT_EQ(dw::Log::Count(error), 1);

    write(R"({"object": {"name": "Thing", "components": [{"type": "TestText", "text": "ok"}]}})");
    TemplateRef fixed = dw::Resources::LoadTemplate("Thing");
    ASSERT_NE(fixed, nullptr) << "a failed load is tried again";

    write("not json");
    EXPECT_EQ(dw::Resources::LoadTemplate("Thing"), fixed) << "a sound template is kept";

    EXPECT_EQ(dw::Resources::LoadTemplate("Other", &error), nullptr);
    EXPECT_EQ(error, "missing template \"@Other\" (no file " + folder + "/templates/Other.json)");
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- the checker

// Files are named by the content folder's name and their path in it; a folder at the top of the
// file system keeps its slash, so that the name is not read as a path inside the working folder.
TEST_F(ContentTest, FileLabelsNameTheContentFolder) {
    const std::string previous = dw::Assets::ContentRoot();
    const std::pair<const char*, const char*> cases[] = {
        {"/dev", "/dev/scenes.json"},         {"/dev/", "/dev/scenes.json"}, {"/", "/scenes.json"},
        {"/a/b/content", "content/scenes.json"}, {"/a/b/content/", "content/scenes.json"},
        {"content", "content/scenes.json"},    {"./content", "content/scenes.json"},
    };
    for (const auto& [root, label] : cases) {
        dw::Assets::SetContentRoot(root);
        EXPECT_EQ(dw::ContentLoader::FileLabel("scenes.json"), label) << root;
    }
    dw::Assets::SetContentRoot(previous);
}

TEST_F(ContentTest, CheckerReportsEveryBrokenFileOnce) {
    dw::Assets::SetContentRoot("/somewhere/else");
    std::vector<std::string> errors = dw::CheckContent(kFixtures);
    EXPECT_EQ(dw::Assets::ContentRoot(), "/somewhere/else");

    const std::string A = "content/templates/cycle/A.json: A: TestHolder.next: ";
    const std::string B = "content/templates/cycle/B.json: B: TestHolder.next: ";
    std::vector<std::string> expected = {
        "content/scenes/Broken.json: Broken: SceneProbe.colour: unknown field",
        "content/scenes/Broken.json: Also: SceneProbe.label: expected a string",
        "content/scenes/Missing.json: cannot read the file (no such file)",
        A + "template \"@cycle/B\" has errors",
        B + "template cycle: @cycle/A -> @cycle/B -> @cycle/A",
        B + "template \"@cycle/A\" has errors",
        A + "template cycle: @cycle/B -> @cycle/A -> @cycle/B",
    };
    EXPECT_EQ(errors, expected);
}

}  // namespace
