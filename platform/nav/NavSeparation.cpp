#include "platform/nav/NavSeparation.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    const size_t m = cellStart_[cells];
    sorted_.resize(m);
    for (auto* v : {&grid_.x, &grid_.z, &grid_.r, &grid_.half}) v->resize(m + Grid::kSpare);
    grid_.group.resize(m + Grid::kSpare);
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < n; ++i)
        if (cellOf_[i] != UINT32_MAX) sorted_[fill_[cellOf_[i]]++] = static_cast<uint32_t>(i);
    // Gathered in the grid's order rather than scattered from the agents' order: the reads of a
    // large crowd then wait on memory side by side, and the writes go in order.
    const uint32_t* __restrict from = sorted_.data();
    float* __restrict gx = grid_.x.data();
    float* __restrict gz = grid_.z.data();
    float* __restrict gr = grid_.r.data();
    float* __restrict gh = grid_.half.data();
    uint32_t* __restrict gg = grid_.group.data();
    for (size_t k = 0; k < m; ++k) {
        const uint32_t i = from[k];
        gx[k] = x_[i], gz[k] = z_[i], gr[k] = r_[i];
        gh[k] = 0.5f / r_[i];
        gg[k] = group_[i];
    }
}

namespace {

// One pair's push on agent k from agent j (the opposite one goes to j).
struct PairPush {
    float x, z;
};
inline PairPush Push(const AgentSeparation::Grid& g, const uint32_t* sorted, uint32_t k, uint32_t j) {
    const float dx = g.x[k] - g.x[j], dz = g.z[k] - g.z[j], reach = g.r[k] + g.r[j];
    const float d2 = dx * dx + dz * dz;
    const float scale = g.group[j] == g.group[k] ? 0.5f * AgentSeparation::kStiffness : 0.0f;
    if (d2 < 1e-12f) [[unlikely]] {
        // One direction for the pair, from its places in the list.
        const uint32_t p = sorted[k], q = sorted[j];
        const uint32_t way = (std::min(p, q) * 2654435761u + std::max(p, q)) >> 29;
        const float f = (p < q ? 2.0f : -2.0f) * scale * reach;
        return {f * kPartX[way], f * kPartZ[way]};
    }
    // The push falls smoothly from about the overlap (times kStiffness) at the touching distance
    // to nothing at the centre, and it is 0 apart. The scale 1 / (4 ra rb) is (ra + rb)^-2 for
    // equal radii, with no division. No branch on the overlap: in a crowd about half the pairs
    // overlap, a coin toss for a branch.
    const float over = reach * reach - d2;
    const float f = scale * (static_cast<float>(over > 0) * over) * g.half[k] * g.half[j];
    return {f * dx, f * dz};
}

// The pushes between agent k and agents m0 to m1 - 1, added to both ends. Agent k's own sum is
// kept in four parts, one per lane (j - m0) % 4, added up as (0 + 1) + (2 + 3) at the end: the
// order of the additions is then the same whether the lanes run together or one at a time, and
// so is every bit of the result, in every build.
void MeetRun(AgentSeparation::Grid& g, const uint32_t* sorted, uint32_t k, uint32_t m0, uint32_t m1) {
    float* __restrict pushX = g.pushX.data();
    float* __restrict pushZ = g.pushZ.data();
    float sx[4] = {0, 0, 0, 0}, sz[4] = {0, 0, 0, 0};
    uint32_t j = m0;
#if defined(__SSE2__)
    if (m1 > m0) {
        // A run's last four may be fewer: the lanes past its end are masked out, so they add
        // nothing to either end (a masked lane adds +0, which leaves every sum as it was), and
        // the loads stay inside the arrays through their spare entries (Grid::kSpare).
        alignas(16) static constexpr int32_t kLive[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
        const float* __restrict gx = g.x.data();
        const float* __restrict gz = g.z.data();
        const float* __restrict gr = g.r.data();
        const float* __restrict gh = g.half.data();
        const uint32_t* __restrict gg = g.group.data();
        const __m128 ax = _mm_set1_ps(gx[k]), az = _mm_set1_ps(gz[k]), ar = _mm_set1_ps(gr[k]);
        const __m128 ah = _mm_set1_ps(gh[k]);
        const __m128i ag = _mm_set1_epi32(static_cast<int>(gg[k]));
        const __m128 stiff = _mm_set1_ps(0.5f * AgentSeparation::kStiffness), tiny = _mm_set1_ps(1e-12f);
        const __m128 zero = _mm_setzero_ps();
        __m128 vx = zero, vz = zero;
        for (; j < m1; j += 4) {
            const uint32_t lanes = std::min(m1 - j, 4u);
            const __m128 live =
                _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&kLive[4 - lanes])));
            const __m128 dx = _mm_sub_ps(ax, _mm_loadu_ps(&gx[j]));
            const __m128 dz = _mm_sub_ps(az, _mm_loadu_ps(&gz[j]));
            const __m128 reach = _mm_add_ps(ar, _mm_loadu_ps(&gr[j]));
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
            if (_mm_movemask_ps(_mm_and_ps(live, _mm_cmplt_ps(d2, tiny)))) [[unlikely]] {
                // A pair on one point: these lanes one at a time, the same sums.
                float lx[4], lz[4];
                _mm_storeu_ps(lx, vx), _mm_storeu_ps(lz, vz);
                for (uint32_t l = 0; l < lanes; ++l) {
                    const PairPush p = Push(g, sorted, k, j + l);
                    lx[l] += p.x, lz[l] += p.z;
                    pushX[j + l] -= p.x, pushZ[j + l] -= p.z;
                }
                vx = _mm_loadu_ps(lx), vz = _mm_loadu_ps(lz);
                continue;
            }
            const __m128 same = _mm_castsi128_ps(
                _mm_cmpeq_epi32(ag, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&gg[j]))));
            const __m128 scale = _mm_and_ps(same, stiff);
            const __m128 over = _mm_sub_ps(_mm_mul_ps(reach, reach), d2);
            const __m128 deep = _mm_and_ps(_mm_cmpgt_ps(over, zero), over);
            const __m128 f = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(scale, deep), ah), _mm_loadu_ps(&gh[j]));
            const __m128 fx = _mm_and_ps(live, _mm_mul_ps(f, dx)), fz = _mm_and_ps(live, _mm_mul_ps(f, dz));
            vx = _mm_add_ps(vx, fx), vz = _mm_add_ps(vz, fz);
            _mm_storeu_ps(&pushX[j], _mm_sub_ps(_mm_loadu_ps(&pushX[j]), fx));
            _mm_storeu_ps(&pushZ[j], _mm_sub_ps(_mm_loadu_ps(&pushZ[j]), fz));
        }
        _mm_storeu_ps(sx, vx), _mm_storeu_ps(sz, vz);
    }
#endif
    for (; j < m1; ++j) {
        const PairPush p = Push(g, sorted, k, j);
        const uint32_t l = (j - m0) & 3;
        sx[l] += p.x, sz[l] += p.z;
        pushX[j] -= p.x, pushZ[j] -= p.z;
    }
    pushX[k] += (sx[0] + sx[1]) + (sx[2] + sx[3]);
    pushZ[k] += (sz[0] + sz[1]) + (sz[2] + sz[3]);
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
    const size_t m = sorted_.size();
    grid_.pushX.assign(m + Grid::kSpare, 0.0f);
    grid_.pushZ.assign(m + Grid::kSpare, 0.0f);
    auto meetRun = [this](uint32_t k, uint32_t m0, uint32_t m1, int& budget) {
        if (m1 - m0 > static_cast<uint32_t>(budget)) m1 = m0 + static_cast<uint32_t>(budget);
        budget -= static_cast<int>(m1 - m0);
        MeetRun(grid_, sorted_.data(), k, m0, m1);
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
        float sx = grid_.pushX[k], sz = grid_.pushZ[k];
        const float len2 = sx * sx + sz * sz;
        const float cap = kMaxPushOfRadius * grid_.r[k];
        if (len2 > cap * cap) {
            const float s = cap / std::sqrt(len2);
            sx *= s, sz *= s;
        }
        px_[sorted_[k]] = sx;
        pz_[sorted_[k]] = sz;
    }
}

}  // namespace dw
