#pragma once
// The two parts of a scene object that every zombie of a horde carries several of, kept small:
// the list of its components (a pointer and two 32-bit counts: the block of entries from the
// small-block pool, or a list's one entry in place of the pointer) and its name (shared with its
// clones through one counted pointer).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/core/SmallPool.h"

namespace dw {

class Component;

// An object's components in order, as a vector holds them: erase keeps the order, and clear
// destroys them first to last, each still in the list while its destructor runs. A list of one
// (a zombie's effects) keeps it in place of the pointer to a block.
class ComponentList {
public:
    using value_type = std::unique_ptr<Component>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    ComponentList() : heap_(nullptr) {}
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList() {
        clear();
        if (cap_ > 1) pool::Free(heap_, cap_ * sizeof(value_type), alignof(value_type));
    }

    iterator begin() { return items(); }
    iterator end() { return items() + size_; }
    const_iterator begin() const { return items(); }
    const_iterator end() const { return items() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    value_type& operator[](size_t i) { return items()[i]; }
    const value_type& operator[](size_t i) const { return items()[i]; }

    void reserve(size_t n) {
        if (n <= cap_) return;
        if (n == 1) {  // room for one, in place: nothing is in it yet
            cap_ = 1;
            return;
        }
        auto* fresh = static_cast<value_type*>(pool::Allocate(n * sizeof(value_type), alignof(value_type)));
        value_type* old = items();
        for (uint32_t i = 0; i < size_; ++i) {
            new (&fresh[i]) value_type(std::move(old[i]));
            old[i].~value_type();
        }
        if (cap_ > 1) pool::Free(heap_, cap_ * sizeof(value_type), alignof(value_type));
        heap_ = fresh;
        cap_ = static_cast<uint32_t>(n);
    }
    void push_back(value_type c) {
        if (size_ == cap_) reserve(cap_ ? 2 * size_t(cap_) : 1);
        new (&items()[size_]) value_type(std::move(c));
        ++size_;
    }
    iterator erase(iterator at) {
        for (iterator i = at; i + 1 != end(); ++i) *i = std::move(*(i + 1));
        --size_;
        items()[size_].~value_type();
        return at;
    }
    void clear() {
        value_type* items = this->items();
        for (uint32_t i = 0; i < size_; ++i) items[i].~value_type();
        size_ = 0;
    }

private:
    value_type* items() { return cap_ > 1 ? heap_ : &one_; }
    const value_type* items() const { return cap_ > 1 ? heap_ : &one_; }

    // The block of `cap_` entries when there is room for more than one; else the one entry
    // itself, there while `size_` is 1.
    union {
        value_type* heap_;
        value_type one_;
    };
    uint32_t size_ = 0, cap_ = 0;
};

// A name that an object and its clones share; one pointer in each object.
class SharedName {
public:
    explicit SharedName(std::string text) : rep_(new Rep{std::move(text)}) {}
    SharedName(const SharedName& o) : rep_(o.rep_) { rep_->refs.fetch_add(1, std::memory_order_relaxed); }
    SharedName& operator=(const SharedName& o) {
        SharedName copy(o);
        std::swap(rep_, copy.rep_);
        return *this;
    }
    ~SharedName() {
        if (rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep_;
    }
    const std::string& operator*() const { return rep_->text; }

private:
    struct Rep {
        std::string text;
        std::atomic<uint32_t> refs{1};
    };
    Rep* rep_;
};

}  // namespace dw
