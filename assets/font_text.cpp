// The kit's text operations on font data files, and ReleaseFont, the kit's
// one release operation for handles of every kind.
#include "assets/font_text.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bytes_keyed_store.h"
#include "kit/draw/backscreen.h"
#include "kit/draw/frame_record.h"
#include "kit/files.h"
#include "kit/log.h"
#include "kit/text/default_font.h"
#include "kit/handles.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "kit/store_load.h"

namespace kit {
namespace {

struct FontHandle {
    std::shared_ptr<assets::Font> font;
};

// The default font holds one of the handles.
HandleTable<FontHandle>& Fonts() {
    static HandleTable<FontHandle> table(HandleKind::Font, kMaxFontHandles - 1);
    return table;
}

size_t fontFilesParsed = 0;

// Fonts parsed lately, kept by their file's bytes and outline: scene after
// scene loads the same few files, and the largest took milliseconds to parse
// in the frame of its hand-over. Handles of the same font share it, glyph
// cache included, which draws the same. Game thread only.
// Counted by their file's bytes alone.
using ParsedFonts = BytesKeyedStore<int, std::shared_ptr<assets::Font>>;

ParsedFonts& Parsed() {
    static ParsedFonts parsed(kDefaultParsedFontBudget);
    return parsed;
}

class BackScreenSink final : public assets::GlyphSink {
public:
    BackScreenSink(uint32_t colour, uint32_t edgeColour)
        : colour_(ApplyBrightness(colour)), edgeColour_(ApplyBrightness(edgeColour)) {}
    void Paint(int x, int y, const assets::CoverageMask& mask, bool outline) override {
        PaintCoverageRuns(x, y, mask.width, mask.height, mask.runs.data(), mask.runs.size(), mask.pixels.data(),
                          mask.width, outline ? edgeColour_ : colour_);
    }

private:
    uint32_t colour_, edgeColour_;
};

// A font file through the parsed-font store. Quiet, for the preload: the
// load that needs a font it could not make says what is wrong with it.
struct FontSteps {
    const char* path;
    int edgeSize;
    bool quiet;

    std::shared_ptr<assets::Font> FindStamped(const std::string& stamp) {
        const auto* parsed = Parsed().FindStamped(stamp, edgeSize);
        return parsed ? *parsed : nullptr;
    }
    bool Read(const char* file, std::vector<uint8_t>* bytes) {
        std::string why;
        try {
            if (quiet) return file && CurrentFileLayer().ReadAll(file, bytes, &why);
            if (ReadFile(file, bytes)) return true;
            Log("Font Data File Open Error : %s", file ? file : "(null)");
        } catch (const std::bad_alloc&) {
            if (!quiet) Log("Font Data File Load : Memory Alloc Error : %s", file);
        }
        return false;
    }
    void WaitForPreloader(const std::vector<uint8_t>&) {}  // fonts are preloaded on this thread
    std::shared_ptr<assets::Font> FindMade(const std::vector<uint8_t>& bytes, const std::string& stamp) {
        const auto* parsed = Parsed().Find(bytes, edgeSize);
        if (!parsed) return nullptr;
        Parsed().AddStamp(bytes, edgeSize, stamp);
        return *parsed;
    }
    std::shared_ptr<assets::Font> Make(std::vector<uint8_t> bytes, const std::string& stamp) {
        std::vector<uint8_t> kept = bytes;
        ++fontFilesParsed;
        std::string why;
        std::shared_ptr<assets::Font> font =
            assets::Font::FromBytes(std::move(bytes), edgeSize, path, quiet ? &why : nullptr);
        if (!font) return nullptr;
        // A load finds a preloaded font parsed and has nothing to say, so the
        // preload tells what it passed over.
        if (!why.empty()) Log("Font Data File Load : %s : %s", path, why.c_str());
        Parsed().Keep(std::move(kept), edgeSize, font, 0, stamp);
        return font;
    }
};

// Formatted text for the F variants, cut at 2047 bytes: on the stack, since
// the game formats its texts every frame.
struct FormatBuffer {
    char text[2048];
    FormatBuffer(const char* format, va_list args) {
        text[0] = '\0';
        if (format) std::vsnprintf(text, sizeof text, format, args);
    }
};

}  // namespace

assets::Font* FontOfHandle(int handle) {
    FontHandle* h = Fonts().Get(handle);
    return h ? h->font.get() : nullptr;
}

void SetParsedFontBudget(size_t bytes) { Parsed().SetBudget(bytes); }

void PreloadFonts(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        FontSteps steps{path.c_str(), 0, true};
        LoadThroughStore(path.c_str(), steps);
    }
}
size_t FontFilesParsed() { return fontFilesParsed; }

int LiveFontCount() { return Fonts().LiveCount(); }

int LayOutFontText(int handle, std::string_view text, int x, int y, assets::GlyphSink* sink) {
    assets::Font* font = FontOfHandle(handle);
    if (!font) return -1;
    return font->LayOut(text, x, y, sink);
}

}  // namespace kit

int LoadFontFile(const char* path, int edgeSize) {
    auto& fonts = kit::Fonts();
    if (fonts.LiveCount() >= kit::kMaxFontHandles - 1) return -1;
    auto handle = std::make_unique<kit::FontHandle>();
    kit::FontSteps steps{path, edgeSize, false};
    handle->font = kit::LoadThroughStore(path, steps);
    if (!handle->font) return -1;
    return fonts.Add(std::move(handle));
}

int DrawFontText(int x, int y, const char* text, unsigned int colour, int fontHandle, unsigned int edgeColour,
                 int /*vertical: laid out horizontally; the game never asks otherwise*/) {
    if (fontHandle == kDefaultFont) return DrawDefaultText(x, y, text, colour, edgeColour);
    if (!kit::FontOfHandle(fontHandle)) return -1;
    if (!text || !*text || kit::TextHidden()) return 0;
    std::string copy = text;
    kit::CallKey key(kit::DrawCall::DrawFontText);
    key.Add(int64_t{x}).Add(int64_t{y}).Add(copy).Add(int64_t{colour}).Add(int64_t{fontHandle}).Add(int64_t{edgeColour});
    return kit::RecordDrawing(key, [=, copy = std::move(copy)] {
        kit::BackScreenSink sink(colour, edgeColour);
        kit::LayOutFontText(fontHandle, copy, x, y, &sink);
        return 0;
    });
}

int DrawFontTextF(int x, int y, unsigned int colour, int fontHandle, const char* format, ...) {
    if (fontHandle != kDefaultFont && !kit::FontOfHandle(fontHandle)) return -1;
    va_list args;
    va_start(args, format);
    const kit::FormatBuffer buffer(format, args);
    va_end(args);
    return DrawFontText(x, y, buffer.text, colour, fontHandle, 0, 0);
}

int MeasureFontTextF(int fontHandle, const char* format, ...) {
    if (!kit::FontOfHandle(fontHandle)) return -1;
    va_list args;
    va_start(args, format);
    const kit::FormatBuffer buffer(format, args);
    va_end(args);
    return kit::LayOutFontText(fontHandle, buffer.text, 0, 0, nullptr);
}

int CanDrawFontText(int fontHandle, const char* text) {
    assets::Font* font = kit::FontOfHandle(fontHandle);
    if (!font || !text) return -1;
    for (const assets::TextChar& c : font->Decode(text))
        if (c.code != '\n' && !font->file().Find(c.code)) return 0;
    return 1;
}

int ReleaseFont(int handle) {
    kit::ForgetLastFrame();
    switch (kit::KindOfHandle(handle)) {
        case kit::HandleKind::Font: return kit::Fonts().Release(handle) ? 0 : -1;
        case kit::HandleKind::Image: return kit::ReleaseImageHandle(handle);
        case kit::HandleKind::Sound: return ReleaseSound(handle);
    }
    return -1;
}

int ReleaseAllFonts() {
    kit::ForgetLastFrame();
    kit::Fonts().ReleaseAll();
    return 0;
}
