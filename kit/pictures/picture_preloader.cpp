#include "kit/pictures/picture_preloader.h"

#include <memory>
#include <string>
#include <utility>

#include "kit/pictures/decoded_pictures.h"
#include "kit/files.h"
#include "kit/pictures/image_store.h"
#include "kit/preload_queue.h"

namespace kit {
namespace {

// Decodes one picture into the store, with the halved copies a drawing at
// largestScale samples; below half size only those are kept.
void DecodeAhead(std::vector<uint8_t>& bytes, double largestScale) {
    if (!FindDecodedPictures(bytes, {}).empty()) return;
    std::string why;  // told by the load that needs the picture
    std::unique_ptr<Image> image = DecodeImageFile(bytes, &why);
    if (!image) return;
    const int level = LevelForScale(*image, largestScale);
    if (level > 0) image->KeepLevelsFrom(level, std::make_shared<const std::vector<uint8_t>>(bytes));
    // Made here, so the first drawing does not halve megabytes in its frame.
    image->MipLevel(level);
    KeepDecodedPictures(std::move(bytes), {}, {SharedImage(std::move(image))});
}

PreloadQueue& ThePreloader() {
    // Made after the store it fills, so it is destroyed (and joined) first.
    DecodedPictureBytes();
    static PreloadQueue preloader;
    return preloader;
}

}  // namespace

void PreloadPictures(const std::vector<PictureToPreload>& wanted) {
    std::vector<std::vector<uint8_t>> files;
    std::vector<double> scales;
    for (const PictureToPreload& want : wanted) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (!CurrentFileLayer().ReadAll(want.path, &bytes, &why)) continue;
        files.push_back(std::move(bytes));
        scales.push_back(want.largestScale);
    }
    ThePreloader().Start(std::move(files), [scales = std::move(scales)](std::vector<uint8_t>& bytes, size_t i) {
        DecodeAhead(bytes, scales[i]);
    });
}

void StopPreloadingPictures() { ThePreloader().Stop(); }

void WaitForPreloadedPictures() { ThePreloader().Wait(); }

void WaitForPreloadedPicture(const std::vector<uint8_t>& bytes) { ThePreloader().WaitFor(bytes); }

}  // namespace kit
