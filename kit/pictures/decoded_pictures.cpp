/*
 * Keeps decoded pictures in one store for the whole process, with one mutex around each use of it.
 * A load looks by stamp first, then by file bytes, and after a miss hands over what it decoded.
 * The layout is part of the key, so a whole picture and its tiles are separate entries. Callers
 * get shared pointers, so an image they hold outlives its entry.
 */
#include "kit/pictures/decoded_pictures.h"

#include <mutex>

#include "kit/bytes_keyed_store.h"

namespace kit {
namespace {

// Shared with the preloading thread.
struct Store {
    std::mutex lock;
    // Keyed by the file's bytes and the way it was cut into tiles.
    BytesKeyedStore<std::vector<int>, std::vector<SharedImage>> kept{size_t{256} << 20};
};

Store& TheStore() {
    static Store store;
    return store;
}

size_t CostOf(const std::vector<SharedImage>& images) {
    size_t cost = 0;
    for (const SharedImage& image : images)
        cost += image->PixelBytes();
    return cost;
}

}  // namespace

std::vector<SharedImage> FindDecodedPictures(const std::vector<uint8_t>& fileBytes, const std::vector<int>& layout) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    const std::vector<SharedImage>* images = store.kept.Find(fileBytes, layout);
    // Copies the list while the lock is held, since the pointer leads into the store, which
    // another thread may change afterwards. The pixels themselves are not copied.
    return images ? *images : std::vector<SharedImage>{};
}

std::vector<SharedImage> FindStampedPictures(const std::string& stamp, const std::vector<int>& layout) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    const std::vector<SharedImage>* images = store.kept.FindStamped(stamp, layout);
    return images ? *images : std::vector<SharedImage>{};
}

void StampDecodedPictures(const std::vector<uint8_t>& fileBytes, const std::vector<int>& layout,
                          const std::string& stamp) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    store.kept.AddStamp(fileBytes, layout, stamp);
}

void KeepDecodedPictures(std::vector<uint8_t> fileBytes, std::vector<int> layout, std::vector<SharedImage> images,
                         const std::string& stamp) {
    Store& store = TheStore();
    // Has to be summed before images is moved from below; doing it ahead of the lock also keeps
    // other threads waiting less.
    const size_t cost = CostOf(images);
    std::lock_guard<std::mutex> hold(store.lock);
    // The preloading thread and a scene may both have decoded it: the first one kept stays.
    store.kept.Keep(std::move(fileBytes), std::move(layout), std::move(images), cost, stamp);
}

void SetDecodedPictureBudget(size_t bytes) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    store.kept.SetBudget(bytes);
}

size_t DecodedPictureBytes() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    return store.kept.Cost();
}

}  // namespace kit
