/*
 * Opens candidate font files only when needed, settles on one primary face and tells callers which
 * face and glyph draw a character. Find has to succeed first, because FaceFor uses the primary
 * face without a check. Covers and Open work on the same per-candidate state, and FaceFor keeps
 * its answers for later calls.
 */
#include "kit/text/default_font_faces.h"

#include "kit/log.h"

namespace kit {

bool DefaultFontFaces::StartFreeType() {
    if (FT_Init_FreeType(&library_) == 0) return true;
    library_ = nullptr;
    Log("default font: FreeType does not start");
    return false;
}

std::unique_ptr<DefaultFontFaces> DefaultFontFaces::Find() {
    std::unique_ptr<DefaultFontFaces> f(new DefaultFontFaces);
    if (!f->StartFreeType()) return nullptr;
    std::string why;
    f->candidates_ = backend::DefaultFontFaceFiles(&why);
    if (f->candidates_.empty()) {
        Log("default font: %s", why.c_str());
        return nullptr;
    }
    f->opened_.assign(f->candidates_.size(), nullptr);
    f->tried_.assign(f->opened_.size(), false);

    const char32_t kKana = U'あ';
    // Two passes over the same order: first only candidates that cover the kana, then whichever
    // opens. With A lacking kana and B having it, B wins; if B does not open, the second pass
    // takes A.
    for (bool needKana : {true, false}) {
        for (size_t i = 0; i < f->opened_.size() && !f->primary_; ++i) {
            if (needKana && !f->Covers(i, kKana)) continue;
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
    if (!f->Covers(f->primaryIndex_, kKana))
        Log("default font: no Japanese face installed; using %s", f->candidates_[f->primaryIndex_].family.c_str());
    return f;
}

// Faces go before the library that owns them; primary_ and choices_ only borrow pointers from
// opened_.
DefaultFontFaces::~DefaultFontFaces() {
    for (FT_Face face : opened_)
        if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
}

bool DefaultFontFaces::Covers(size_t index, char32_t c) {
    if (candidates_[index].covers) return candidates_[index].covers(c);
    FT_Face face = Open(index);
    return face && FT_Get_Char_Index(face, c) != 0;
}

FT_Face DefaultFontFaces::Open(size_t index) {
    if (tried_[index]) return opened_[index];
    // Marked before the attempt, so a file that fails stays null and is not tried again.
    tried_[index] = true;
    const backend::FontFace& candidate = candidates_[index];
    if (candidate.file.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, candidate.file.c_str(), candidate.index, &face) != 0) return nullptr;
    // A face opened late takes the size last set, so a fallback matches faces already open.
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
    // Glyph index 0 means the face lacks the character.
    if (FT_UInt glyph = FT_Get_Char_Index(primary_, c)) {
        choice = {primary_, glyph};
    } else {
        for (size_t i = 0; i < opened_.size(); ++i) {
            if (i == primaryIndex_ || !Covers(i, c)) continue;
            FT_Face face = Open(i);
            FT_UInt glyph = face ? FT_Get_Char_Index(face, c) : 0;
            if (glyph) {
                choice = {face, glyph};
                break;
            }
        }
    }
    // A miss is stored too, as a null face, which spares searching the candidates again.
    choices_.emplace(c, choice);
    return choice;
}

}  // namespace kit
