// Things made from a file's bytes (decoded pictures and sounds, parsed
// fonts), kept by those bytes and a variant of how they were made (the way a
// picture was cut, a font's outline), so a load of the same file finds them
// made. The least recently used go first once their cost passes a budget.
// Each kept thing also remembers the file stamps (kit::FileStamp) its bytes
// were read under, so a load of an unchanged file finds it without reading
// and comparing the file again.
// Not locked: a store shared between threads is locked by its owner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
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
        return MostRecent(Locate(bytes, HashOf(bytes), variant));
    }

    // The same by a stamp the bytes were read under; null for an empty stamp.
    const Value* FindStamped(const std::string& stamp, const Variant& variant) {
        if (stamp.empty()) return nullptr;
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Entry& entry) {
            return entry.variant == variant && std::find(entry.stamps.begin(), entry.stamps.end(), stamp) != entry.stamps.end();
        });
        return MostRecent(it);
    }

    bool Contains(const std::vector<uint8_t>& bytes, const Variant& variant) {
        return Locate(bytes, HashOf(bytes), variant) != kept_.end();
    }

    // Remembers that these bytes were read under stamp; the stamp no longer
    // names what it named before (that file has changed).
    void AddStamp(const std::vector<uint8_t>& bytes, const Variant& variant, const std::string& stamp) {
        const size_t hash = HashOf(bytes);
        Restamp(Locate(bytes, hash, variant), hash, bytes.size(), stamp);
    }

    // valueCost is what the value holds; the kept bytes count too. Something
    // costlier than the whole budget, or already kept, is not kept again. A
    // stamp given is remembered as by AddStamp.
    void Keep(std::vector<uint8_t> bytes, Variant variant, Value value, size_t valueCost, const std::string& stamp = {}) {
        const size_t hash = HashOf(bytes);
        auto it = Locate(bytes, hash, variant);
        const size_t size = bytes.size(), cost = valueCost + size;
        if (it == kept_.end() && cost <= budget_) {
            kept_.push_front(Entry{hash, cost, std::move(bytes), std::move(variant), std::move(value), {}});
            cost_ += cost;
            it = kept_.begin();
        }
        Restamp(it, hash, size, stamp);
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
        std::vector<std::string> stamps;
    };
    using Iterator = typename std::list<Entry>::iterator;

    // Bytes shared by many files keep the latest few names.
    static constexpr size_t kStampsPerEntry = 4;

    static size_t HashOf(const std::vector<uint8_t>& bytes) {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    Iterator Locate(const std::vector<uint8_t>& bytes, size_t hash, const Variant& variant) {
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->hash == hash && it->variant == variant && it->bytes == bytes) return it;
        return kept_.end();
    }

    const Value* MostRecent(Iterator it) {
        if (it == kept_.end()) return nullptr;
        kept_.splice(kept_.begin(), kept_, it);
        return &kept_.front().value;
    }

    // Things made from other bytes lose the stamp; those made from the same
    // bytes another way keep it.
    void Restamp(Iterator it, size_t hash, size_t size, const std::string& stamp) {
        if (stamp.empty()) return;
        for (Entry& entry : kept_)
            if (entry.hash != hash || entry.bytes.size() != size) std::erase(entry.stamps, stamp);
        if (it == kept_.end()) return;
        if (it->stamps.size() >= kStampsPerEntry) it->stamps.erase(it->stamps.begin());
        it->stamps.push_back(stamp);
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
