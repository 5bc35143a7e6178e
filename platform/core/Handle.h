#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

namespace dw {

class Identity;
static_assert(sizeof(void*) <= sizeof(uint64_t));

namespace detail {
// One word per slot: the address of the identity that holds it, or, while it is free, the
// generation its next holder gets, shifted left once with bit 0 set (an address is even). The
// holder keeps its own generation, so that a handle compares against the object it finds.
using Slot = uint64_t;
inline bool SlotFree(Slot s) { return s & 1; }
// One process-wide table, so that handles held in statics read as empty once their object is
// gone, whichever engine owned it.
// The table is never freed: objects held by statics (cached templates) may be destroyed after
// every other static is gone, and their identities still hand their slots back.
inline std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>;
    return *slots;
}
// The table's first slot, kept by the identities as the table grows: a handle reads its slot
// through it with no check that the table exists (one made before any identity reads as empty).
inline constinit const Slot* gSlotData = nullptr;
}  // namespace detail

// Anything a weak handle can refer to. A copy is a new identity, never an alias.
class Identity {
public:
    Identity();
    Identity(const Identity&) : Identity() {}
    Identity& operator=(const Identity&) { return *this; }
    virtual ~Identity();

    uint32_t HandleSlot() const { return slot_; }
    uint32_t HandleGeneration() const { return generation_; }

private:
    uint32_t slot_;
    uint32_t generation_;
};

// A weak reference: an index into the slot table and the generation it was taken at. It reads as
// empty once the object it refers to has been destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) {
        if (p) {
            slot_ = p->HandleSlot();
            generation_ = p->HandleGeneration();
        }
    }
    template <class U>
    Handle(const Handle<U>& other) requires std::is_convertible_v<U*, T*> : Handle(other.get()) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        const detail::Slot s = detail::gSlotData[slot_];
        if (detail::SlotFree(s)) return nullptr;
        auto* holder = reinterpret_cast<Identity*>(static_cast<uintptr_t>(s));
        return holder->HandleGeneration() == generation_ ? static_cast<T*>(holder) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { generation_ = 0; }
    // True if the handle was ever set (even if its object is gone now).
    bool WasSet() const { return generation_ != 0; }

    // Asks for the memory that get() reads, ahead of it: the entry of the slot table, then (once
    // that has come) `lines` cache lines of the object itself. Changes nothing.
    void PrefetchSlot() const {
        if (generation_) __builtin_prefetch(&detail::gSlotData[slot_]);
    }
    void PrefetchTarget(int lines = 1) const {
        if (generation_ == 0) return;
        const detail::Slot s = detail::gSlotData[slot_];
        if (detail::SlotFree(s)) return;
        const auto* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(s));
        for (int i = 0; i < lines; ++i) __builtin_prefetch(p + 64 * i);
    }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace dw
