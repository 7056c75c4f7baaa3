#include "kit/pictures/decoded_pictures.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <string_view>

namespace kit {
namespace {

struct Entry {
    std::vector<uint8_t> fileBytes;
    size_t hash = 0;
    std::vector<int> layout;
    std::vector<SharedImage> images;
    size_t cost = 0;
};

// Shared with the preloading thread.
struct Store {
    std::mutex lock;
    std::list<Entry> entries;  // most recently used first
    size_t bytes = 0;
    size_t budget = size_t{256} << 20;
};

Store& TheStore() {
    static Store store;
    return store;
}

size_t HashOf(const std::vector<uint8_t>& bytes) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

size_t CostOf(const std::vector<SharedImage>& images) {
    size_t cost = 0;
    for (const SharedImage& image : images)
        cost += image->PixelBytes();
    return cost;
}

void Trim(Store& store) {
    while (store.bytes > store.budget && !store.entries.empty()) {
        store.bytes -= store.entries.back().cost;
        store.entries.pop_back();
    }
}

std::list<Entry>::iterator FindEntry(Store& store, const std::vector<uint8_t>& fileBytes, size_t hash,
                                     const std::vector<int>& layout) {
    for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
        if (it->hash != hash || it->layout != layout || it->fileBytes.size() != fileBytes.size()) continue;
        if (fileBytes.empty() || std::memcmp(it->fileBytes.data(), fileBytes.data(), fileBytes.size()) == 0) return it;
    }
    return store.entries.end();
}

}  // namespace

std::vector<SharedImage> FindDecodedPictures(const std::vector<uint8_t>& fileBytes, const std::vector<int>& layout) {
    Store& store = TheStore();
    const size_t hash = HashOf(fileBytes);
    std::lock_guard<std::mutex> hold(store.lock);
    auto it = FindEntry(store, fileBytes, hash, layout);
    if (it == store.entries.end()) return {};
    store.entries.splice(store.entries.begin(), store.entries, it);
    return store.entries.front().images;
}

void KeepDecodedPictures(std::vector<uint8_t> fileBytes, std::vector<int> layout, std::vector<SharedImage> images) {
    Store& store = TheStore();
    Entry entry;
    entry.hash = HashOf(fileBytes);
    entry.fileBytes = std::move(fileBytes);
    entry.layout = std::move(layout);
    entry.images = std::move(images);
    entry.cost = CostOf(entry.images) + entry.fileBytes.size();
    std::lock_guard<std::mutex> hold(store.lock);
    // The preloading thread and a scene may both have decoded it.
    if (entry.cost > store.budget || FindEntry(store, entry.fileBytes, entry.hash, entry.layout) != store.entries.end())
        return;
    store.bytes += entry.cost;
    store.entries.push_front(std::move(entry));
    Trim(store);
}

void SetDecodedPictureBudget(size_t bytes) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    store.budget = bytes;
    Trim(store);
}

size_t DecodedPictureBytes() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    return store.bytes;
}

}  // namespace kit
