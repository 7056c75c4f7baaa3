// Handle tables shared by every kind of kit object. A handle packs the kind, a
// per-slot generation and the slot index, so a released handle, or one of
// another kind, never reaches a live object.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace kit {

enum class HandleKind : int { Image = 1, Sound = 2, Font = 3 };

constexpr int kHandleIndexBits = 14;
constexpr int kHandleGenerationBits = 13;
constexpr int kMaxHandleSlots = 1 << kHandleIndexBits;

inline int MakeHandle(HandleKind kind, int index, int generation) {
    return (static_cast<int>(kind) << (kHandleIndexBits + kHandleGenerationBits)) |
           ((generation & ((1 << kHandleGenerationBits) - 1)) << kHandleIndexBits) | index;
}
inline HandleKind KindOfHandle(int handle) {
    return static_cast<HandleKind>((handle >> (kHandleIndexBits + kHandleGenerationBits)) & 7);
}

// Slots are reused oldest-freed first, which spreads generations and keeps a
// stale handle stale for a long time.
template <typename T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind, int capacity = kMaxHandleSlots)
        : kind_(kind), capacity_(capacity) {}

    // -1 when the table is full.
    int Add(std::unique_ptr<T> object) {
        int index;
        if (!free_.empty()) {
            index = free_.front();
            free_.pop_front();
        } else if (static_cast<int>(slots_.size()) < capacity_) {
            index = static_cast<int>(slots_.size());
            slots_.push_back(Slot{});
        } else {
            return -1;
        }
        slots_[index].object = std::move(object);
        ++live_;
        return MakeHandle(kind_, index, slots_[index].generation);
    }

    T* Get(int handle) const {
        const Slot* slot = Find(handle);
        return slot ? slot->object.get() : nullptr;
    }

    // false for a handle that is not live in this table.
    bool Release(int handle) { return Take(handle) != nullptr; }

    // Ends the handle like Release but hands the object over instead of
    // freeing it; null for a handle that is not live.
    std::unique_ptr<T> Take(int handle) {
        Slot* slot = const_cast<Slot*>(Find(handle));
        if (!slot) return nullptr;
        std::unique_ptr<T> object = std::move(slot->object);
        ++slot->generation;
        free_.push_back(static_cast<int>(slot - slots_.data()));
        --live_;
        return object;
    }

    void ReleaseAll() {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].object) Release(MakeHandle(kind_, static_cast<int>(i), slots_[i].generation));
        }
    }

    int LiveCount() const { return live_; }
    bool Owns(int handle) const { return Find(handle) != nullptr; }

    template <typename F>
    void ForEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.object) f(*s.object);
    }

private:
    struct Slot {
        std::unique_ptr<T> object;
        int generation = 0;
    };

    const Slot* Find(int handle) const {
        if (handle < 0 || KindOfHandle(handle) != kind_) return nullptr;
        int index = handle & (kMaxHandleSlots - 1);
        int generation = (handle >> kHandleIndexBits) & ((1 << kHandleGenerationBits) - 1);
        if (index >= static_cast<int>(slots_.size())) return nullptr;
        const Slot& s = slots_[index];
        if (!s.object || (s.generation & ((1 << kHandleGenerationBits) - 1)) != generation) return nullptr;
        return &s;
    }

    HandleKind kind_;
    int capacity_;
    int live_ = 0;
    std::vector<Slot> slots_;
    std::deque<int> free_;
};

}  // namespace kit
