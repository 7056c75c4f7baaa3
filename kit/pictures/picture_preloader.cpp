#include "kit/pictures/picture_preloader.h"

#include <atomic>
#include <memory>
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
        worker_ = std::thread([this, pictures = std::move(pictures)]() mutable {
            for (PendingPicture& picture : pictures) {
                if (stop_.load(std::memory_order_relaxed)) return;
                if (!FindDecodedPictures(picture.bytes, {}).empty()) continue;
                std::string why;  // told by the load that needs the picture
                std::unique_ptr<Image> image = DecodeImageFile(picture.bytes, &why);
                if (!image) continue;
                const int level = LevelForScale(*image, picture.largestScale);
                if (level > 0)
                    image->KeepLevelsFrom(level, std::make_shared<const std::vector<uint8_t>>(picture.bytes));
                // Made here, so the first drawing does not halve megabytes in its frame.
                image->MipLevel(level);
                KeepDecodedPictures(std::move(picture.bytes), {}, {SharedImage(std::move(image))});
            }
        });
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

}  // namespace kit
