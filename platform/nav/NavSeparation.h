#pragma once
// Keeping navigation agents apart: each step, every agent is pushed out of the agents whose
// circles (on the ground plane, of the agent's radius) overlap its own. Neighbours are found
// through a grid of cells rebuilt each step by a counting sort, so a step costs a few passes over
// the agents and a look at the agents in the 3 x 3 cells around each one, never a scan of all
// pairs. The pushes are computed from the positions before any of them is applied, so the result
// does not depend on which agent comes first; the caller then moves each agent by its push along
// the navmesh.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dw {

class AgentSeparation {
public:
    // Of one overlap, the part an agent is pushed by in a step: half would part two agents at
    // once; a little less keeps a packed crowd from ringing.
    static constexpr float kStiffness = 0.4f;
    // A push is at most this part of the agent's radius in a step, however many push it.
    static constexpr float kMaxPushOfRadius = 0.5f;
    // Neighbours an agent looks at at most (each pair is looked at from one end): in a pile far
    // denser than bodies can stand (a spawn point at one instant) the step stays linear, and the
    // pile spreads over a few steps.
    static constexpr int kMaxNeighbours = 16;

    // Agents of one step, in order. `group` keeps agents of different meshes (scenes) apart.
    void Clear() { x_.clear(), z_.clear(), r_.clear(), group_.clear(); }
    void Add(float x, float z, float radius, uint32_t group) {
        x_.push_back(x);
        z_.push_back(z);
        r_.push_back(radius);
        group_.push_back(group);
    }
    size_t size() const { return x_.size(); }

    // Fills pushX and pushZ (one per agent added, in order). Agents with a radius that is not
    // positive, or a position that is not finite, neither push nor are pushed.
    void Solve();
    float pushX(size_t i) const { return px_[i]; }
    float pushZ(size_t i) const { return pz_[i]; }

    // The agents as the grid holds them, in its order: read in runs while neighbours are found,
    // four at a time where the processor allows (with the same result bit for bit as one at a
    // time: see MeetRun).
    struct Grid {
        // Entries past the agents' (m of them) that a read of four at the end of a run may touch.
        static constexpr size_t kSpare = 3;
        std::vector<float> x, z, r;
        std::vector<float> half;  // 1 / (2 r)
        std::vector<uint32_t> group;
        std::vector<float> pushX, pushZ;
    };

private:
    void BuildGrid(float cell);

    std::vector<float> x_, z_, r_;
    std::vector<uint32_t> group_;
    std::vector<float> px_, pz_;
    // The grid: agents sorted by cell, and where each cell's run begins (cellStart_[c] to
    // cellStart_[c + 1]).
    std::vector<uint32_t> cellOf_, sorted_, cellStart_, fill_;
    Grid grid_;
    float minX_ = 0, minZ_ = 0, inv_ = 1;
    int w_ = 0, h_ = 0;
};

}  // namespace dw
