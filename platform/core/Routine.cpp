#include "platform/core/Routine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Interned.h"
#include "platform/core/Log.h"

namespace dw {

void Routine::promise_type::unhandled_exception() {
    // A routine that throws is a bug in the game's code: stop at once and loudly.
    Log::Write("A routine ended with an exception");
    std::terminate();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineRunner::~RoutineRunner() {
    for (auto& e : entries_)
        if (!e->finished && e->handle) e->handle.destroy();
}

bool RoutineRunner::Start(Component& owner, std::string name, Routine routine) {
    auto h = routine.Release();
    if (!h) return false;
    if (!owner.object_ || !owner.object_->activeInHierarchy() || owner.destroyQueued_) {
        // Like a routine on an inactive object anywhere else: it never starts.
        h.destroy();
        Log::Write("Routine '" + name + "' not started: its object is inactive");
        return false;
    }
    auto entry = std::make_unique<Entry>();
    entry->handle = h;
    entry->owner = &owner;
    entry->name = Interned(name);
    Entry* e = entry.get();
    e->index = static_cast<uint32_t>(entries_.size());
    e->waitFrame = engine_.frameCount();
    entries_.push_back(std::move(entry));
    wakes_.push_back({e->waitFrame, -std::numeric_limits<double>::infinity()});
    RoutineRunner::Entry** link = &owner.object_->routines_;
    while (*link) link = &(*link)->nextOfObject;
    *link = e;
    Advance(*e);
    return !e->finished;
}

void RoutineRunner::Advance(Entry& e) {
    auto& promise = e.handle.promise();
    if (promise.bound.WasSet() && !promise.bound) {
        Finish(e);
        return;
    }
    promise.waitKind = WaitKind::None;
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.stopRequested || e.handle.done()) {
        Finish(e);
        return;
    }
    e.kind = promise.waitKind == WaitKind::None ? WaitKind::Frame : promise.waitKind;
    e.waitFrame = engine_.frameCount();
    if (e.kind == WaitKind::Seconds) e.resumeAt = engine_.timePrecise() + promise.waitSeconds;
    NoteWait(e);
}

void RoutineRunner::NoteWait(const Entry& e) {
    Wake& w = wakes_[e.index];
    if (e.finished) {
        w.waitFrame = std::numeric_limits<uint64_t>::max();
        return;
    }
    w.waitFrame = e.waitFrame;
    w.resumeAt = e.kind == WaitKind::Seconds ? e.resumeAt : -std::numeric_limits<double>::infinity();
}

void RoutineRunner::Finish(Entry& e) {
    if (e.finished) return;
    if (e.running) {
        // Stopped from inside its own step: finish once the step returns.
        e.stopRequested = true;
        Unlink(e);
        return;
    }
    e.finished = true;
    Unlink(e);
    e.handle.destroy();
    e.handle = {};
    ++finishedCount_;
    NoteWait(e);
}

// Takes the entry out of its owner's object's list.
void RoutineRunner::Unlink(Entry& e) {
    if (!e.owner) return;
    for (Entry** link = &e.owner->object_->routines_; *link; link = &(*link)->nextOfObject)
        if (*link == &e) {
            *link = e.nextOfObject;
            break;
        }
    e.nextOfObject = nullptr;
    e.owner = nullptr;
}

// The owner's routines as they are now: finishing one changes the list.
std::vector<RoutineRunner::Entry*> RoutineRunner::RoutinesOf(const Component& owner) {
    std::vector<Entry*> list;
    if (!owner.object_) return list;
    for (Entry* e = owner.object_->routines_; e; e = e->nextOfObject)
        if (e->owner == &owner) list.push_back(e);
    return list;
}

void RoutineRunner::Stop(Component& owner, const std::string& name) {
    for (Entry* e : RoutinesOf(owner))
        if (*e->name == name) Finish(*e);
}

void RoutineRunner::StopAll(Component& owner) {
    for (Entry* e : RoutinesOf(owner)) Finish(*e);
}

bool RoutineRunner::IsRunning(const Component& owner, const std::string& name) const {
    if (!owner.object_) return false;
    for (const Entry* e = owner.object_->routines_; e; e = e->nextOfObject)
        if (e->owner == &owner && *e->name == name && !e->finished && !e->stopRequested) return true;
    return false;
}

bool RoutineRunner::Due(const Entry& e, uint64_t frame, double now) {
    if (e.finished || e.running || e.waitFrame >= frame) return false;
    return e.kind != WaitKind::Seconds || !(now < e.resumeAt);
}

// Asks for what resuming the entry reads, ahead of it (the entry itself has been asked for): its
// frame first; once that has come, the component it is bound to (its slot and the component
// itself); then the owner's object.
void RoutineRunner::Prefetch(const Entry& e, int stage) {
    if (e.finished || !e.handle) return;
    switch (stage) {
        case 0:
            __builtin_prefetch(e.handle.address());
            break;
        case 1:
            e.handle.promise().bound.PrefetchSlot();
            __builtin_prefetch(e.owner);
            break;
        default:
            e.handle.promise().bound.PrefetchTarget();
            if (e.owner) __builtin_prefetch(e.owner->object_);
            break;
    }
}

// A routine started by a step waits for the next frame, and one stopped by a step is finished, so
// the routines that may be due are picked from the wakes first and then resumed in start order,
// each checked again as it comes. Routines that wait the same time wake together (a horde spawned
// at once), so most of the cost of such a frame is memory: what each resume reads is asked for a
// few routines ahead.
void RoutineRunner::Step() {
    const uint64_t frame = engine_.frameCount();
    const double now = engine_.timePrecise() + 1e-6;
    due_.clear();
    const size_t count = wakes_.size();
    for (size_t i = 0; i < count; ++i) {
        const Wake& w = wakes_[i];
        if (w.waitFrame < frame && !(now < w.resumeAt)) due_.push_back(entries_[i].get());
    }
    const size_t n = due_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n) __builtin_prefetch(due_[i + 16]);
        if (i + 12 < n) Prefetch(*due_[i + 12], 0);
        if (i + 6 < n) Prefetch(*due_[i + 6], 1);
        if (i + 3 < n) Prefetch(*due_[i + 3], 2);
        Entry& e = *due_[i];
        if (Due(e, frame, now)) Advance(e);
    }
    due_.clear();
    Compact();
}

void RoutineRunner::Compact() {
    if (finishedCount_ < 64 || finishedCount_ * 2 < entries_.size()) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->finished; });
    wakes_.clear();
    for (auto& e : entries_) {
        e->index = static_cast<uint32_t>(wakes_.size());
        wakes_.push_back({});
        NoteWait(*e);
    }
    finishedCount_ = 0;
}

size_t RoutineRunner::Count() const { return entries_.size() - finishedCount_; }

}  // namespace dw
