#include "app/render/GroundMarks.h"

#include <algorithm>
#include <cmath>

float GroundMarks::SettleTime(DecalKind kind) {
    switch (kind) {
        case DecalKind::Pool: return 1.0f;
        case DecalKind::Casing:
        case DecalKind::Shell: return 0.4f;
        default: return 0;
    }
}

void GroundMarks::Add(const Decal& d) {
    fresh_.push_back(d);
    ++made_;
}

void GroundMarks::Clear() {
    fresh_.clear();
    pending_.clear();
    made_ = 0;
    ++generation_;
}

void GroundMarks::Advance(float now, std::vector<Visible>& live) {
    size_t kept = 0;
    for (const Decal& d : fresh_) {
        const float age = now - d.born;
        if (age >= SettleTime(d.kind)) {
            pending_.push_back(d);
            continue;
        }
        fresh_[kept++] = d;
    }
    fresh_.resize(kept);
    for (const Decal& d : fresh_) {
        if (d.kind != DecalKind::Pool) continue;
        const float age = std::max(0.0f, now - d.born);
        live.push_back({&d, d.size * (0.3f + 0.7f * std::min(1.0f, std::sqrt(age)))});
    }
    if (pending_.size() > kPendingLimit) pending_.erase(pending_.begin(), pending_.end() - kPendingLimit);
}

void GroundMarks::TakeStamps(std::vector<Decal>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}
