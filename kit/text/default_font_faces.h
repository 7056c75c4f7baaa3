// The faces behind the kit's default font: the first Japanese-capable face
// the platform offers (backend.h: fontconfig's order on the desktop, the
// faces the page brings in a browser), and for a character that face lacks,
// the first face after it that has it, rather than an empty box.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/backend.h"

namespace kit {

class DefaultFontFaces final {
public:
    // Null, with the reason logged, when the system has no usable face.
    static std::unique_ptr<DefaultFontFaces> Find();
    ~DefaultFontFaces();
    DefaultFontFaces(const DefaultFontFaces&) = delete;
    DefaultFontFaces& operator=(const DefaultFontFaces&) = delete;

    // Every face, opened now or later, renders at this many pixels per em.
    void SetPixelSize(int pixels);
    FT_Face Primary() const { return primary_; }

    struct Choice {
        FT_Face face = nullptr;  // null when no face has the character
        FT_UInt glyph = 0;
    };
    Choice FaceFor(char32_t c);

private:
    DefaultFontFaces() = default;
    FT_Face Open(size_t index);
    bool Covers(size_t index, char32_t c);
    // false, logged, when FreeType does not start.
    bool StartFreeType();

    FT_Library library_ = nullptr;
    std::vector<backend::FontFace> candidates_;  // best first
    std::vector<FT_Face> opened_;                // parallel to candidates_, null until needed
    std::vector<bool> tried_;
    FT_Face primary_ = nullptr;
    size_t primaryIndex_ = 0;
    int pixels_ = 16;
    std::unordered_map<char32_t, Choice> choices_;
};

}  // namespace kit
