#include "weapons/WeaponsFixture.h"

#include <map>
#include <nlohmann/json.hpp>

#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "weapons/Bullet.h"
#include "weapons/FireAttack.h"
#include "weapons/Grenade.h"
#include "weapons/Weapon.h"
#include "zombies/EnemyHealth.h"

namespace weapons_test {
namespace {

using Json = nlohmann::json;

// Resolves references by keys that the Author overloads hand out.
class AuthorContext final : public dw::LoadContext {
public:
    // One table per kind of reference, so a key is looked up only among things of the type the
    // field asks for.
    std::map<std::string, dw::SceneObject*> objects;
    std::map<std::string, dw::Component*> components;
    std::map<std::string, dw::TemplateRef> templates;
    std::map<std::string, std::shared_ptr<const void>> assets;
    std::vector<std::string> errors;

    void Error(const std::string& reason) override { errors.push_back(reason); }
    // Resolved at once instead of later: the keys are handed out before the load begins, so there
    // is nothing to wait for.
    void ResolveLater(const Json& value, std::function<bool(const Json&, LoadContext&)> fn) override {
        if (!fn(value, *this)) errors.push_back("unresolved " + value.dump());
    }
    dw::SceneObject* ObjectRef(const Json& value) override { return Find(objects, value); }
    dw::Component* ComponentRef(const Json& value, const std::function<bool(dw::Component*)>& accepts) override {
        dw::Component* c = Find(components, value);
        // A component of the wrong type is turned into null here, so the field cannot take it.
        return c && accepts(c) ? c : nullptr;
    }
    dw::TemplateRef Template(const Json& value) override { return Find(templates, value); }
    std::shared_ptr<const void> Asset(std::type_index, const Json& value) override { return Find(assets, value); }

    template <class M> std::string Key(M& map, typename M::mapped_type v) {
        // Entries are never removed, so the map's size gives a new key each time: "ref0", then
        // "ref1".
        std::string key = "ref" + std::to_string(map.size());
        map[key] = v;
        return key;
    }

private:
    template <class M> static typename M::mapped_type Find(M& map, const Json& value) {
        // A JSON null, as used for an empty slot, ends here as a null reference without an error.
        if (!value.is_string()) return nullptr;
        auto it = map.find(value.get<std::string>());
        return it == map.end() ? nullptr : it->second;
    }
};

void Load(dw::Component& c, const std::string& field, const Json& value, AuthorContext& ctx) {
    // These assertions leave Load() only; the calling test goes on with the failure recorded.
    ASSERT_NE(c.type(), nullptr);
    const dw::FieldInfo* info = c.type()->FindField(field);
    ASSERT_NE(info, nullptr) << c.type()->name << " has no field \"" << field << "\"";
    const bool ok = info->load(c, value, ctx);
    // Both are checked, because a loader may report through the context and not through its
    // result.
    EXPECT_TRUE(ok && ctx.errors.empty()) << c.type()->name << "." << field << ": "
                                          << (ctx.errors.empty() ? "" : ctx.errors.front());
}

void LoadPlain(dw::Component& c, const std::string& field, const Json& value) {
    // Plain values hold no references, so an empty context is enough.
    AuthorContext ctx;
    Load(c, field, value, ctx);
}

}  // namespace

void Author(dw::Component& c, const std::string& field, int v) { LoadPlain(c, field, v); }
void Author(dw::Component& c, const std::string& field, float v) { LoadPlain(c, field, v); }
void Author(dw::Component& c, const std::string& field, bool v) { LoadPlain(c, field, v); }
void Author(dw::Component& c, const std::string& field, const std::vector<int>& v) {
    LoadPlain(c, field, Json(v));
}
void Author(dw::Component& c, const std::string& field, dw::SceneObject* v) {
    AuthorContext ctx;
    // The key is made before Load() is entered, so the context already knows it when the field is
    // resolved.
    Load(c, field, ctx.Key(ctx.objects, v), ctx);
}
void Author(dw::Component& c, const std::string& field, dw::Component* v) {
    AuthorContext ctx;
    Load(c, field, ctx.Key(ctx.components, v), ctx);
}
void Author(dw::Component& c, const std::string& field, dw::TemplateRef v) {
    AuthorContext ctx;
    Load(c, field, ctx.Key(ctx.templates, v), ctx);
}
void Author(dw::Component& c, const std::string& field, const std::vector<dw::TemplateRef>& v) {
    AuthorContext ctx;
    Json list = Json::array();
    // Empty entries keep their place: {a, null, b} becomes ["ref0", null, "ref1"], so later slots
    // do not move up.
    for (const auto& t : v) list.push_back(t ? Json(ctx.Key(ctx.templates, t)) : Json());
    // An empty slot is authored as null; the loader leaves it empty.
    const dw::FieldInfo* info = c.type() ? c.type()->FindField(field) : nullptr;
    // The field is looked up here rather than in Load(), so the check for a missing one is
    // repeated.
    ASSERT_NE(info, nullptr) << "no field \"" << field << "\"";
    info->load(c, list, ctx);
}
void Author(dw::Component& c, const std::string& field, const std::vector<ClipRef>& v) {
    AuthorContext ctx;
    Json list = Json::array();
    // The cast drops the clip type but shares ownership, so the clip lives on in the table while
    // the field is loaded.
    for (const auto& clip : v) list.push_back(ctx.Key(ctx.assets, std::static_pointer_cast<const void>(clip)));
    Load(c, field, list, ctx);
}

std::unique_ptr<dw::SceneObject> NewObject(const std::string& name, const std::string& tag) {
    auto o = std::make_unique<dw::SceneObject>(name);
    o->SetTag(tag);
    return o;
}

dw::TemplateRef MakeTemplate(std::unique_ptr<dw::SceneObject> root) {
    // Wiring has to come before the tree is stored, so that clones are copied from a tree whose
    // references are already set.
    dw::Registry::ApplyWiringTree(*root);
    // The name is read before the root is moved into the template.
    const std::string path = "test/" + root->name();
    return std::make_shared<dw::ObjectTemplate>(path, std::move(root));
}

ClipRef Clip(float seconds, const std::string& name) {
    return std::make_shared<dw::AudioClip>(
        name, std::vector<float>(static_cast<size_t>(seconds * dw::kAudioSampleRate), 0.0f));
}

dw::TemplateRef ProjectileTemplate(const ProjectileValues& v) {
    auto root = NewObject("Projectile", "Shot");
    auto* trigger = root->Add<dw::SphereCollider>();
    // A trigger reports contacts without pushing what it touches.
    trigger->isTrigger = true;
    trigger->radius = 0.1f;
    auto* b = root->Add<Bullet>();
    Author(*b, "damage", v.damage);
    Author(*b, "travelSpeed", v.travelSpeed);
    Author(*b, "maxDistance", v.maxDistance);
    Author(*b, "isRocket", v.isRocket);
    Author(*b, "dontDestroy", v.dontDestroy);
    Author(*b, "damageRadius", v.damageRadius);
    // Without an effect the field is not authored at all and keeps the component's default.
    if (v.impactEffect) Author(*b, "impactEffect", v.impactEffect);
    return MakeTemplate(std::move(root));
}

WeaponValues Gun(int kind, int maxBullets, int bulletRemaining) {
    WeaponValues s;
    s.kind = kind;
    s.maxBullets = maxBullets;
    // A value below 0 is passed on as it is; WeaponTemplate() turns it into the full count.
    s.bulletRemaining = bulletRemaining;
    return s;
}

dw::TemplateRef WeaponTemplate(const WeaponValues& v) {
    auto root = NewObject("Weapon", "Weapon");
    // Must stay the first child, because the weapon's fire location is wired to that one. A clone
    // at (0, 1, 0) without rotation has its muzzle at (0, 1, 0.5).
    root->AddChild(NewObject("Muzzle"))->SetLocalPosition({0, 0, 0.5f});
    root->AddChild(NewObject("MuzzleFlash"))->Add<dw::ParticleEffect>();
    if (v.withAudio) root->Add<dw::AudioSource>();
    auto* w = root->Add<Weapon>();
    Author(*w, "weaponIndex", v.kind);
    Author(*w, "delayTime", v.delayTime);
    Author(*w, "maxBullets", v.maxBullets);
    // Gun(1) gives 10 of 10 and Gun(1, 10, 1) gives 1 of 10; an explicit 0 is kept and makes an
    // empty weapon.
    Author(*w, "bulletRemaining", v.bulletRemaining < 0 ? v.maxBullets : v.bulletRemaining);
    Author(*w, "fireRecoil", v.recoil);
    Author(*w, "fireSound", std::vector<ClipRef>{Clip(0.5f, "shot")});
    if (v.projectile) Author(*w, "bullet", v.projectile);
    if (v.kind == 5) {
        dw::SceneObject* flame = root->AddChild(NewObject("Flame"));
        auto* fx = flame->Add<dw::ParticleEffect>();
        // Looping keeps the flame burning while the weapon is held on fire, instead of ending
        // after one run.
        fx->loop = true;
        auto* volume = flame->Add<dw::MeshCollider>();
        volume->isTrigger = true;
        volume->SetCone(4, 1.5f);
        auto* fire = flame->Add<FireAttack>();
        Author(*fire, "damage", v.flame.damage);
        Author(*fire, "burnDamage", v.flame.burnDamage);
        Author(*fire, "burnRadius", v.flame.burnRadius);
        Author(*fire, "burnDuration", v.flame.burnDuration);
        Author(*fire, "damageDelay", v.flame.damageDelay);
        // A reference within the same tree; the flame is owned by the root it was added to.
        Author(*w, "bulletObject", flame);
    }
    return MakeTemplate(std::move(root));
}

dw::TemplateRef GrenadeTemplate(const GrenadeValues& v) {
    auto root = NewObject("Grenade", "Throwable");
    root->Add<dw::SphereCollider>()->radius = 0.2f;
    // Kinematic, so neither gravity nor contacts move it until something changes that.
    root->Add<dw::Rigidbody>()->isKinematic = true;
    root->Add<dw::AudioSource>();
    auto* g = root->Add<Grenade>();
    Author(*g, "explodeDelay", v.explodeDelay);
    Author(*g, "damageRadius", v.damageRadius);
    Author(*g, "damage", v.damage);
    Author(*g, "throwableIndex", v.throwableIndex);
    Author(*g, "fireSound", std::vector<ClipRef>{Clip(1.5f, "bang")});
    if (v.explodeEffect) Author(*g, "explodeEffect", v.explodeEffect);
    return MakeTemplate(std::move(root));
}

dw::TemplateRef EffectTemplate(const std::string& tag) {
    auto root = NewObject("Effect", tag);
    // Not set to loop, unlike the flame effects.
    root->Add<dw::ParticleEffect>();
    return MakeTemplate(std::move(root));
}

WeaponsFixture::WeaponsFixture() {
    dw::InstallStandardSystems(e);
    e.CreateScene("Arena", 1);
    // Drops what the setup logged, so a test that reads the log sees its own messages.
    dw::Log::Clear();
}

void WeaponsFixture::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) e.StepFrame(dt);
}

void WeaponsFixture::StepSeconds(float seconds, float dt) { Step(static_cast<int>(seconds / dt + 0.5f), dt); }

dw::SceneObject* WeaponsFixture::Zombie(dw::Vec3 at, int maxHealth) {
    dw::SceneObject* z = e.CreateObject("Zombie");
    // Held inactive until the last step, so the health component starts with the authored maximum
    // and finished wiring.
    z->SetActive(false);
    z->SetTag("Zombie");
    // The capsule is 2 high and centred on the object, so the centre goes 1 above the feet.
    z->SetPosition(at + dw::Vec3(0, 1, 0));
    z->Add<dw::CapsuleCollider>();
    // The order of the children matters: Blood() reads child 0 and Flames() child 1.
    e.CreateObject("Blood", z)->SetTag("ZombieBlood");
    z->Child(0)->Add<dw::ParticleEffect>();
    e.CreateObject("Flames", z)->SetTag("ZombieBurn");
    z->Child(1)->Add<dw::ParticleEffect>()->loop = true;
    auto* health = z->Add<EnemyHealth>();
    Author(*health, "maxHealth", maxHealth);
    // Comes after the children and their tags are in place, since wiring looks at the finished
    // tree.
    dw::Registry::ApplyWiringTree(*z);
    z->SetActive(true);
    return z;
}

EnemyHealth& WeaponsFixture::Health(dw::SceneObject* zombie) { return *zombie->Get<EnemyHealth>(); }
int WeaponsFixture::HealthOf(dw::SceneObject* zombie) { return Health(zombie).GetCurrentHealth(); }
dw::ParticleEffect& WeaponsFixture::Blood(dw::SceneObject* zombie) {
    return *zombie->Child(0)->Get<dw::ParticleEffect>();
}
dw::ParticleEffect& WeaponsFixture::Flames(dw::SceneObject* zombie) {
    return *zombie->Child(1)->Get<dw::ParticleEffect>();
}

dw::SceneObject* WeaponsFixture::Floor() {
    dw::SceneObject* floor = e.CreateObject("Floor");
    // The box is 1 high, so a centre at -0.5 puts its top at 0.
    floor->SetPosition({0, -0.5f, 0});
    floor->Add<dw::BoxCollider>()->size = {100, 1, 100};
    return floor;
}

dw::Text& WeaponsFixture::AmmoText() {
    // Made on the first call and reused afterwards, so a test has one manager however often it
    // asks for the text.
    if (ammoText_) return *ammoText_;
    dw::SceneObject* m = e.CreateObject("GameManager");
    m->SetActive(false);
    // A raw pointer is enough, because the text belongs to the engine, which lives as long as the
    // fixture.
    ammoText_ = e.CreateObject("Ammo", m)->Add<dw::Text>();
    auto* manager = m->Add<GameManager>();
    Author(*manager, "weaponAmmoLeft", static_cast<dw::Component*>(ammoText_));
    m->SetActive(true);
    // The manager freezes the arena before its first frame; the match is resumed at once.
    e.StepFrame(0);
    // Must follow the frame above; set earlier, the manager's start would freeze time again.
    e.SetTimeScale(1);
    return *ammoText_;
}

}  // namespace weapons_test
