#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dw {

enum class AnimParamKind { Float, Int, Bool, Trigger };

// FNV-1a of a parameter name.
constexpr uint32_t AnimNameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h;
}

// A name's first eight bytes as one number: most names are no longer, and two of them of one
// length are then equal exactly when these are.
constexpr uint64_t AnimNamePrefix(std::string_view name) {
    uint64_t p = 0;
    for (size_t i = 0; i < name.size() && i < 8; ++i)
        p |= uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return p;
}

// A parameter's name with its hash, worked out where the name is written (at compile time for a
// literal): animators are told their parameters by name several times per zombie per step. A
// name kept where it is used (a static) also remembers where it was last found, so that the
// next look-up in the same controller is a comparison.
class AnimParamName {
public:
    constexpr AnimParamName(std::string_view name)
        : name_(name), prefix_(AnimNamePrefix(name)), hash_(AnimNameHash(name)) {}
    constexpr AnimParamName(const char* name) : AnimParamName(std::string_view(name)) {}
    AnimParamName(const std::string& name) : AnimParamName(std::string_view(name)) {}

    constexpr std::string_view name() const { return name_; }
    constexpr uint32_t hash() const { return hash_; }
    constexpr uint64_t prefix() const { return prefix_; }

private:
    friend class AnimatorController;
    std::string_view name_;
    uint64_t prefix_;
    uint32_t hash_;
    mutable int foundAt_ = -1;
    mutable AnimParamKind foundKind_ = AnimParamKind::Float;
    mutable uint64_t foundIn_ = 0;  // the serial of the controller it was found in; 0 none
};

// "float", "int", "bool" or "trigger", as the controller files write them.
const char* KindName(AnimParamKind kind);

struct AnimParam {
    std::string name;
    AnimParamKind kind = AnimParamKind::Float;
    float floatDefault = 0;
    int intDefault = 0;
    bool boolDefault = false;
};

// A call of a component operation at a time of a state's clip.
struct AnimEvent {
    std::string op;
    float time = 0;  // seconds from the start of the clip
};

struct AnimState {
    std::string name;
    float length = 1;  // seconds of the clip at speed 1; greater than 0
    bool loop = true;
    float speed = 1;                // playback rate, 0 or more
    std::vector<AnimEvent> events;  // sorted by time
};

enum class AnimConditionOp { Greater, Less, Equals, NotEquals, True, False, Set };

struct AnimCondition {
    int param = 0;  // index in AnimatorController::parameters()
    AnimConditionOp op = AnimConditionOp::Set;
    float value = 0;   // the threshold of Greater/Less on floats
    int intValue = 0;  // the operand of the int comparisons
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    std::vector<AnimCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 0;   // normalized time of `from` (1 = the end of its first play)
    float duration = 0;   // seconds during which both clips play
    bool toSelf = false;  // a from-any transition may restart the state it is in
};

// An animation controller asset: parameters with their defaults, states with clip lengths and
// events, a default state and the transitions between states. Loaded from
// content/controllers/*.json (format in content/controllers/README.md) and shared read-only by
// every animator that plays it.
class AnimatorController {
public:
    // Parses a controller; `source` names it in errors ("controllers/zombie.json"). On a fault
    // returns nullptr and sets `error` to a message naming the source and the place.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view text,
                                                           const std::string& source,
                                                           std::string& error);
    // Reads a path under the content folder.
    static std::shared_ptr<const AnimatorController> LoadFile(const std::string& path,
                                                              std::string& error);

    const std::string& source() const { return source_; }
    const std::vector<AnimParam>& parameters() const { return params_; }
    const std::vector<AnimState>& states() const { return states_; }
    const std::vector<AnimTransition>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }
    // Index by name, or -1.
    int FindParameter(const AnimParamName& name) const;
    // The index `name` remembers from its last look-up here, if that found a parameter of `kind`;
    // else -1.
    int Remembered(const AnimParamName& name, AnimParamKind kind) const {
        return name.foundIn_ == serial_ && name.foundKind_ == kind ? name.foundAt_ : -1;
    }
    // Whether a transition that can leave state `state` (from it or from any state) reads
    // parameter `i` in a condition. A zombie running reads neither its "Speed" nor most others.
    bool IsTestedFrom(size_t state, size_t i) const {
        return (testedFrom_[state * testedWords_ + (i >> 6)] >> (i & 63)) & 1;
    }
    // Whether a transition that can leave state `i` (from it or from any state) waits for an
    // exit time, so that its conditions change with the clip's time alone.
    bool HasTimedExit(size_t i) const { return timedExit_[i]; }
    int FindState(std::string_view name) const;

    // True the first time `message` is passed for this controller: animators warn once per asset.
    bool FirstWarning(const std::string& message) const { return warned_.insert(message).second; }

private:
    void IndexParameters();

    std::string source_;
    uint64_t serial_ = 0;  // unique to this controller for the run, from 1
    std::vector<AnimParam> params_;
    // Open addressing on the names' hashes: a power-of-two table of parameters, index -1 empty.
    struct ParamSlot {
        int index = -1;
        size_t size = 0;      // of the name
        uint64_t prefix = 0;  // of the name
    };
    std::vector<ParamSlot> paramTable_;
    // Per state, a bit per parameter: testedWords_ 64-bit words each.
    std::vector<uint64_t> testedFrom_;
    size_t testedWords_ = 0;
    std::vector<bool> timedExit_;  // per state
    std::vector<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    int defaultState_ = 0;
    mutable std::set<std::string> warned_;
};

}  // namespace dw
