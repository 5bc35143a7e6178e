// deadwave_shots: pictures of seeded autoplay matches at fixed moments, for looking at the game
// without playing it, and the frame rate of a crowd. Needs a display (Xvfb will do).
//
//   deadwave_shots DIR                 every arena at High and Low: the start screen, wave 1,
//                                      the first explosion, the frenzy wave, game over (and
//                                      the flamethrower's jet, should the bot pick one up, and
//                                      low health)
//   deadwave_shots DIR --crowd N       N zombies round the character at Low for ten seconds of
//                                      frames; prints the frame rate and the renderer's figures
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/host/Gl.h"
#include "app/run/MatchRunner.h"
#include "app/render/Renderer3D.h"
#include "app/window/UiDraw.h"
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
constexpr float kDelta = 1.0f / 60.0f;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Picture {
    SDL_Window* window;
    Renderer3D renderer;
    UiDraw ui;
};

bool WritePng(const std::string& path) {
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const size_t row = static_cast<size_t>(kWidth) * 3;
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(kHeight - 1 - y) * row, row, flipped.data() + static_cast<size_t>(y) * row);
    return stbi_write_png(path.c_str(), kWidth, kHeight, 3, flipped.data(), static_cast<int>(row)) != 0;
}

void Prepare(dw::Engine& engine, int quality) {
    if (auto* screen = engine.system<dw::Screen>()) screen->SetSize(kWidth, kHeight);
    if (auto* q = engine.system<dw::QualitySettings>()) q->SetQualityLevel(quality);
}

void Shoot(Picture& p, dw::Engine& engine, const std::string& path) {
    p.renderer.Draw(engine, kWidth, kHeight);
    p.ui.Draw(engine);
    glFinish();
    const auto& s = p.renderer.stats();
    std::printf("%s: %s (%d draw calls, %d instances, %d sprites, %d marks, %d lights, prep %.2f ms)\n",
                WritePng(path) ? "wrote" : "could not write", path.c_str(), s.drawCalls, s.meshes, s.particles,
                s.decals, s.lights, s.prepareMs);
    SDL_GL_SwapWindow(p.window);
}

// An explosion a tenth of a second old, well inside the picture.
bool ExplosionJustStarted(dw::Engine& engine) {
    const auto* fx = engine.system<dw::EffectsWorld>();
    const dw::Camera* camera = dw::Camera::Main(engine);
    if (!fx || !camera) return false;
    for (const dw::ParticleEffect* e : fx->Playing()) {
        if (e->kind != "explosion" || e->elapsed() < 0.08f || e->elapsed() > 0.12f) continue;
        const glm::vec4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * glm::vec4(e->object().position(), 1);
        if (clip.w > 0 && std::abs(clip.x / clip.w) < 0.7f && std::abs(clip.y / clip.w) < 0.7f) return true;
    }
    return false;
}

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
        bool wave1 = false, blast = false, flame = false;
        int frenzyFrames = 0, flameFrames = 0;
        for (uint64_t frame = 0; runner.Step(); ++frame) {
            p.renderer.Follow(engine);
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
            p.renderer.Follow(engine);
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
                    p.renderer.Follow(engine);
                }
                Shoot(p, engine, stem + "7-lowhealth.png");
            }
            // Blows that land while the last one still stuns are lost: keep striking.
            for (int i = 0; i < 60 * 6 && player->IsAlive(); ++i) {
                player->TakeDamage(100000);
                engine.StepFrame(kDelta);
                p.renderer.Follow(engine);
            }
        }
        for (int i = 0; i < 60 * 4; ++i) {
            engine.StepFrame(kDelta);
            p.renderer.Follow(engine);
        }
        Shoot(p, engine, stem + "5-gameover.png");
    }
}

// A crowd round the character, drawn frame after frame at Low: the frame rate of software GL.
int Crowd(Picture& p, const std::string& dir, int zombies, int quality) {
    RunOptions o;
    o.map = MapNames::MAPNAMES[0];
    o.seed = 3;
    o.invulnerable = true;
    o.timeLimit = 1e9;
    o.prefsPath = dir + "/prefs.json";
    MatchRunner runner(o);
    std::string error;
    if (!runner.Start(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    dw::Engine& engine = runner.engine();
    Prepare(engine, quality);
    // Stop the waves and place the crowd in view: rings round the character.
    if (EnemySpawner::Instance) EnemySpawner::Instance->object().SetActive(false);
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
    int drawCalls = 0, instances = 0;
    double simulation = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < 10) {
        const auto before = Clock::now();
        runner.Step();
        simulation += std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        p.renderer.Draw(engine, kWidth, kHeight);
        p.ui.Draw(engine);
        SDL_GL_SwapWindow(p.window);
        glFinish();
        ++frames;
        prep += p.renderer.stats().prepareMs;
        drawCalls = p.renderer.stats().drawCalls;
        instances = p.renderer.stats().meshes;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("crowd %d zombies, quality %d: %.1f fps over %d frames; %d draw calls, %d instances, "
                "frame preparation %.2f ms, game step %.2f ms\n",
                zombies, quality, frames / seconds, frames, drawCalls, instances, prep / std::max(1, frames),
                simulation / std::max(1, frames));
    Shoot(p, engine, dir + "/crowd-" + std::to_string(zombies) + "-q" + std::to_string(quality) + ".png");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: deadwave_shots DIR [--crowd N [--quality Q]]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    int crowd = 0, quality = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--crowd") crowd = std::atoi(argv[i + 1]);
        else if (flag == "--quality") quality = std::atoi(argv[i + 1]);
    }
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
        Picture p{window, {}, {}};
        std::string error;
        if (!p.renderer.Init(error) || !p.ui.Init(window, kFont, error)) {
            std::fprintf(stderr, "deadwave_shots: %s\n", error.c_str());
            status = 1;
        } else if (crowd > 0) {
            status = Crowd(p, dir, crowd, quality);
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
