#pragma once
// Timed routines on C++20 coroutines. A routine is written as a coroutine returning `Routine`;
// it does nothing until a component starts it, which runs its first step at once, inside the start
// call. It then resumes between frames: after `co_await NextFrame{}` on the next frame (also at time
// scale 0), after `co_await wait` with a `WaitSeconds` once that much game time has passed.
#include <type_traits>
#include "platform/core/Coroutine.h"
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/SmallPool.h"

namespace dw {

class Component;
class Engine;

enum class WaitKind : uint8_t { None, Frame, Seconds };

class Routine {
public:
    struct promise_type {
        promise_type() = default;
        // A member coroutine of a component is bound to that component: it ends when the
        // component's object is destroyed, whoever runs it.
        template <class Self, class... Args>
            requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
        promise_type(Self& self, Args&...) : bound(static_cast<Component*>(&self)) {}

        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        DW_POOLED_ALLOCATION
        void unhandled_exception();

        WaitKind waitKind = WaitKind::None;
        double waitSeconds = 0;
        Handle<Component> bound;
    };

    Routine() = default;
    explicit Routine(co::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    co::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    co::coroutine_handle<promise_type> handle_;
};

// Wait one frame. Frame waits go on at time scale 0.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().waitKind = WaitKind::Frame;
    }
    void await_resume() const noexcept {}
};

// Wait a number of seconds of game time (standing still at time scale 0). Made once and reused:
// the length is fixed when the wait is made.
class WaitSeconds {
public:
    WaitSeconds() = default;
    explicit WaitSeconds(float seconds) : seconds_(seconds) {}
    float Seconds() const { return seconds_; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().waitKind = WaitKind::Seconds;
        h.promise().waitSeconds = seconds_;
    }
    void await_resume() const noexcept {}

private:
    float seconds_ = 0;
};

// The running routines of one engine, stepped once per frame.
class RoutineRunner {
public:
    struct Entry {
        DW_POOLED_ALLOCATION
        co::coroutine_handle<Routine::promise_type> handle;
        Component* owner = nullptr;
        Entry* nextOfObject = nullptr;  // the routines of the owner's object, in start order
        const std::string* name = nullptr;  // shared; routine names are few
        double resumeAt = 0;
        uint64_t waitFrame = 0;
        uint32_t index = 0;  // in the runner's lists
        WaitKind kind = WaitKind::None;
        bool running = false;
        bool stopRequested = false;
        bool finished = false;
    };

    explicit RoutineRunner(Engine& engine) : engine_(engine) {}
    ~RoutineRunner();

    // Runs the first step at once. Returns false if the routine ended within it.
    bool Start(Component& owner, std::string name, Routine routine);
    void Stop(Component& owner, const std::string& name);
    void StopAll(Component& owner);
    bool IsRunning(const Component& owner, const std::string& name) const;
    // Resumes every routine that is due this frame.
    void Step();
    size_t Count() const;

private:
    void Advance(Entry& e);
    void Finish(Entry& e);
    void Unlink(Entry& e);
    static std::vector<Entry*> RoutinesOf(const Component& owner);
    void Compact();
    static bool Due(const Entry& e, uint64_t frame, double now);
    static void Prefetch(const Entry& e, int stage);

    // What Step reads of every entry to pick the ones that may be due, side by side with the
    // entries: the frame of the last step (the largest value once finished) and the time the
    // wait ends (minus infinity for a frame wait).
    struct Wake {
        uint64_t waitFrame;
        double resumeAt;
    };
    void NoteWait(const Entry& e);

    Engine& engine_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Wake> wakes_;
    std::vector<Entry*> due_;  // Step's scratch list, kept for its capacity
    size_t finishedCount_ = 0;
};

}  // namespace dw
