#include "kit/pictures/picture_preloader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "kit/pictures/decoded_pictures.h"
#include "kit/files.h"
#include "kit/pictures/image_store.h"

namespace kit {
namespace {

struct PendingPicture {
    std::vector<uint8_t> bytes;
    double largestScale = 1.0;
};

class Preloader final {
public:
    ~Preloader() { Stop(); }

    void Start(std::vector<PendingPicture> pictures) {
        Stop();
        stop_ = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queued_.clear();
            for (const PendingPicture& picture : pictures) queued_.push_back(picture.bytes);
            finished_ = 0;
        }
        worker_ = std::thread([this, pictures = std::move(pictures)]() mutable {
            for (PendingPicture& picture : pictures) {
                if (stop_.load(std::memory_order_relaxed)) break;
                if (FindDecodedPictures(picture.bytes, {}).empty()) {
                    std::string why;  // told by the load that needs the picture
                    std::unique_ptr<Image> image = DecodeImageFile(picture.bytes, &why);
                    if (image) {
                        const int level = LevelForScale(*image, picture.largestScale);
                        if (level > 0)
                            image->KeepLevelsFrom(level, std::make_shared<const std::vector<uint8_t>>(picture.bytes));
                        // Made here, so the first drawing does not halve megabytes in its frame.
                        image->MipLevel(level);
                        KeepDecodedPictures(std::move(picture.bytes), {}, {SharedImage(std::move(image))});
                    }
                }
                std::lock_guard<std::mutex> lock(mutex_);
                ++finished_;
                done_.notify_all();
            }
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = queued_.size();
            done_.notify_all();
        });
    }

    // Until the picture of these bytes is decoded, when it is still queued here.
    void WaitFor(const std::vector<uint8_t>& bytes) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto same = [&bytes](const std::vector<uint8_t>& q) {
            return q.size() == bytes.size() && std::memcmp(q.data(), bytes.data(), q.size()) == 0;
        };
        const auto found = std::find_if(queued_.begin() + std::min(finished_, queued_.size()), queued_.end(), same);
        if (found == queued_.end()) return;
        const size_t index = static_cast<size_t>(found - queued_.begin());
        done_.wait(lock, [&] { return finished_ > index; });
    }

    void Stop() {
        stop_ = true;
        Wait();
    }

    void Wait() {
        if (worker_.joinable()) worker_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::vector<uint8_t>> queued_;  // the files' bytes, in decoding order
    size_t finished_ = 0;                       // how many of them are done with
};

Preloader& ThePreloader() {
    // Made after the store it fills, so it is destroyed (and joined) first.
    DecodedPictureBytes();
    static Preloader preloader;
    return preloader;
}

}  // namespace

void PreloadPictures(const std::vector<PictureToPreload>& wanted) {
    std::vector<PendingPicture> pictures;
    for (const PictureToPreload& want : wanted) {
        PendingPicture picture;
        picture.largestScale = want.largestScale;
        std::string why;
        if (CurrentFileLayer().ReadAll(want.path, &picture.bytes, &why)) pictures.push_back(std::move(picture));
    }
    ThePreloader().Start(std::move(pictures));
}

void StopPreloadingPictures() { ThePreloader().Stop(); }

void WaitForPreloadedPictures() { ThePreloader().Wait(); }

void WaitForPreloadedPicture(const std::vector<uint8_t>& bytes) { ThePreloader().WaitFor(bytes); }

}  // namespace kit
