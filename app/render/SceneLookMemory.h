#pragma once
// Inside SceneLook: what it keeps from frame to frame, and its small lookups.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/PropModels.h"
#include "app/render/Rig.h"
#include "app/render/SceneLook.h"
#include "app/render/Debris.h"

namespace dw {
class Scene;
}

// One posed figure, by its animator's handle.
struct ActorMemory {
    Figure figure;
    Gait gait = Gait::Shambler;
    uint64_t look = ~0ull;  // what the figure was built from; a change rebuilds it
    Pose pose;
    bool posed = false;
    float phase = 0;
    float lastSeen = 0;
    float diedAt = -1;      // game time the zombie was first seen dead
    bool blownApart = false; // died in a blast: pieces, no body
};

struct SceneLook::Memory {
    const dw::Scene* scene = nullptr;
    std::unordered_map<uint64_t, ActorMemory> actors;
    bool presenting = false;            // the arena's start screen: characters face the camera
    dw::Vec3 presentMid{0}, presentRight{1, 0, 0};  // where they stand, and the view's right
    std::optional<dw::Vec3> playerPos;  // the chosen character, while it lives
    float lastPlayerHealth = -1;
    float hurtAt = -10;                 // game time the character last lost health
    std::optional<dw::Vec3> nearestFoe; // this frame's living zombie nearest the character
    std::vector<dw::Vec3> lamps;        // this frame's lamp heads
    std::vector<dw::Vec3> fires;        // this frame's camp fires
    std::vector<Burst> bursts;          // pieces still flying or lying
    struct Blast {
        dw::Vec3 at;
        float born, size;
    };
    std::vector<Blast> blasts;          // explosions of the last moments: who dies in one bursts
    struct Death {
        ActorMemory* actor;  // stays put: the map's elements do not move
        dw::Vec3 at;
        float scale;
        uint32_t seed;
    };
    std::vector<Death> deaths;          // zombies first seen dead this frame

    void Reset(const dw::Scene* s) {
        scene = s;
        actors.clear();
        bursts.clear();
        blasts.clear();
        deaths.clear();
        lastPlayerHealth = -1;
        hurtAt = -10;
    }
    void Prune(float now) {
        for (auto it = actors.begin(); it != actors.end();) {
            if (now - it->second.lastSeen > 1.0f || it->second.lastSeen > now) it = actors.erase(it);
            else ++it;
        }
        fires.clear();
        std::erase_if(bursts, [now](const Burst& b) { return now - b.born >= kBurstLife || b.born > now; });
        std::erase_if(blasts, [now](const Blast& b) { return now - b.born > 0.5f || b.born > now; });
    }
};

// The light of the arena a scene is (by its name); a neutral studio light for anything else.
Mood MoodFor(const std::string& sceneName);
// The pattern of a material by its asset name ("materials/asphalt.json").
Surface SurfaceFor(const std::string& materialName, std::optional<Prop> prop);
