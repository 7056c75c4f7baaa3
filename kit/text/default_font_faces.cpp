#include "kit/text/default_font_faces.h"

#include <iterator>

#include "kit/log.h"

namespace kit {

bool DefaultFontFaces::StartFreeType() {
    if (FT_Init_FreeType(&library_) == 0) return true;
    library_ = nullptr;
    Log("default font: FreeType does not start");
    return false;
}

#ifndef __EMSCRIPTEN__
namespace {

bool Covers(FcPattern* font, char32_t c) {
    FcCharSet* charset = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, c);
}

std::string FamilyOf(FcPattern* font) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) return "?";
    return reinterpret_cast<const char*>(family);
}

}  // namespace

std::unique_ptr<DefaultFontFaces> DefaultFontFaces::Find() {
    std::unique_ptr<DefaultFontFaces> f(new DefaultFontFaces);
    if (!f->StartFreeType()) return nullptr;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) return nullptr;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Trimmed: a face that adds no character over the ones before it could
    // never be a fallback.
    f->candidates_ = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!f->candidates_ || f->candidates_->nfont == 0) {
        Log("default font: fontconfig knows no font face");
        return nullptr;
    }
    f->opened_.assign(static_cast<size_t>(f->candidates_->nfont), nullptr);
    f->tried_.assign(f->opened_.size(), false);

    const char32_t kKana = U'あ';
    for (bool needKana : {true, false}) {
        for (size_t i = 0; i < f->opened_.size() && !f->primary_; ++i) {
            if (needKana && !Covers(f->candidates_->fonts[i], kKana)) continue;
            if (FT_Face face = f->Open(i)) {
                f->primary_ = face;
                f->primaryIndex_ = i;
            }
        }
        if (f->primary_) break;
    }
    if (!f->primary_) {
        Log("default font: no font face opens");
        return nullptr;
    }
    if (!Covers(f->candidates_->fonts[f->primaryIndex_], kKana))
        Log("default font: no Japanese face installed; using %s", FamilyOf(f->candidates_->fonts[f->primaryIndex_]).c_str());
    return f;
}

DefaultFontFaces::~DefaultFontFaces() {
    for (FT_Face face : opened_)
        if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
    if (candidates_) FcFontSetDestroy(candidates_);
}
#endif

#ifdef __EMSCRIPTEN__
// The same files at the same paths as on a Debian desktop: the web page
// places them there, and the wasm runner under node reads the host's own.
static const char* const kBundledFaces[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

std::unique_ptr<DefaultFontFaces> DefaultFontFaces::Find() {
    std::unique_ptr<DefaultFontFaces> f(new DefaultFontFaces);
    if (!f->StartFreeType()) return nullptr;
    f->candidates_.assign(std::begin(kBundledFaces), std::end(kBundledFaces));
    f->opened_.assign(f->candidates_.size(), nullptr);
    f->tried_.assign(f->opened_.size(), false);
    for (size_t i = 0; i < f->opened_.size() && !f->primary_; ++i) {
        if (FT_Face face = f->Open(i)) {
            f->primary_ = face;
            f->primaryIndex_ = i;
        }
    }
    if (!f->primary_) {
        Log("default font: none of the bundled faces opens");
        return nullptr;
    }
    return f;
}

DefaultFontFaces::~DefaultFontFaces() {
    for (FT_Face face : opened_)
        if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
}

bool DefaultFontFaces::Covers(size_t index, char32_t c) {
    FT_Face face = Open(index);
    return face && FT_Get_Char_Index(face, c) != 0;
}

FT_Face DefaultFontFaces::Open(size_t index) {
    if (tried_[index]) return opened_[index];
    tried_[index] = true;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, candidates_[index].c_str(), 0, &face) != 0) return nullptr;
#else
FT_Face DefaultFontFaces::Open(size_t index) {
    if (tried_[index]) return opened_[index];
    tried_[index] = true;
    FcPattern* font = candidates_->fonts[index];
    FcChar8* file = nullptr;
    int faceIndex = 0;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex);
    // Bitmap-only faces come in a few fixed sizes; the game asks for any size.
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), faceIndex, &face) != 0) return nullptr;
#endif
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels_)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    opened_[index] = face;
    return face;
}

void DefaultFontFaces::SetPixelSize(int pixels) {
    pixels_ = pixels;
    for (FT_Face face : opened_)
        if (face) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
}

DefaultFontFaces::Choice DefaultFontFaces::FaceFor(char32_t c) {
    auto known = choices_.find(c);
    if (known != choices_.end()) return known->second;
    Choice choice;
    if (FT_UInt glyph = FT_Get_Char_Index(primary_, c)) {
        choice = {primary_, glyph};
    } else {
        for (size_t i = 0; i < opened_.size(); ++i) {
#ifdef __EMSCRIPTEN__
            if (i == primaryIndex_ || !Covers(i, c)) continue;
#else
            if (i == primaryIndex_ || !Covers(candidates_->fonts[i], c)) continue;
#endif
            FT_Face face = Open(i);
            FT_UInt glyph = face ? FT_Get_Char_Index(face, c) : 0;
            if (glyph) {
                choice = {face, glyph};
                break;
            }
        }
    }
    choices_.emplace(c, choice);
    return choice;
}

}  // namespace kit
