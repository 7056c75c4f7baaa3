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
void DecodeAhead(std::vector<uint8_t>& bytes, const PictureToPreload& want, const std::string& stamp) {
    if (!FindDecodedPictures(bytes, want.tiles).empty()) {
        StampDecodedPictures(bytes, want.tiles, stamp);
        return;
    }
    std::string why;  // told by the load that needs the picture
    if (!want.tiles.empty()) {
        std::vector<SharedImage> tiles;
        for (auto& tile : DecodeImageTiles(bytes, want.tiles, &why)) tiles.push_back(std::move(tile));
        if (!tiles.empty()) KeepDecodedPictures(std::move(bytes), want.tiles, std::move(tiles), stamp);
        return;
    }
    const double largestScale = want.largestScale;
    std::unique_ptr<Image> image = DecodeImageFile(bytes, &why);
    if (!image) return;
    const int level = LevelForScale(*image, largestScale);
    if (level > 0) image->KeepLevelsFrom(level, std::make_shared<const std::vector<uint8_t>>(bytes));
    // Made here, so the first drawing does not halve megabytes in its frame.
    image->MipLevel(level);
    KeepDecodedPictures(std::move(bytes), {}, {SharedImage(std::move(image))}, stamp);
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
    std::vector<PictureToPreload> pictures;
    std::vector<std::string> stamps;
    for (const PictureToPreload& want : wanted) {
        std::string stamp = FileStamp(want.path.c_str());
        if (!FindStampedPictures(stamp, want.tiles).empty()) continue;
        std::vector<uint8_t> bytes;
        std::string why;
        if (!CurrentFileLayer().ReadAll(want.path, &bytes, &why)) continue;
        files.push_back(std::move(bytes));
        pictures.push_back(want);
        stamps.push_back(std::move(stamp));
    }
    ThePreloader().Start(std::move(files), [pictures = std::move(pictures), stamps = std::move(stamps)](
                                               std::vector<uint8_t>& bytes, size_t i) {
        DecodeAhead(bytes, pictures[i], stamps[i]);
    });
}

void StopPreloadingPictures() { ThePreloader().Stop(); }

void WaitForPreloadedPictures() { ThePreloader().Wait(); }

void WaitForPreloadedPicture(const std::vector<uint8_t>& bytes) { ThePreloader().WaitFor(bytes); }

}  // namespace kit
