#pragma once
// What is left on the ground for the rest of the match: blood, pools under the bodies, scorches,
// spent casings. A mark is drawn live while it still changes (a pool spreading, a casing in the
// air), then settles: it is handed once to the renderer, which stamps it into a texture laid over
// the arena's ground. So the marks cost the same whether there are ten or ten thousand. No GPU here.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

enum class DecalKind : uint8_t { Blood, Pool, Scorch, Casing, Shell };

struct Decal {
    DecalKind kind = DecalKind::Blood;
    dw::Vec3 position{0};  // on the ground
    float size = 1;        // across, world units
    float rotation = 0;    // radians about y
    float born = 0;        // game seconds
    uint32_t seed = 0;     // the shape of its splatter
};

class GroundMarks {
public:
    // Seconds a mark of `kind` takes to settle: pools spread, casings fly first.
    static float SettleTime(DecalKind kind);
    // Settled marks wait for the renderer at most this many (the oldest go first); a renderer
    // that draws every frame takes them long before.
    static constexpr size_t kPendingLimit = 4096;

    void Add(const Decal& d);
    // Forgets every mark (a new arena, a new match): the renderer clears its layer when the
    // generation changes.
    void Clear();
    uint32_t generation() const { return generation_; }

    struct Visible {
        const Decal* decal;
        float size;  // world units, a pool as far as it has spread
    };
    // The marks not settled yet at `now` that are on show (a casing in the air is not), and
    // settles the rest into the pending stamps.
    void Advance(float now, std::vector<Visible>& live);
    // Takes the settled marks not stamped yet, oldest first.
    void TakeStamps(std::vector<Decal>& out);

    size_t settling() const { return fresh_.size(); }
    size_t pending() const { return pending_.size(); }
    size_t made() const { return made_; }  // since the last Clear

private:
    std::vector<Decal> fresh_;
    std::vector<Decal> pending_;
    uint32_t generation_ = 0;
    size_t made_ = 0;
};
