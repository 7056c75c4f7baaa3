// The kit's images: decoded pictures kept ready for the software renderer,
// behind image handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// A run of pixels of one row that draws the same way.
struct AlphaRun {
    enum Kind : uint8_t { Clear, Solid, Partial };
    int start = 0;
    int end = 0;  // exclusive
    Kind kind = Clear;
};

// Pixel storage left unzeroed when sized: every pixel is written right after,
// and zeroing megabytes first would double the cost of a load.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelStore = std::vector<uint32_t, UninitialisedAllocator<uint32_t>>;

// Pixels are stored with a one-pixel border that repeats the edge, so the
// bilinear sampler may read one pixel past any edge without a bounds test.
struct Image {
    int width = 0;
    int height = 0;
    int stride = 0;                // pixels per stored row: width + 2
    // Mutable only so a picture whose full-size pixels were let go can take
    // them back when a draw needs them after all (see KeepLevelsFrom).
    mutable PixelStore colour;  // 0x00RRGGBB straight: what a draw ignoring transparency shows
    mutable PixelStore premul;  // 0xAARRGGBB premultiplied alpha
    std::vector<AlphaRun> runs;    // row y's runs are runs[rowRuns[y] .. rowRuns[y + 1])
    std::vector<uint32_t> rowRuns;
    bool opaque = false;  // every pixel's alpha is 255

    // Pixel (0, y); x from -1 to width and y from -1 to height may be read.
    const uint32_t* ColourRow(int y) const { return colour.data() + static_cast<size_t>(y + 1) * stride + 1; }
    const uint32_t* PremulRow(int y) const { return premul.data() + static_cast<size_t>(y + 1) * stride + 1; }

    // Halved copies for strong downscaling, made on first use; level 1 is half size.
    // Level 0 is the image itself, with its full-size pixels back if they were let go.
    const Image& MipLevel(int level) const;

    // For a picture only ever drawn scaled down: makes the levels from `level`
    // on now and lets go of the pixels of the larger ones, keeping the file
    // bytes so a draw that needs them after all decodes them again.
    void KeepLevelsFrom(int level, std::shared_ptr<const std::vector<uint8_t>> fileBytes);

    // Bytes of pixel storage held, the kept halved copies included.
    size_t PixelBytes() const;

private:
    void TakeBackPixels() const;

    mutable std::vector<std::unique_ptr<Image>> mips_;  // a let-go level is null
    mutable int keptFrom_ = 0;                           // the largest level whose pixels are held
    std::shared_ptr<const std::vector<uint8_t>> source_;
};

// The mip level DrawImageTransformed samples for a drawing at this scale:
// the one whose size is nearest above the drawn size.
int LevelForScale(const Image& image, double scale);

// Builds an image from straight-alpha RGBA bytes (4 per pixel, rows packed).
std::unique_ptr<Image> MakeImageFromRgba(const uint8_t* rgba, int width, int height, int rowStride);

// Decodes a whole picture file held in memory (safe on any thread); null, and
// why in *why, when it is not a picture we can read.
std::unique_ptr<Image> DecodeImageFile(const std::vector<uint8_t>& bytes, std::string* why);

// How LoadImageTiles cuts a picture: {count, across, width, height, xStride, yStride},
// strides already resolved (never 0).
using TileLayout = std::vector<int>;

// Decodes a picture file and cuts it into tiles (safe on any thread); empty,
// and why in *why, when it is not a picture or a tile lies outside it.
std::vector<std::unique_ptr<Image>> DecodeImageTiles(const std::vector<uint8_t>& bytes, const TileLayout& layout,
                                                     std::string* why);

// The image behind a handle, or null when the handle is not a live image.
const Image* FindImage(int handle);

// Adds an image and returns its handle (-1 when the table is full).
int AddImage(std::unique_ptr<Image> image);

// Releases an image handle: 0, or -1 when it is not a live image. The single
// release operation of every kind (ReleaseFont) calls this for image handles.
int ReleaseImageHandle(int handle);

int LiveImageCount();
// Pictures (or tile sets) a load had to decode itself: neither kept nor preloaded.
size_t PicturesDecodedByLoads();

}  // namespace kit
