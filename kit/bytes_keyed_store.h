// Things made from a file's bytes (decoded pictures and sounds, parsed
// fonts), kept by those bytes and a variant of how they were made (the way a
// picture was cut, a font's outline), so a load of the same file finds them
// made. The least recently used go first once their cost passes a budget.
// Not locked: a store shared between threads is locked by its owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// For things made from the bytes alone.
struct NoVariant {
    bool operator==(const NoVariant&) const = default;
};

template <typename Variant, typename Value>
class BytesKeyedStore final {
public:
    explicit BytesKeyedStore(size_t budget) : budget_(budget) {}

    // The value made from exactly these bytes and variant, now the most
    // recently used; null when there is none.
    const Value* Find(const std::vector<uint8_t>& bytes, const Variant& variant) {
        auto it = Locate(bytes, HashOf(bytes), variant);
        if (it == kept_.end()) return nullptr;
        kept_.splice(kept_.begin(), kept_, it);
        return &kept_.front().value;
    }

    bool Contains(const std::vector<uint8_t>& bytes, const Variant& variant) const {
        return Locate(bytes, HashOf(bytes), variant) != kept_.end();
    }

    // valueCost is what the value holds; the kept bytes count too. Something
    // costlier than the whole budget, or already kept, is not kept again.
    void Keep(std::vector<uint8_t> bytes, Variant variant, Value value, size_t valueCost) {
        Entry entry{HashOf(bytes), valueCost + bytes.size(), std::move(bytes), std::move(variant), std::move(value)};
        if (entry.cost > budget_ || Locate(entry.bytes, entry.hash, entry.variant) != kept_.end()) return;
        cost_ += entry.cost;
        kept_.push_front(std::move(entry));
        Trim();
    }

    void SetBudget(size_t budget) {
        budget_ = budget;
        Trim();
    }

    size_t Cost() const { return cost_; }

    void Clear() {
        kept_.clear();
        cost_ = 0;
    }

private:
    struct Entry {
        size_t hash;
        size_t cost;
        std::vector<uint8_t> bytes;
        Variant variant;
        Value value;
    };

    static size_t HashOf(const std::vector<uint8_t>& bytes) {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    typename std::list<Entry>::const_iterator Locate(const std::vector<uint8_t>& bytes, size_t hash,
                                                     const Variant& variant) const {
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->hash == hash && it->variant == variant && it->bytes == bytes) return it;
        return kept_.end();
    }

    void Trim() {
        while (cost_ > budget_ && !kept_.empty()) {
            cost_ -= kept_.back().cost;
            kept_.pop_back();
        }
    }

    std::list<Entry> kept_;  // most recently used first
    size_t cost_ = 0;
    size_t budget_;
};

}  // namespace kit
