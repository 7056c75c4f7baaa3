#include "kit/pictures/picture_preloader.h"

#include <memory>
#include <string>
#include <utility>

#include "kit/pictures/decoded_pictures.h"
#include "kit/files.h"
#include "kit/pictures/image_store.h"
#include "kit/pictures/png_codec.h"
#include "kit/preload_queue.h"

namespace kit {
namespace {

// A picture decoded ahead into the store, with the halved copies a drawing
// at largestScale samples (below half size only those are kept), in up to
// three steps: the PNG's decoding, the conversion, the halved copies. Spread
// over frames where there are no threads, each fits one better than the whole.
class DecodingAhead {
public:
    // Whether there is a step left.
    bool Step(std::vector<uint8_t>& bytes, const PictureToPreload& want, const std::string& stamp) {
        std::string why;  // told by the load that needs the picture
        switch (step_++) {
        case 0:
            if (!FindDecodedPictures(bytes, want.tiles).empty()) {
                StampDecodedPictures(bytes, want.tiles, stamp);
                return Done();
            }
            return DecodePng(bytes.data(), bytes.size(), &picture_, &why) || Done();
        case 1:
            if (!want.tiles.empty()) {
                std::vector<SharedImage> tiles;
                for (auto& tile : CutImageTiles(picture_, want.tiles, &why)) tiles.push_back(std::move(tile));
                if (!tiles.empty()) KeepDecodedPictures(std::move(bytes), want.tiles, std::move(tiles), stamp);
                return Done();
            }
            image_ = MakeImageFromRgba(picture_.rgba.data(), picture_.width, picture_.height, picture_.width * 4);
            picture_ = {};
            level_ = LevelForScale(*image_, want.largestScale);
            if (level_ > 0) return true;
            [[fallthrough]];
        default:
            if (level_ > 0) image_->KeepLevelsFrom(level_, std::make_shared<const std::vector<uint8_t>>(bytes));
            // Made here, so the first drawing does not halve megabytes in its frame.
            image_->MipLevel(level_);
            KeepDecodedPictures(std::move(bytes), {}, {SharedImage(std::move(image_))}, stamp);
            return Done();
        }
    }

private:
    bool Done() {
        *this = {};
        return false;
    }
    int step_ = 0;
    RgbaPicture picture_;
    std::unique_ptr<Image> image_;
    int level_ = 0;
};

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
    // A file's own: without threads a load may take a file's steps while another is half done.
    auto decodings = std::make_shared<std::vector<DecodingAhead>>(files.size());
    ThePreloader().Start(std::move(files), [pictures = std::move(pictures), stamps = std::move(stamps), decodings](
                                               std::vector<uint8_t>& bytes, size_t i) {
        return (*decodings)[i].Step(bytes, pictures[i], stamps[i]);
    });
}

void StopPreloadingPictures() { ThePreloader().Stop(); }

void WaitForPreloadedPictures() { ThePreloader().Wait(); }

void WaitForPreloadedPicture(const std::vector<uint8_t>& bytes) { ThePreloader().WaitFor(bytes); }

}  // namespace kit
