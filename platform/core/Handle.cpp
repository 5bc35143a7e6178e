#include "platform/core/Handle.h"

namespace dw {
namespace detail {
namespace {
// Never freed, as the slot table.
std::vector<uint32_t>& FreeSlots() {
    static auto* free = new std::vector<uint32_t>;
    return *free;
}
}  // namespace
}  // namespace detail

Identity::Identity() {
    auto& slots = detail::Slots();
    auto& free = detail::FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
        generation_ = static_cast<uint32_t>(slots[slot_] >> 1);
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.push_back(0);
        detail::gSlotData = slots.data();
        generation_ = 1;
    }
    slots[slot_] = reinterpret_cast<uintptr_t>(this);
}

Identity::~Identity() {
    // Generation 0 is the empty handle; skip it when the counter wraps.
    uint32_t next = generation_ + 1;
    if (next == 0) next = 1;
    detail::Slots()[slot_] = (static_cast<detail::Slot>(next) << 1) | 1;
    detail::FreeSlots().push_back(slot_);
}

}  // namespace dw
