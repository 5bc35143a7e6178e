#include "platform/nav/NavSeparation.h"

#include <algorithm>
#include <cmath>

namespace dw {

namespace {

// Two agents at the very same point part along one of these, chosen from their places in the
// list; the table (rather than sine and cosine) gives the same bits in every build.
constexpr float kPartX[8] = {1, 0.70710678f, 0, -0.70710678f, -1, -0.70710678f, 0, 0.70710678f};
constexpr float kPartZ[8] = {0, 0.70710678f, 1, 0.70710678f, 0, -0.70710678f, -1, -0.70710678f};

bool Usable(float x, float z, float r) {
    return r > 0 && std::isfinite(x) && std::isfinite(z) && std::isfinite(r);
}

}  // namespace

void AgentSeparation::BuildGrid(float cell) {
    const size_t n = x_.size();
    float maxX = -INFINITY, maxZ = -INFINITY;
    minX_ = INFINITY, minZ_ = INFINITY;
    for (size_t i = 0; i < n; ++i) {
        if (!Usable(x_[i], z_[i], r_[i])) continue;
        minX_ = std::min(minX_, x_[i]), maxX = std::max(maxX, x_[i]);
        minZ_ = std::min(minZ_, z_[i]), maxZ = std::max(maxZ, z_[i]);
    }
    // Agents spread far apart would ask for more cells than there are agents: coarser cells
    // still hold every neighbour within the 3 x 3 around an agent.
    const double limit = 4.0 * static_cast<double>(n) + 64;
    for (;;) {
        const double w = std::floor((static_cast<double>(maxX) - minX_) / cell) + 1;
        const double h = std::floor((static_cast<double>(maxZ) - minZ_) / cell) + 1;
        if (w * h <= limit) {
            w_ = static_cast<int>(w), h_ = static_cast<int>(h);
            break;
        }
        cell *= 2;
    }
    inv_ = 1 / cell;

    const auto cells = static_cast<size_t>(w_) * static_cast<size_t>(h_);
    cellStart_.assign(cells + 1, 0);
    cellOf_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!Usable(x_[i], z_[i], r_[i])) {
            cellOf_[i] = UINT32_MAX;
            continue;
        }
        const int cx = std::min(w_ - 1, static_cast<int>((x_[i] - minX_) * inv_));
        const int cz = std::min(h_ - 1, static_cast<int>((z_[i] - minZ_) * inv_));
        cellOf_[i] = static_cast<uint32_t>(cz * w_ + cx);
        ++cellStart_[cellOf_[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    sorted_.resize(cellStart_[cells]);
    near_.resize(cellStart_[cells]);
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (cellOf_[i] == UINT32_MAX) continue;
        const uint32_t k = fill_[cellOf_[i]]++;
        sorted_[k] = static_cast<uint32_t>(i);
        near_[k] = {x_[i], z_[i], r_[i], 0.5f / r_[i], group_[i]};
    }
}

namespace {

// The pushes between agent k and agents m0 to m1 - 1, added to both ends.
void MeetRun(const AgentSeparation::Near* __restrict near, const uint32_t* __restrict sorted,
             float* __restrict push, uint32_t k, uint32_t m0, uint32_t m1) {
    const AgentSeparation::Near a = near[k];
    float sx = 0, sz = 0;
    for (uint32_t j = m0; j < m1; ++j) {
        const AgentSeparation::Near& b = near[j];
        const float dx = a.x - b.x, dz = a.z - b.z, reach = a.r + b.r;
        const float d2 = dx * dx + dz * dz;
        const float scale = b.group == a.group ? 0.5f * AgentSeparation::kStiffness : 0.0f;
        float fx, fz;
        if (d2 < 1e-12f) [[unlikely]] {
            // One direction for the pair, from its places in the list.
            const uint32_t p = sorted[k], q = sorted[j];
            const uint32_t way = (std::min(p, q) * 2654435761u + std::max(p, q)) >> 29;
            const float f = (p < q ? 2.0f : -2.0f) * scale * reach;
            fx = f * kPartX[way];
            fz = f * kPartZ[way];
        } else {
            // Without branches: in a crowd about half the pairs overlap, a coin toss for a
            // branch. The push falls smoothly from about the overlap (times kStiffness) at the
            // touching distance to nothing at the centre, and it is 0 apart. The scale
            // 1 / (4 ra rb) is (ra + rb)^-2 for equal radii, with no division.
            const float over = reach * reach - d2;
            const float f = scale * (static_cast<float>(over > 0) * over) * a.half * b.half;
            fx = f * dx, fz = f * dz;
        }
        sx += fx, sz += fz;
        push[2 * j] -= fx, push[2 * j + 1] -= fz;
    }
    push[2 * k] += sx, push[2 * k + 1] += sz;
}

}  // namespace

void AgentSeparation::Solve() {
    const size_t n = x_.size();
    px_.assign(n, 0.0f);
    pz_.assign(n, 0.0f);
    float rmax = 0;
    for (size_t i = 0; i < n; ++i)
        if (Usable(x_[i], z_[i], r_[i])) rmax = std::max(rmax, r_[i]);
    if (n < 2 || !(rmax > 0)) return;
    BuildGrid(2 * rmax);

    // Each pair is met once, from the agent that comes first in the grid's order: the rest of
    // its own cell, then the cell after it in its row and the three cells of the next row. The
    // push goes to both ends, so pushes are in the grid's order until the end.
    const size_t m = near_.size();
    sortedPush_.assign(2 * m, 0.0f);
    float* push = sortedPush_.data();
    auto meetRun = [near = near_.data(), sorted = sorted_.data(), push](uint32_t k, uint32_t m0,
                                                                        uint32_t m1, int& budget) {
        if (m1 - m0 > static_cast<uint32_t>(budget)) m1 = m0 + static_cast<uint32_t>(budget);
        budget -= static_cast<int>(m1 - m0);
        MeetRun(near, sorted, push, k, m0, m1);
    };
    for (int cz = 0; cz < h_; ++cz)
        for (int cx = 0; cx < w_; ++cx) {
            const uint32_t own = static_cast<uint32_t>(cz * w_ + cx);
            const uint32_t b1 = cellStart_[own + 1];
            for (uint32_t k = cellStart_[own]; k < b1; ++k) {
                int budget = kMaxNeighbours;
                meetRun(k, k + 1, b1, budget);
                if (cx + 1 < w_) meetRun(k, cellStart_[own + 1], cellStart_[own + 2], budget);
                if (cz + 1 < h_) {
                    const int x0 = std::max(cx - 1, 0), x1 = std::min(cx + 1, w_ - 1);
                    const uint32_t row = static_cast<uint32_t>((cz + 1) * w_);
                    // The three cells lie side by side in the grid's order: one run.
                    meetRun(k, cellStart_[row + static_cast<uint32_t>(x0)],
                            cellStart_[row + static_cast<uint32_t>(x1) + 1], budget);
                }
            }
        }
    for (size_t k = 0; k < m; ++k) {
        float sx = push[2 * k], sz = push[2 * k + 1];
        const float len2 = sx * sx + sz * sz;
        const float cap = kMaxPushOfRadius * near_[k].r;
        if (len2 > cap * cap) {
            const float s = cap / std::sqrt(len2);
            sx *= s, sz *= s;
        }
        px_[sorted_[k]] = sx;
        pz_[sorted_[k]] = sz;
    }
}

}  // namespace dw
