// deadwave_shots: pictures of seeded autoplay matches at fixed moments, for looking at the game
// without playing it, and the frame rate of a crowd. Needs a display (Xvfb will do).
//
//   deadwave_shots DIR                 every arena at High and Low: the start screen, wave 1,
//                                      the first explosion, the frenzy wave, game over (and
//                                      the flamethrower's jet, should the bot pick one up, a
//                                      shot as it leaves the gun, and low health)
//   deadwave_shots DIR --lineup        the five zombie kinds in a row, at Low and High, full
//                                      size, shrunk to a phone's, and as a phone on its side
//                                      draws them
//   deadwave_shots DIR --hero          the character in every arena at Low, turned to face the
//                                      camera and turned away, as a phone on its side draws it
//   deadwave_shots DIR --crowd N       N zombies round the character at Low for ten seconds of
//                                      frames; prints the frame rate and the renderer's figures
//                                      (--quality Q another quality, --arena A another arena)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/host/Gl.h"
#include "app/run/MatchRunner.h"
#include "app/render/Renderer3D.h"
#include "app/window/UiDraw.h"
#include "app/window/WindowRules.h"
#include "app/render/OccluderFade.h"
#include "match/GameManager.h"
#include "match/MapNames.h"
#include "platform/content/Assets.h"
#include "platform/media/Camera.h"
#include "platform/media/Display.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/content/Resources.h"
#include "platform/store/PrefStore.h"
#include "platform/content/SceneManager.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemySpawner.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Fixed step, so loop counts below stand for game time: 60 calls of StepFrame make one second
// however long they take to run.
constexpr float kDelta = 1.0f / 60.0f;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Picture {
    SDL_Window* window;
    Renderer3D renderer;
    UiDraw ui;
    OccluderFade fade;  // what stands between the camera and the character, as the window has it
};

// A frame worked out but not drawn, as the window would have shown it.
void Follow(Picture& p, dw::Engine& engine) {
    p.fade.Update(engine, kDelta);
    p.renderer.Follow(engine);
}

// The picture of `width` x `height` in the bound framebuffer, or shrunk `shrink` times
// (box-filtered): how it reads on a phone.
bool WritePng(const std::string& path, int shrink = 1, int width = kWidth, int height = kHeight) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const int w = width / shrink, h = height / shrink;
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<unsigned char> out(row * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < shrink; ++dy)
                    for (int dx = 0; dx < shrink; ++dx)
                        sum += pixels[(static_cast<size_t>(height - 1 - (y * shrink + dy)) * static_cast<size_t>(width) +
                                       static_cast<size_t>(x * shrink + dx)) * 3 + static_cast<size_t>(c)];
                out[static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3 + static_cast<size_t>(c)] =
                    static_cast<unsigned char>(sum / (shrink * shrink));
            }
    return stbi_write_png(path.c_str(), w, h, 3, out.data(), static_cast<int>(row)) != 0;
}

// Called once an engine has its scene and before the first picture. A system that is absent is
// passed over.
void Prepare(dw::Engine& engine, int quality) {
    if (auto* screen = engine.system<dw::Screen>()) screen->SetSize(kWidth, kHeight);
    if (auto* q = engine.system<dw::QualitySettings>()) q->SetQualityLevel(quality);
}

void Shoot(Picture& p, dw::Engine& engine, const std::string& path, int shrink = 1) {
    p.fade.Update(engine, kDelta);
    p.renderer.Draw(engine, kWidth, kHeight);
    p.ui.SetWeaponInHand(WeaponInHandName(engine));  // as the window shows it
    p.ui.Draw(engine);
    glFinish();
    const auto& s = p.renderer.stats();
    std::printf("%s: %s (%d draw calls, %d instances, %d sprites, %d marks, %d lights, prep %.2f ms)\n",
                WritePng(path, shrink) ? "wrote" : "could not write", path.c_str(), s.drawCalls, s.meshes, s.particles,
                s.decals, s.lights, s.prepareMs);
    SDL_GL_SwapWindow(p.window);
}

// An explosion a tenth of a second old, well inside the picture.
bool ExplosionJustStarted(dw::Engine& engine) {
    const auto* fx = engine.system<dw::EffectsWorld>();
    const dw::Camera* camera = dw::Camera::Main(engine);
    if (!fx || !camera) return false;
    for (const dw::ParticleEffect* e : fx->Playing()) {
        // The window is 0.04 s wide, more than two steps of 1/60 s, so checking once a step at
        // that rate cannot jump over it.
        if (e->kind != "explosion" || e->elapsed() < 0.08f || e->elapsed() > 0.12f) continue;
        const glm::vec4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * glm::vec4(e->object().position(), 1);
        // A w of zero or less is behind the camera and would give a false position after the
        // division. Visible points run from -1 to 1; the limit of 0.7 keeps the blast within 448
        // pixels of the centre across and 252 up or down.
        if (clip.w > 0 && std::abs(clip.x / clip.w) < 0.7f && std::abs(clip.y / clip.w) < 0.7f) return true;
    }
    return false;
}

// A shot fired this very frame.
bool MuzzleJustFired(dw::Engine& engine) {
    const auto* fx = engine.system<dw::EffectsWorld>();
    if (!fx) return false;
    for (const dw::ParticleEffect* e : fx->Playing())
        if (e->kind == "muzzle" && e->elapsed() < 0.017f) return true;
    return false;
}

// Zero without a spawner, which keeps the frenzy test in ShootArena from passing.
int Wave() { return EnemySpawner::Instance ? EnemySpawner::Instance->GetWave() : 0; }

bool FlameBurning(dw::Engine& engine) {
    const auto* fx = engine.system<dw::EffectsWorld>();
    if (!fx) return false;
    for (const dw::ParticleEffect* e : fx->Playing())
        if (e->kind == "flame") return true;
    return false;
}

void ShootArena(Picture& p, const std::string& dir, const std::string& map, int index, int quality,
                const std::string& level) {
    const std::string stem = dir + "/" + std::to_string(index) + "-" + level + "-";
    RunOptions o;
    o.map = map;
    o.seed = 7;
    o.autoplay = true;
    o.prefsPath = dir + "/prefs.json";
    {
        // The start screen: the arena frozen, its characters waiting for the choice.
        dw::PrefStore prefs(o.prefsPath);
        dw::Engine engine;
        engine.SetPrefs(&prefs);
        std::vector<std::string> errors;
        if (!engine.system<dw::SceneManager>()->LoadSceneNow(index, &errors)) {
            std::printf("%s does not load\n", map.c_str());
            return;
        }
        Prepare(engine, quality);
        for (int i = 0; i < 20; ++i) engine.StepFrame(kDelta);
        Shoot(p, engine, stem + "1-start.png");
    }
    {
        // An invulnerable bot into the frenzy wave: wave 1, the first explosion, the frenzy.
        RunOptions live = o;
        live.invulnerable = true;
        live.timeLimit = 900;
        MatchRunner runner(live);
        std::string error;
        if (!runner.Start(error)) {
            std::printf("%s: %s\n", map.c_str(), error.c_str());
            return;
        }
        dw::Engine& engine = runner.engine();
        Prepare(engine, quality);
        bool wave1 = false, blast = false, flame = false, fired = false;
        int frenzyFrames = 0, flameFrames = 0;
        for (uint64_t frame = 0; runner.Step(); ++frame) {
            Follow(p, engine);
            // The flamethrower held down for half a second, when the bot picks one up.
            flameFrames = FlameBurning(engine) ? flameFrames + 1 : 0;
            if (!flame && flameFrames == 30) {
                Shoot(p, engine, stem + "6-flame.png");
                flame = true;
            }
            if (!wave1 && frame == 60 * 9) {
                Shoot(p, engine, stem + "2-wave1.png");
                wave1 = true;
            }
            // A shot in its first frame, once the crowd has come: the flash, its light, the tracer.
            if (!fired && frame > 60 * 12 && MuzzleJustFired(engine)) {
                Shoot(p, engine, stem + "8-shot.png");
                fired = true;
            }
            if (wave1 && !blast && ExplosionJustStarted(engine)) {
                Shoot(p, engine, stem + "3-explosion.png");
                blast = true;
            }
            if (Wave() >= 5 && ++frenzyFrames == 60 * 12) {
                Shoot(p, engine, stem + "4-frenzy.png");
                break;
            }
        }
    }
    {
        // A bot that can die, to the game-over screen.
        RunOptions mortal = o;
        mortal.timeLimit = 300;
        MatchRunner runner(mortal);
        std::string error;
        if (!runner.Start(error)) return;
        dw::Engine& engine = runner.engine();
        Prepare(engine, quality);
        bool hurt = false;
        while (runner.Step()) {
            Follow(p, engine);
            const PlayerHealth* player = GameManager::Instance ? GameManager::Instance->Player.get() : nullptr;
            if (!hurt && player && player->IsAlive() && player->GetCurrentHealth() <= 25) {
                Shoot(p, engine, stem + "7-lowhealth.png");
                hurt = true;
            }
        }
        // A bot that outlived the limit is worn down and finished off, as the crowd would have.
        if (PlayerHealth* player = GameManager::Instance ? GameManager::Instance->Player.get() : nullptr) {
            if (!hurt && player->GetCurrentHealth() > 20) {
                player->TakeDamage(static_cast<int>(player->GetCurrentHealth()) - 20);
                for (int i = 0; i < 45; ++i) {
                    engine.StepFrame(kDelta);
                    Follow(p, engine);
                }
                Shoot(p, engine, stem + "7-lowhealth.png");
            }
            // Blows that land while the last one still stuns are lost: keep striking.
            for (int i = 0; i < 60 * 6 && player->IsAlive(); ++i) {
                player->TakeDamage(100000);
                engine.StepFrame(kDelta);
                Follow(p, engine);
            }
        }
        for (int i = 0; i < 60 * 4; ++i) {
            engine.StepFrame(kDelta);
            Follow(p, engine);
        }
        Shoot(p, engine, stem + "5-gameover.png");
    }
}

// An arena (the first unless named) with an invulnerable character and the waves stopped, for
// placing zombies.
std::unique_ptr<MatchRunner> QuietMatch(const std::string& dir, int quality, const std::string& map = MapNames::MAPNAMES[0]) {
    RunOptions o;
    o.map = map;
    o.seed = 3;
    o.invulnerable = true;
    o.timeLimit = 1e9;
    o.prefsPath = dir + "/prefs.json";
    auto runner = std::make_unique<MatchRunner>(o);
    std::string error;
    if (!runner->Start(error)) {
        std::printf("%s\n", error.c_str());
        return nullptr;
    }
    Prepare(runner->engine(), quality);
    if (EnemySpawner::Instance) EnemySpawner::Instance->object().SetActive(false);
    return runner;
}

// A crowd round the character in arena `arena` (1 the first), drawn frame after frame: the frame
// rate of software GL.
int Crowd(Picture& p, const std::string& dir, int zombies, int quality, int arena) {
    const auto& maps = MapNames::MAPNAMES;
    if (arena < 1 || arena > static_cast<int>(maps.size())) {
        std::fprintf(stderr, "deadwave_shots: no arena %d (1 to %zu)\n", arena, maps.size());
        return 2;
    }
    auto started = QuietMatch(dir, quality, maps[static_cast<size_t>(arena - 1)]);
    if (!started) return 1;
    MatchRunner& runner = *started;
    dw::Engine& engine = runner.engine();
    // Place the crowd in view: rings round the character.
    const PlayerHealth* player = GameManager::Instance ? GameManager::Instance->Player.get() : nullptr;
    const dw::Vec3 centre = player ? player->object().position() : dw::Vec3(0);
    // Tanks are left out: a ring of them would all burst at once.
    const char* kinds[] = {"zombies/Normal", "zombies/Hulk", "zombies/Normal", "zombies/Infected", "zombies/Crawling"};
    const ZombieType types[] = {ZombieType::Normal, ZombieType::Hulk, ZombieType::Normal, ZombieType::Infected,
                                ZombieType::Crawling};
    const float grow[] = {0, 0.5f, 0, 0.1f, 0.1f};
    for (int i = 0; i < zombies; ++i) {
        std::string why;
        auto t = dw::Resources::LoadTemplate(kinds[i % 5], &why);
        if (!t) {
            std::printf("no zombie template: %s\n", why.c_str());
            return 1;
        }
        const float ring = 4.0f + 1.1f * static_cast<float>(i / 24);
        const float a = 6.2832f * static_cast<float>(i % 24) / 24 + static_cast<float>(i / 24) * 0.13f;
        dw::SceneObject* z = engine.Clone(*t, centre + dw::Vec3(ring * std::sin(a), 0, ring * std::cos(a) + 3), dw::kIdentity);
        z->SetLocalScale(z->localScale() + dw::Vec3(grow[i % 5]));
        if (auto* health = z->Get<EnemyHealth>()) health->SetType(types[i % 5]);
    }
    for (int i = 0; i < 60; ++i) engine.StepFrame(kDelta);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int frames = 0;
    double prep = 0;
    // Draw calls frame by frame: a frame that stamps marks into the ground or bursts a body
    // draws more than the rest, so the last frame alone says little.
    std::vector<int> drawCalls;
    int instances = 0;
    double simulation = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < 10) {
        const auto before = Clock::now();
        runner.Step();
        simulation += std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        p.fade.Update(engine, kDelta);
        p.renderer.Draw(engine, kWidth, kHeight);
        p.ui.Draw(engine);
        SDL_GL_SwapWindow(p.window);
        glFinish();
        ++frames;
        prep += p.renderer.stats().prepareMs;
        drawCalls.push_back(p.renderer.stats().drawCalls);
        instances = p.renderer.stats().meshes;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(drawCalls.begin(), drawCalls.end());
    const int medianCalls = drawCalls.empty() ? 0 : drawCalls[drawCalls.size() / 2];
    const int mostCalls = drawCalls.empty() ? 0 : drawCalls.back();
    std::printf("crowd %d zombies, quality %d: %.1f fps over %d frames; %d draw calls (median; %d at most), "
                "%d instances, frame preparation %.2f ms, game step %.2f ms\n",
                zombies, quality, frames / seconds, frames, medianCalls, mostCalls, instances, prep / std::max(1, frames),
                simulation / std::max(1, frames));
    Shoot(p, engine, dir + "/crowd-" + std::to_string(zombies) + "-q" + std::to_string(quality) +
                         (arena == 1 ? "" : "-a" + std::to_string(arena)) + ".png");
    return 0;
}

// The world as a phone held on its side draws it at Low: 844 x 390 CSS pixels at the 1.5 device
// pixels a CSS pixel that Low keeps, drawn off screen (the scene alone, no interface).
void ShootPhone(Picture& p, dw::Engine& engine, const std::string& path) {
    constexpr int w = 1266, h = 585;
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    auto* screen = engine.system<dw::Screen>();
    if (screen) screen->SetSize(w, h);
    p.renderer.Draw(engine, w, h, fbo);
    glFinish();
    std::printf("%s: %s (%dx%d)\n", WritePng(path, 1, w, h) ? "wrote" : "could not write", path.c_str(), w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (screen) screen->SetSize(kWidth, kHeight);
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &fbo);
}

// The five kinds side by side in front of the character, twice over (each zombie varies a
// little), at Low and at High, full size and shrunk to a phone's: left to right Normal,
// Infected, Crawling, Hulk, Tank.
int Lineup(Picture& p, const std::string& dir) {
    const char* kinds[] = {"zombies/Normal", "zombies/Infected", "zombies/Crawling", "zombies/Hulk", "zombies/Tank"};
    const ZombieType types[] = {ZombieType::Normal, ZombieType::Infected, ZombieType::Crawling, ZombieType::Hulk,
                                ZombieType::Tank};
    const float grow[] = {0, 0.1f, 0.1f, 0.5f, 0};
    for (int quality : {0, 2}) {
        auto started = QuietMatch(dir, quality);
        if (!started) return 1;
        MatchRunner& runner = *started;
        dw::Engine& engine = runner.engine();
        const PlayerHealth* player = GameManager::Instance ? GameManager::Instance->Player.get() : nullptr;
        const dw::Vec3 centre = player ? player->object().position() : dw::Vec3(0);
        std::vector<std::pair<dw::SceneObject*, dw::Vec3>> placed;
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 5; ++i) {
                auto t = dw::Resources::LoadTemplate(kinds[i]);
                if (!t) return 1;
                const dw::Vec3 at = centre + dw::Vec3(2.6f * static_cast<float>(i - 2), 0, 2.0f + 2.6f * static_cast<float>(row));
                dw::SceneObject* z = engine.Clone(*t, at + dw::Vec3(0, 0, 6), dw::kIdentity);
                z->SetLocalScale(z->localScale() + dw::Vec3(grow[i]));
                if (auto* health = z->Get<EnemyHealth>()) health->SetType(types[i]);
                placed.emplace_back(z, at);
            }
        // Out of the ground and on their way, then stood in their places facing the camera.
        for (int i = 0; i < 150; ++i) {
            runner.Step();
            Follow(p, engine);
        }
        engine.SetTimeScale(0);
        for (auto& [z, at] : placed) {
            z->SetPosition(at);
            z->LookAt(at - dw::Vec3(0, 0, 1));
        }
        runner.Step();
        const std::string stem = dir + "/lineup-" + (quality == 0 ? "low" : "high");
        Shoot(p, engine, stem + ".png");
        Shoot(p, engine, stem + "-phone.png", 2);
        ShootPhone(p, engine, stem + "-phone-landscape.png");
    }
    return 0;
}

// The character alone in each arena at Low, at play zoom: facing the camera, then its back turned.
int Hero(Picture& p, const std::string& dir) {
    for (size_t m = 0; m < MapNames::MAPNAMES.size(); ++m) {
        auto started = QuietMatch(dir, 0, MapNames::MAPNAMES[m]);
        if (!started) return 1;
        MatchRunner& runner = *started;
        dw::Engine& engine = runner.engine();
        for (int i = 0; i < 120; ++i) {
            runner.Step();
            Follow(p, engine);
        }
        PlayerHealth* player = GameManager::Instance ? GameManager::Instance->Player.get() : nullptr;
        const dw::Camera* camera = dw::Camera::Main(engine);
        if (!player || !camera) return 1;
        engine.SetTimeScale(0);
        const dw::Vec3 at = player->object().position();
        dw::Vec3 toward = camera->object().position() - at;
        toward.y = 0;
        for (const char* side : {"front", "back"}) {
            player->object().LookAt(at + (side[0] == 'f' ? toward : -toward));
            ShootPhone(p, engine, dir + "/hero-" + std::to_string(m + 1) + "-" + side + ".png");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: deadwave_shots DIR [--lineup | --hero | --crowd N [--quality Q] [--arena A]]\n";
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // The pictures' folder comes first; an option in its place would become a folder of that name.
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    int crowd = 0, quality = 0, arena = 1;
    bool lineup = false, hero = false;
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--lineup") lineup = true;
        else if (flag == "--hero") hero = true;
        else if (flag == "--crowd" && i + 1 < argc) crowd = std::atoi(argv[++i]);
        else if (flag == "--quality" && i + 1 < argc) quality = std::atoi(argv[++i]);
        else if (flag == "--arena" && i + 1 < argc) arena = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "deadwave_shots: unknown argument %s\n", flag.c_str());
            return 2;
        }
    }
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir + "/prefs.json");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "deadwave_shots: no display: %s\n", SDL_GetError());
        return 1;
    }
    dw::gl::RequestContextAttributes();
    SDL_Window* window = SDL_CreateWindow("Deadwave shots", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "deadwave_shots: no GL context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    int status = 0;
    {
        Picture p{window, {}, {}, {}};
        p.renderer.SetFade(&p.fade);
        std::string error;
        if (!p.renderer.Init(error) || !p.ui.Init(window, kFont, error)) {
            std::fprintf(stderr, "deadwave_shots: %s\n", error.c_str());
            status = 1;
        } else if (lineup) {
            status = Lineup(p, dir);
        } else if (hero) {
            status = Hero(p, dir);
        } else if (crowd > 0) {
            status = Crowd(p, dir, crowd, quality, arena);
        } else {
            const auto& maps = MapNames::MAPNAMES;
            for (size_t m = 0; m < maps.size(); ++m) {
                ShootArena(p, dir, maps[m], static_cast<int>(m) + 1, 2, "high");
                ShootArena(p, dir, maps[m], static_cast<int>(m) + 1, 0, "low");
            }
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
