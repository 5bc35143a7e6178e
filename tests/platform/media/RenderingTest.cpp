#include "platform/media/Rendering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/content/Assets.h"
#include "platform/core/Engine.h"

namespace fs = std::filesystem;

namespace {

using dw::Color;
using dw::Material;
using dw::Renderer;

std::shared_ptr<const Material> Skin() {
    auto m = std::make_shared<Material>();
    m->name = "skin";
    m->SetColor("_Color", Color{0.9f, 0.7f, 0.6f, 1});
    m->SetColor("_EmissionColor", Color{0, 0, 0, 1});
    return m;
}

TEST(RenderingTest, EachRendererChangesOnlyItsOwnMaterial) {
    dw::Engine e;
    auto shared = Skin();
    const Material before = *shared;
    auto* head = e.CreateObject("Head")->Add<Renderer>();
    auto* body = e.CreateObject("Body")->Add<Renderer>();
    head->SetMaterial(shared);
    body->sharedMaterial = shared;  // as authored content sets it
    // Reading (as drawing does) sees the asset; a later change still stays the renderer's own.
    const Renderer& drawn = *head;
    EXPECT_EQ(drawn.material(), before);

    // The hit blink: alpha to 0, keeping red, green and blue.
    Color c = head->material().GetColor("_Color");
    c.a = 0;
    head->material().SetColor("_Color", c);

    EXPECT_EQ(head->material().GetColor("_Color"), (Color{0.9f, 0.7f, 0.6f, 0}));
    EXPECT_EQ(body->material().GetColor("_Color").a, 1);
    EXPECT_EQ(*shared, before);

    // A clone carries the changed copy, and its own copy is again its own.
    auto* copy = e.Clone(head->object())->Get<Renderer>();
    EXPECT_EQ(copy->material().GetColor("_Color").a, 0);
    copy->material().SetColor("_Color", Color{1, 0, 0, 1});
    EXPECT_EQ(head->material().GetColor("_Color").a, 0);
    EXPECT_EQ(copy->sharedMaterial, shared);

    // Giving a renderer a new material replaces its changed copy.
    auto red = std::make_shared<Material>();
    red->SetColor("_Color", Color{1, 0, 0, 1});
    head->SetMaterial(red);
    EXPECT_EQ(head->material().GetColor("_Color"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(head->material().HasColor("_EmissionColor"));
    head->SetMaterial(shared);
    EXPECT_EQ(head->material().GetColor("_Color").a, 1);
}

TEST(RenderingTest, ColourPropertiesAreLookedUpByName) {
    Material m;
    EXPECT_FALSE(m.HasColor("_Color"));
    EXPECT_EQ(m.GetColor("_Color"), (Color{0, 0, 0, 0}));
    EXPECT_EQ(m.color(), Color{});  // white when there is no main colour
    m.SetColor("_Tint", Color{0, 1, 0, 1});
    m.SetColor("_Color", Color{0, 0, 1, 1});
    m.SetColor("_Tint", Color{1, 1, 0, 1});
    EXPECT_TRUE(m.HasColor("_Tint"));
    EXPECT_EQ(m.GetColor("_Tint"), (Color{1, 1, 0, 1}));
    EXPECT_EQ(m.color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(m.colors().size(), 2u);
}

TEST(RenderingTest, ContentMaterialsLoadWithAMainColour) {
    int count = 0;
    for (const auto& f : fs::directory_iterator(dw::Assets::ContentRoot() + "/materials")) {
        if (f.path().extension() != ".json") continue;
        std::string rel = "materials/" + f.path().filename().string();
        std::string error;
        auto m = dw::Assets::Load<Material>(rel, error);
        ASSERT_NE(m, nullptr) << error;
        EXPECT_TRUE(m->HasColor("_Color")) << rel;
        ++count;
    }
    EXPECT_GE(count, 14);  // white, red, green, blue, skin, dark and 8 palette colours
    std::string error;
    auto red = dw::Assets::Load<Material>("materials/red", error);
    ASSERT_NE(red, nullptr) << error;
    EXPECT_EQ(red->name, "red");
    EXPECT_GT(red->color().r, red->color().g);
}

TEST(RenderingTest, MaterialLoaderErrorsNameTheFileAndTheKey) {
    fs::path dir = fs::temp_directory_path() / ("dw_material_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* text;
        const char* expected;  // after "<file>: "
    } cases[] = {
        {R"({"colors": {"_Color": [1, 0, 0]}, "shine": 1})", "shine: unknown key"},
        {R"({"colors": {"_Color": [1, 0]}})", "colors._Color: expected [r, g, b]"},
        {R"({"colors": {"_Color": [1, 2, 0, 1]}})", "colors._Color: expected [r, g, b]"},
        {R"({"colors": {}})", "colors: expected an object"},
        {R"({"shader": "toon", "colors": {"_Color": [1, 1, 1]}})",
         "shader: expected \"lit\" or \"unlit\""},
        {R"({"name": "x"})", "colors: missing"},
        {R"({"colors": )", "not valid JSON"},
        {R"({"colors": {"_Color": [1e999, 0, 0]}})", "not valid JSON"},
        {R"({"colors": {"_Color": [1e300, 0, 0]}})", "colors._Color: expected [r, g, b]"},
    };
    for (const Case& c : cases) {
        fs::path file = dir / "bad.json";
        std::ofstream(file) << c.text;
        std::string error;
        EXPECT_EQ(dw::LoadMaterialFile(file.string(), error), nullptr) << c.text;
        EXPECT_EQ(error.rfind(file.string() + ": " + c.expected, 0), 0u) << error;
    }
    std::string error;
    EXPECT_EQ(dw::LoadMaterialFile((dir / "missing.json").string(), error), nullptr);
    EXPECT_NE(error.find("missing.json"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
