#include "app/window/WindowTestScene.h"

#include <memory>

#include "platform/media/Camera.h"
#include "platform/media/Display.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "platform/media/Rendering.h"
#include "platform/core/Scene.h"
#include "platform/media/UI.h"

namespace {

dw::SceneObject* Shape(dw::Engine& engine, const char* name, dw::MeshShape shape, dw::Vec3 at,
                       dw::Vec3 size, dw::Color color, const char* shader = "lit") {
    dw::SceneObject* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* r = o->Add<dw::Renderer>();
    r->shape = shape;
    r->size = size;
    auto m = std::make_shared<dw::Material>();
    m->name = name;
    m->shader = shader;
    m->SetColor("_Color", color);
    r->SetMaterial(m);
    return o;
}

dw::RectPlacement* Place(dw::SceneObject* o, dw::Vec2 at, dw::Vec2 size, dw::Vec2 anchor) {
    o->SetPosition({at.x, at.y, 0});
    auto* p = o->Add<dw::RectPlacement>();
    p->anchor = anchor;
    p->pivot = {0.5f, 0.5f};
    p->size = size;
    return p;
}

dw::Text* Label(dw::Engine& engine, dw::SceneObject* parent, const char* name, const std::string& text,
                int size, dw::Vec2 at, dw::Vec2 box, dw::Vec2 anchor, dw::TextAlignment alignment) {
    dw::SceneObject* o = engine.CreateObject(name, parent);
    Place(o, at, box, anchor);
    auto* t = o->Add<dw::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = {0.95f, 0.95f, 0.92f, 1};
    t->alignment = alignment;
    return t;
}

}  // namespace

dw::Scene& BuildWindowTestScene(dw::Engine& engine, const std::string& message,
                                std::function<void()> quit) {
    dw::Scene& scene = engine.CreateScene("WindowTestScene");
    engine.SetActiveScene(scene);

    dw::SceneObject* cam = engine.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->SetPosition({0, 9, -12});
    cam->LookAt({0, 0, 1});
    cam->Add<dw::Camera>()->background = {0.32f, 0.38f, 0.46f, 1};

    Shape(engine, "Ground", dw::MeshShape::Box, {0, -0.1f, 0}, {40, 0.2f, 40}, {0.36f, 0.4f, 0.33f, 1});
    Shape(engine, "Crate", dw::MeshShape::Box, {-4, 0.75f, 2}, {1.5f, 1.5f, 1.5f}, {0.62f, 0.42f, 0.22f, 1})
        ->SetRotation(dw::Euler({0, 30, 0}));
    Shape(engine, "Survivor", dw::MeshShape::Capsule, {0, 1, 0}, {0.8f, 2, 0.8f}, {0.2f, 0.45f, 0.85f, 1});
    Shape(engine, "Blinking", dw::MeshShape::Capsule, {1.6f, 1, 0.4f}, {0.8f, 2, 0.8f}, {0.85f, 0.2f, 0.2f, 0.4f});
    Shape(engine, "Ball", dw::MeshShape::Sphere, {3.5f, 0.6f, 2}, {1.2f, 1.2f, 1.2f}, {0.3f, 0.75f, 0.35f, 1});
    Shape(engine, "Barrel", dw::MeshShape::Cylinder, {-2, 0.6f, 5}, {1, 1.2f, 1}, {0.8f, 0.7f, 0.2f, 1});
    Shape(engine, "Cone", dw::MeshShape::Cone, {5, 0.75f, 6}, {1.2f, 1.5f, 1.2f}, {0.95f, 0.45f, 0.1f, 1});
    Shape(engine, "Marker", dw::MeshShape::Plane, {0, 0.02f, 3}, {1.2f, 1, 1.2f}, {1, 0.85f, 0.3f, 0.8f}, "unlit");

    dw::SceneObject* fire = engine.CreateObject("Fire");
    fire->SetPosition({-4, 1.5f, 2});
    auto* fx = fire->Add<dw::ParticleEffect>();
    fx->kind = "fire";
    fx->loop = true;
    fx->Play();
    dw::SceneObject* smoke = engine.CreateObject("Smoke");
    smoke->SetPosition({-4, 2.2f, 2});
    auto* sfx = smoke->Add<dw::ParticleEffect>();
    sfx->kind = "smoke";
    sfx->loop = true;
    sfx->Play();

    dw::SceneObject* canvasObject = engine.CreateObject("Canvas");
    canvasObject->Add<dw::Canvas>();
    const dw::Vec2 top{0.5f, 1}, bottomLeft{0, 0}, bottomRight{1, 0};
    Label(engine, canvasObject, "Title", "DEADWAVE", 60, {640, 650}, {900, 80}, top,
          dw::TextAlignment::MiddleCenter);
    Label(engine, canvasObject, "Message", message, 24, {640, 560}, {1000, 90}, top,
          dw::TextAlignment::UpperCenter);
    Label(engine, canvasObject, "Infinity", "\u221E", 36, {1220, 670}, {80, 60}, {1, 1},
          dw::TextAlignment::MiddleCenter);

    dw::SceneObject* button = engine.CreateObject("Quit", canvasObject);
    Place(button, {640, 60}, {220, 56}, {0.5f, 0});
    auto* click = button->Add<dw::Button>();
    click->onClick.AddListener([quit] {
        if (quit) quit();
    });
    Label(engine, button, "Text", "Quit", 24, {640, 60}, {220, 56}, {0.5f, 0},
          dw::TextAlignment::MiddleCenter);

    dw::SceneObject* slider = engine.CreateObject("Volume", canvasObject);
    Place(slider, {1080, 60}, {240, 30}, bottomRight);
    slider->Add<dw::Slider>()->SetValue(0.6f);
    dw::SceneObject* dropdown = engine.CreateObject("Quality", canvasObject);
    Place(dropdown, {1080, 130}, {240, 40}, bottomRight);
    auto* choose = dropdown->Add<dw::Dropdown>();
    choose->AddOptions({"Low", "Medium", "High", "Ultra"});
    choose->SetValueWithoutNotify(2);
    choose->onValueChanged.AddListener([&engine](int level) {
        if (auto* q = engine.system<dw::QualitySettings>()) q->SetQualityLevel(level);
    });

    dw::SceneObject* stick = engine.CreateObject("Move", canvasObject);
    Place(stick, {150, 150}, {220, 220}, bottomLeft);
    stick->Add<dw::TouchStick>()->radius = 70;
    return scene;
}
