#include "platform/Handle.h"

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
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[slot_].ptr = this;
    generation_ = slots[slot_].generation;
}

Identity::~Identity() {
    auto& s = detail::Slots()[slot_];
    s.ptr = nullptr;
    // Generation 0 is the empty handle; skip it when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    detail::FreeSlots().push_back(slot_);
}

}  // namespace dw
