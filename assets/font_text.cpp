// The kit's text operations on font data files, and ReleaseFont, the kit's
// one release operation for handles of every kind.
#include "assets/font_text.h"

#include <cstdarg>
#include <cstdio>

#include "kit/draw/backscreen.h"
#include "kit/text/default_font.h"
#include "kit/handles.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"

namespace kit {
namespace {

// The default font holds one of the handles.
HandleTable<assets::Font>& Fonts() {
    static HandleTable<assets::Font> table(HandleKind::Font, kMaxFontHandles - 1);
    return table;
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

// Formatted text for the F variants: at most 2047 bytes, as the kit always did.
struct FormatBuffer {
    char text[2048];
    FormatBuffer(const char* format, va_list args) {
        text[0] = '\0';
        if (format) std::vsnprintf(text, sizeof text, format, args);
    }
};

}  // namespace

assets::Font* FontOfHandle(int handle) { return Fonts().Get(handle); }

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
    std::unique_ptr<assets::Font> font = assets::Font::Load(path, edgeSize);
    if (!font) return -1;
    return fonts.Add(std::move(font));
}

int DrawFontText(int x, int y, const char* text, unsigned int colour, int fontHandle, unsigned int edgeColour,
                 int /*vertical: laid out horizontally; the game never asks otherwise*/) {
    if (fontHandle == kDefaultFont) return DrawDefaultText(x, y, text, colour, edgeColour);
    if (!kit::FontOfHandle(fontHandle)) return -1;
    if (!text || !*text || kit::TextHidden()) return 0;
    kit::BackScreenSink sink(colour, edgeColour);
    kit::LayOutFontText(fontHandle, text, x, y, &sink);
    return 0;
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

int ReleaseFont(int handle) {
    switch (kit::KindOfHandle(handle)) {
        case kit::HandleKind::Font: return kit::Fonts().Release(handle) ? 0 : -1;
        case kit::HandleKind::Image: return kit::ReleaseImageHandle(handle);
        case kit::HandleKind::Sound: return ReleaseSound(handle);
    }
    return -1;
}

int ReleaseAllFonts() {
    kit::Fonts().ReleaseAll();
    return 0;
}
