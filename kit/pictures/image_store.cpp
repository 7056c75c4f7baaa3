/*
 * Turns PNG bytes into images the software renderer can draw, and hands them out as integer
 * handles. A load by path supplies PictureSteps to LoadThroughStore; those steps look in the
 * decoded-picture store or decode the file and keep the result, and AddAll then gives each image a
 * handle. A new image is sized by Allocate, filled row by row and closed by Finish, in that order,
 * because the border and the alpha runs come from the filled pixels. Pixels are shared between
 * handles and the store, so a release drops one owner, after the last frame is forgotten and the
 * draw queue flushed.
 */
#include "kit/pictures/image_store.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/pictures/decoded_pictures.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/store_load.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/frame_record.h"
#include "kit/files.h"
#include "kit/handles.h"
#include "kit/kit.h"
#include "kit/log.h"
#include "kit/draw/pixel_math.h"
#include "kit/pictures/png_codec.h"

namespace kit {
namespace {

// Handles share decoded images: a picture loaded twice is held once.
struct ImageSlot {
    // One owner among several: the pixels outlive this slot while the store or another handle
    // still holds them.
    SharedImage image;
};

// Built on first use, so code that runs during static initialisation can already add images.
HandleTable<ImageSlot>& Images() {
    static HandleTable<ImageSlot> table(HandleKind::Image);
    return table;
}

int AddShared(SharedImage image) { return Images().Add(std::make_unique<ImageSlot>(ImageSlot{std::move(image)})); }

AlphaRun::Kind KindOf(uint32_t premul) {
    uint32_t a = premul >> 24;
    return a == 0 ? AlphaRun::Clear : a == 255 ? AlphaRun::Solid : AlphaRun::Partial;
}

// Writable twin of ColourRow and PremulRow, skipping the border row and the border column. With
// width 4 the stride is 6, so pixel (0, 0) sits at index 7.
uint32_t* MutableRow(PixelStore& pixels, const Image& image, int y) {
    return pixels.data() + static_cast<size_t>(y + 1) * image.stride + 1;
}

// The first column from x on that does not draw as kind does.
int RunEnd(const uint32_t* row, int x, int width, AlphaRun::Kind kind) {
#if defined(__SSE2__)
    // Pictures are mostly long clear or solid stretches: test four at a time.
    if (kind != AlphaRun::Partial) {
        // Clear and Solid each have a single alpha value to compare with; Partial covers 1 to 254
        // and is left to the loop below.
        const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i want = kind == AlphaRun::Solid ? alphaBits : _mm_setzero_si128();
        for (; x + 4 <= width; x += 4) {
            __m128i alpha = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), alphaBits);
            // All sixteen mask bits are set only when all four alphas match. Otherwise the loop
            // below finds the exact column inside this group.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, want)) != 0xFFFF) break;
        }
    }
#endif
    while (x < width && KindOf(row[x]) == kind) ++x;
    return x;
}

// Straight RGBA bytes to screen colours and premultiplied pixels.
void ConvertRow(const uint8_t* rgba, int width, uint32_t* colour, uint32_t* premul) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi32(0xFF), zero = _mm_setzero_si128();
    // x and rgba advance together, so the plain loop resumes at the first pixel not yet converted.
    for (; x + 4 <= width; x += 4, rgba += 16) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba));  // R G B A bytes
        // Loaded little-endian, red is the lowest byte and must trade places with blue: bytes 11
        // 22 33 FF load as 0xFF332211 and become 0x00112233.
        __m128i rgb = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, low), 16),
                                                _mm_and_si128(p, _mm_set1_epi32(0xFF00))),
                                   _mm_and_si128(_mm_srli_epi32(p, 16), low));
        __m128i alpha = _mm_srli_epi32(p, 24);
        // The alpha goes into both 16-bit halves; the unpacking below doubles it again, so each of
        // a pixel's four channels meets its own pixel's alpha.
        __m128i alphaPair = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        // Each channel times its pixel's alpha / 255, rounded as ScalePixel does.
        auto scale = [](__m128i channels, __m128i factors) {
            // Divides by 255 without a division: 200 * 128 = 25600, plus 128 is 25728, plus its
            // own high byte 100 is 25828, and the shift leaves 100. The largest case, 255 * 255,
            // reaches 65407 and still fits in 16 bits.
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, factors), _mm_set1_epi16(128));
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        __m128i lo = scale(_mm_unpacklo_epi8(rgb, zero), _mm_unpacklo_epi32(alphaPair, alphaPair));
        __m128i hi = scale(_mm_unpackhi_epi8(rgb, zero), _mm_unpackhi_epi32(alphaPair, alphaPair));
        // The top channel of rgb is zero and stays zero through the scaling, so the alpha can
        // simply be put in here.
        __m128i scaled = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_slli_epi32(alpha, 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colour + x), rgb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(premul + x), scaled);
    }
#endif
    // The last zero to three pixels of a row, or the whole row without SSE2. Both paths must give
    // the same pixels.
    for (; x < width; ++x, rgba += 4) {
        uint32_t rgb = (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
        colour[x] = rgb;
        premul[x] = (uint32_t{rgba[3]} << 24) | ScalePixel(rgb, rgba[3]);
    }
}

// Sizes the stores of a width x height image (contents undefined).
void Allocate(Image& image, int width, int height) {
    image.width = width;
    image.height = height;
    image.stride = width + 2;
    // Room for the border on all four sides: a 4 x 3 image takes 6 * 5 = 30 pixels. The cast makes
    // the product a size_t before it can overflow an int.
    size_t n = static_cast<size_t>(width + 2) * (height + 2);
    image.colour.resize(n);
    image.premul.resize(n);
}

// Repeats the edge pixels into the border, then finds the alpha runs.
void Finish(Image& image) {
    for (PixelStore* pixels : {&image.colour, &image.premul}) {
        for (int y = 0; y < image.height; ++y) {
            uint32_t* row = MutableRow(*pixels, image, y);
            // The side columns come before the top and bottom rows, which are copied at full
            // stride and so pick up the corners from here.
            row[-1] = row[0];
            row[image.width] = row[image.width - 1];
        }
        uint32_t* data = pixels->data();
        std::copy(data + image.stride, data + 2 * image.stride, data);
        std::copy(data + static_cast<size_t>(image.height) * image.stride,
                  data + static_cast<size_t>(image.height + 1) * image.stride,
                  data + static_cast<size_t>(image.height + 1) * image.stride);
    }
    image.runs.clear();
    // One entry more than there are rows, so that rowRuns[y + 1] also ends the last row's runs.
    image.rowRuns.assign(static_cast<size_t>(image.height) + 1, 0);
    for (int y = 0; y < image.height; ++y) {
        image.rowRuns[y] = static_cast<uint32_t>(image.runs.size());
        const uint32_t* row = image.PremulRow(y);
        int x = 0;
        while (x < image.width) {
            AlphaRun run;
            run.start = x;
            run.kind = KindOf(row[x]);
            // Column x has just set the kind, so the search starts after it and each run is at
            // least one pixel long. Alphas 0 0 255 128 give Clear [0, 2), Solid [2, 3) and Partial
            // [3, 4).
            x = RunEnd(row, x + 1, image.width, run.kind);
            run.end = x;
            image.runs.push_back(run);
        }
    }
    image.rowRuns[image.height] = static_cast<uint32_t>(image.runs.size());
    image.opaque = std::all_of(image.runs.begin(), image.runs.end(),
                               [](const AlphaRun& run) { return run.kind == AlphaRun::Solid; });
}

// Box-filters the image to half size (odd edges repeat their last pixel).
std::unique_ptr<Image> Halve(const Image& src) {
    auto half = std::make_unique<Image>();
    // Rounds up, so a 5 x 3 image becomes 3 x 2 and no side drops below 1.
    Allocate(*half, std::max(1, (src.width + 1) / 2), std::max(1, (src.height + 1) / 2));
    auto average = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        // Averages two channels at once, 16 bits apart. Four channels plus the rounding 2 reach at
        // most 1022, so the lower sum never carries into the upper; the mask afterwards removes
        // the bits shifted down from it. Values 1, 2, 2, 2 give (7 + 2) >> 2 = 2.
        uint32_t rb = ((a & 0x00FF00FF) + (b & 0x00FF00FF) + (c & 0x00FF00FF) + (d & 0x00FF00FF) + 0x00020002) >> 2;
        uint32_t ag = (((a >> 8) & 0x00FF00FF) + ((b >> 8) & 0x00FF00FF) + ((c >> 8) & 0x00FF00FF) +
                       ((d >> 8) & 0x00FF00FF) + 0x00020002) >> 2;
        return (rb & 0x00FF00FF) | ((ag & 0x00FF00FF) << 8);
    };
    for (int y = 0; y < half->height; ++y) {
        int y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
        const uint32_t *p0 = src.PremulRow(y0), *p1 = src.PremulRow(y1);
        const uint32_t *c0 = src.ColourRow(y0), *c1 = src.ColourRow(y1);
        uint32_t* premul = MutableRow(half->premul, *half, y);
        uint32_t* colour = MutableRow(half->colour, *half, y);
        for (int x = 0; x < half->width; ++x) {
            int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
            // Premultiplied pixels can be averaged directly: a clear pixel adds no colour of its
            // own to the result.
            premul[x] = average(p0[x0], p0[x1], p1[x0], p1[x1]);
            colour[x] = average(c0[x0], c0[x1], c1[x0], c1[x1]);
        }
    }
    Finish(*half);
    return half;
}

}  // namespace

const Image& Image::MipLevel(int level) const {
    // A level below keptFrom_ has had its pixels let go, and they must be back before anything is
    // returned or halved from them.
    if (level < keptFrom_) TakeBackPixels();
    if (level <= 0) return *this;
    while (static_cast<int>(mips_.size()) < level) {
        const Image& from = mips_.empty() ? *this : *mips_.back();
        // Halving 1 x 1 gives 1 x 1 again, so the chain ends here. A 4 x 4 image has levels 2 x 2
        // and 1 x 1, and a request for level 5 gets the 1 x 1.
        if (from.width == 1 && from.height == 1) break;
        // The vector holds pointers, so its growth does not move levels already handed out by
        // reference.
        mips_.push_back(Halve(from));
    }
    return mips_.empty() ? *this : *mips_[std::min<size_t>(level, mips_.size()) - 1];
}

void Image::KeepLevelsFrom(int level, std::shared_ptr<const std::vector<uint8_t>> fileBytes) {
    // Without the file bytes the pixels could not be brought back, so nothing is let go then, nor
    // a second time.
    if (level <= 0 || !fileBytes || keptFrom_ > 0) return;
    // The levels must exist before the pixels go, since each is halved from the one before it.
    MipLevel(level);
    // A tiny picture may have fewer levels than asked for; keep its smallest.
    level = std::min<int>(level, static_cast<int>(mips_.size()));
    // A 1 x 1 picture has no halved copies and keeps its own pixels.
    if (level <= 0) return;
    source_ = std::move(fileBytes);
    // Level n lives in mips_[n - 1]: for level 3 this frees mips_[0] and mips_[1] and keeps
    // mips_[2].
    for (int i = 0; i + 1 < level; ++i) mips_[i].reset();
    // Swapping with an empty store gives the memory back, where clear() would keep the capacity.
    // Size, stride and runs stay valid.
    PixelStore().swap(colour);
    PixelStore().swap(premul);
    keptFrom_ = level;
}

// Decodes the file again and remakes the let-go levels; the kept ones stay
// where they are, as queued drawings may still be reading them.
void Image::TakeBackPixels() const {
    std::string why;
    std::unique_ptr<Image> full = source_ ? DecodeImageFile(*source_, &why) : nullptr;
    // The runs and the stride were kept from the first decoding, so only pixels of the same size
    // fit them.
    if (!full || full->width != width || full->height != height) {
        // The same bytes decoded before, so this should not happen; clear pixels then.
        Log("cannot take back the full-size pixels of a picture: %s", why.empty() ? "its size changed" : why.c_str());
        colour.assign(static_cast<size_t>(stride) * (height + 2), 0);
        premul.assign(static_cast<size_t>(stride) * (height + 2), 0);
    } else {
        // The decoded image has been through Finish, so its border comes along with the pixels.
        colour.swap(full->colour);
        premul.swap(full->premul);
    }
    // Goes from large to small, as each level needs the one above it. With keptFrom_ at 3 it
    // remakes levels 1 and 2.
    for (int i = 0; i + 1 < keptFrom_; ++i) mips_[i] = Halve(i == 0 ? *this : *mips_[i - 1]);
    keptFrom_ = 0;
}

size_t Image::PixelBytes() const {
    // Pixels that were let go count as zero here. The row index and the kept file bytes are not
    // included.
    size_t bytes = (colour.size() + premul.size()) * sizeof(uint32_t) + runs.size() * sizeof(AlphaRun);
    for (const auto& mip : mips_)
        if (mip) bytes += mip->PixelBytes();
    return bytes;
}

int LevelForScale(const Image& image, double scale) {
    int level = 0;
    // A scale of 0.2 doubles to 0.4 and then 0.8, giving level 2, a quarter of the size. Exactly
    // 0.5 stays at level 0. The shifts stop before either side would reach zero, which also ends
    // the loop for a scale of 0.
    while (scale < 0.5 && level < 14 && (image.width >> (level + 1)) > 0 && (image.height >> (level + 1)) > 0) {
        scale *= 2;
        ++level;
    }
    return level;
}

// rowStride counts bytes and may exceed width * 4, which lets CutImageTiles read a tile in place
// from the larger picture.
std::unique_ptr<Image> MakeImageFromRgba(const uint8_t* rgba, int width, int height, int rowStride) {
    auto image = std::make_unique<Image>();
    Allocate(*image, width, height);
    for (int y = 0; y < height; ++y)
        ConvertRow(rgba + static_cast<size_t>(y) * rowStride, width, MutableRow(image->colour, *image, y),
                   MutableRow(image->premul, *image, y));
    Finish(*image);
    return image;
}

// The pointer is borrowed: it does not keep the image alive once the handle is released.
const Image* FindImage(int handle) {
    const ImageSlot* slot = Images().Get(handle);
    return slot ? slot->image.get() : nullptr;
}

int AddImage(std::unique_ptr<Image> image) { return AddShared(std::move(image)); }

int ReleaseImageHandle(int handle) {
    ForgetLastFrame();  // held-back drawings may use it, and a later image may take its place
    FlushDrawQueue();  // queued drawings hold on to the pixels of the images they draw
    return Images().Release(handle) ? 0 : -1;
}

int LiveImageCount() { return Images().LiveCount(); }

std::unique_ptr<Image> DecodeImageFile(const std::vector<uint8_t>& bytes, std::string* why) {
    RgbaPicture picture;
    if (!DecodePng(bytes.data(), bytes.size(), &picture, why)) return nullptr;
    return MakeImageFromRgba(picture.rgba.data(), picture.width, picture.height, picture.width * 4);
}

std::vector<std::unique_ptr<Image>> DecodeImageTiles(const std::vector<uint8_t>& bytes, const TileLayout& layout,
                                                     std::string* why) {
    RgbaPicture picture;
    if (!DecodePng(bytes.data(), bytes.size(), &picture, why)) return {};
    return CutImageTiles(picture, layout, why);
}

std::vector<std::unique_ptr<Image>> CutImageTiles(const RgbaPicture& picture, const TileLayout& layout,
                                                  std::string* why) {
    // The order must match the layout LoadImageTiles builds. across is a divisor below and must
    // not be 0.
    const int count = layout[0], across = layout[1], width = layout[2], height = layout[3];
    const int xStride = layout[4], yStride = layout[5];
    std::vector<std::unique_ptr<Image>> tiles;
    for (int i = 0; i < count; ++i) {
        // With 4 across and strides of 32, tile 5 is in column 1 of row 1, at (32, 32). The 64-bit
        // products keep large strides from overflowing before the bounds test.
        int64_t left = int64_t{i % across} * xStride, top = int64_t{i / across} * yStride;
        if (left + width > picture.width || top + height > picture.height) {
            *why = "tile " + std::to_string(i) + " lies outside the " + std::to_string(picture.width) + "x" +
                   std::to_string(picture.height) + " picture";
            // One tile outside the picture discards the whole set, so a caller gets either count
            // tiles or none.
            return {};
        }
        const uint8_t* origin = picture.rgba.data() + (static_cast<size_t>(top) * picture.width + left) * 4;
        tiles.push_back(MakeImageFromRgba(origin, width, height, picture.width * 4));
    }
    return tiles;
}

namespace {

// Handles for every image, or none (all released again) when the table fills.
bool AddAll(const std::vector<SharedImage>& images, int* handles) {
    for (size_t i = 0; i < images.size(); ++i) {
        handles[i] = AddShared(images[i]);
        if (handles[i] != -1) continue;
        // Undoes the handles already given, so a failed load takes up no room in the table.
        for (size_t j = 0; j < i; ++j) ReleaseImageHandle(handles[j]);
        std::fill(handles, handles + images.size(), -1);
        return false;
    }
    return true;
}

// Counted before the decoding, so failed attempts are included; a tile set counts once.
size_t picturesDecodedByLoads = 0;

// A whole picture (an empty layout) or its tiles, through the decoded-picture store.
struct PictureSteps {
    const char* path;
    // A reference, so the caller's layout must outlive the steps; both loaders keep it in a local.
    const TileLayout& layout;

    std::vector<SharedImage> FindStamped(const std::string& stamp) { return FindStampedPictures(stamp, layout); }
    bool Read(const char* file, std::vector<uint8_t>* bytes) { return ReadFile(file, bytes); }
    void WaitForPreloader(const std::vector<uint8_t>& bytes) { WaitForPreloadedPicture(bytes); }
    std::vector<SharedImage> FindMade(const std::vector<uint8_t>& bytes, const std::string& stamp) {
        std::vector<SharedImage> images = FindDecodedPictures(bytes, layout);
        // Records the current stamp with the kept images, so FindStamped can find them by it
        // without the file's bytes.
        if (!images.empty()) StampDecodedPictures(bytes, layout, stamp);
        return images;
    }
    std::vector<SharedImage> Make(std::vector<uint8_t> bytes, const std::string& stamp) {
        std::string why;
        std::vector<SharedImage> images;
        ++picturesDecodedByLoads;
        if (layout.empty()) {
            if (std::unique_ptr<Image> image = DecodeImageFile(bytes, &why)) images.push_back(std::move(image));
        } else {
            for (auto& tile : DecodeImageTiles(bytes, layout, &why)) images.push_back(std::move(tile));
        }
        if (images.empty()) {
            if (layout.empty()) {
                Log("cannot decode image %s: %s", path, why.c_str());
            } else {
                Log("cannot cut tiles from %s: %s", path, why.c_str());
            }
            // The empty list tells the loader to return -1. Nothing is kept, so a later load tries
            // the file again.
            return images;
        }
        // The list is copied but the pixels are not: the store and the caller share them. The
        // bytes are moved, as they are not needed after this.
        KeepDecodedPictures(std::move(bytes), layout, images, stamp);
        return images;
    }
};

}  // namespace
}  // namespace kit

namespace kit {
size_t PicturesDecodedByLoads() { return picturesDecodedByLoads; }
}  // namespace kit

int LoadImageFile(const char* path, int) {
    // The empty layout stands for the whole picture, both as the store's key and in Make.
    const kit::TileLayout whole;
    kit::PictureSteps steps{path, whole};
    const std::vector<kit::SharedImage> images = kit::LoadThroughStore(path, steps);
    if (images.empty()) return -1;
    int handle = -1;
    if (!kit::AddAll(images, &handle)) kit::Log("cannot load image %s: too many images", path);
    // Still -1 when the table was full, as AddAll resets what it wrote.
    return handle;
}

int LoadImageTiles(const char* path, int allNum, int xNum, int yNum, int xSize, int ySize, int* handles, int,
                   int xStride, int yStride) {
    if (!handles || allNum <= 0) return -1;
    // Done before the other checks, so each failure from here on leaves the caller with -1 in
    // every entry.
    std::fill(handles, handles + allNum, -1);
    if (xNum <= 0 || yNum <= 0 || xSize <= 0 || ySize <= 0 || xStride < 0 || yStride < 0) {
        kit::Log("cannot cut tiles from %s: bad tile layout", path ? path : "(null)");
        return -1;
    }
    // A stride of 0 means tiles laid edge to edge. Resolving it before the layout is built lets 0
    // and the tile size itself find the same kept tiles.
    if (xStride == 0) xStride = xSize;
    if (yStride == 0) yStride = ySize;
    // yNum is only checked: the rows follow from allNum and xNum.
    const kit::TileLayout layout = {allNum, xNum, xSize, ySize, xStride, yStride};
    kit::PictureSteps steps{path, layout};
    const std::vector<kit::SharedImage> images = kit::LoadThroughStore(path, steps);
    if (images.empty()) return -1;
    if (!kit::AddAll(images, handles)) {
        kit::Log("cannot cut tiles from %s: too many images", path);
        return -1;
    }
    return 0;
}

int GetImageSize(int handle, int* width, int* height) {
    const kit::Image* image = kit::FindImage(handle);
    if (!image) return -1;
    // Either pointer may be null when the caller wants just one of the two sizes.
    if (width) *width = image->width;
    if (height) *height = image->height;
    return 0;
}

int ReleaseImage(int handle) { return kit::ReleaseImageHandle(handle); }

int ReleaseAllImages() {
    // The same order as in ReleaseImageHandle: drawings that may use the images are dealt with
    // before the handles go. Images the store also holds stay decoded.
    kit::ForgetLastFrame();
    kit::FlushDrawQueue();
    kit::Images().ReleaseAll();
    return 0;
}
