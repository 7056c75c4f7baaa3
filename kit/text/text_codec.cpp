/*
 * Converts byte strings between Windows code pages and Unicode, through iconv or, where the
 * backend reports iconv has no code page 932, through the cp932 table. DecodeToCodePoints does the
 * decoding, and DecodeToUtf8 packs its result into UTF-8. EncodeFromUtf8 hands UTF-8 straight to
 * iconv, and goes through code points only for the table. Converters sit in one cache shared by
 * the whole process, whose mutex is held from lookup until the conversion ends.
 */
#include "kit/text/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "kit/backend.h"
#include "kit/text/cp932_table.h"

namespace kit {
namespace {

// One converter per code page and direction, opened once: iconv_open is far
// too slow to pay per string drawn every frame.
class ConverterCache {
public:
    ~ConverterCache() {
        for (auto& [key, cd] : converters_) iconv_close(cd);
    }
    // Call with mutex held. A failed open is returned but not stored, so the next call tries
    // again.
    iconv_t Get(const char* to, const char* from) {
        std::string key = std::string(to) + "<" + from;
        auto it = converters_.find(key);
        if (it != converters_.end()) return it->second;
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
        converters_.emplace(key, cd);
        return cd;
    }
    // Guards the converters as well as the map: each carries conversion state, so two threads must
    // not use one at once.
    std::mutex mutex;

private:
    std::map<std::string, iconv_t> converters_;
};

ConverterCache& Cache() {
    static ConverterCache cache;
    return cache;
}

bool IsValid(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

}  // namespace

const char* IconvNameOfCodePage(int codePage) {
    switch (codePage) {
        // Both directions compare this exact spelling to choose the table; another alias would
        // bypass it.
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 1200: return "UTF-16LE";
        case 1201: return "UTF-16BE";
        case 1250: return "CP1250";
        case 1251: return "CP1251";
        case 1252: return "CP1252";
        case 20127: return "ASCII";
        case 28591: return "ISO-8859-1";
        case 65001: return "UTF-8";
        default: return nullptr;
    }
}

std::u32string DecodeToCodePoints(std::string_view bytes, int codePage) {
    std::u32string result;
    if (bytes.empty()) return result;
    const char* name = IconvNameOfCodePage(codePage);
    if (!name) name = "CP932";
    // Tested after the fallback, so unknown code pages reach the table too.
    if (std::string_view(name) == "CP932" && !backend::IconvHasCodePage932()) return cp932::Decode(bytes);
    std::lock_guard<std::mutex> lock(Cache().mutex);
    iconv_t cd = Cache().Get("UTF-32LE", name);
    if (!IsValid(cd)) {
        for (unsigned char c : bytes) result.push_back(c < 0x80 ? c : 0xFFFD);
        return result;
    }
    // Clears any state the previous user of this shared converter left behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> out(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = out.size();
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        size_t produced = out.size() - outLeft;
        // Joins little-endian bytes whatever the host's order: 42 30 00 00 becomes U+3042.
        for (size_t i = 0; i + 4 <= produced; i += 4) {
            char32_t cp = static_cast<unsigned char>(out[i]) | (static_cast<unsigned char>(out[i + 1]) << 8) |
                          (static_cast<unsigned char>(out[i + 2]) << 16) |
                          (static_cast<char32_t>(static_cast<unsigned char>(out[i + 3])) << 24);
            result.push_back(cp);
        }
        if (rc == static_cast<size_t>(-1)) {
            // The output so far is already in result and iconv has advanced in, so the loop
            // resumes with an emptied buffer.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a cut multi-byte character): skip one byte.
            result.push_back(U'\uFFFD');
            // iconv stops at the start of the bad sequence, so this step guarantees progress.
            // UTF-8 E3 81 41 gives U+FFFD, U+FFFD, then A.
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return result;
}

std::string DecodeToUtf8(std::string_view bytes, int codePage) {
    if (codePage == kCodePageUtf8) return std::string(bytes);
    std::string utf8;
    for (char32_t cp : DecodeToCodePoints(bytes, codePage)) {
        if (cp < 0x80) {
            utf8 += char(cp);
        } else if (cp < 0x800) {
            utf8 += char(0xC0 | cp >> 6);
            utf8 += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+3042 gives E3 81 82.
            utf8 += char(0xE0 | cp >> 12);
            utf8 += char(0x80 | ((cp >> 6) & 0x3F));
            utf8 += char(0x80 | (cp & 0x3F));
        } else {
            utf8 += char(0xF0 | cp >> 18);
            utf8 += char(0x80 | ((cp >> 12) & 0x3F));
            utf8 += char(0x80 | ((cp >> 6) & 0x3F));
            utf8 += char(0x80 | (cp & 0x3F));
        }
    }
    return utf8;
}

// utf8 must not view *out, which is cleared before the text is read. Unlike decoding, an unknown
// code page fails here.
bool EncodeFromUtf8(std::string_view utf8, int codePage, std::string* out) {
    out->clear();
    if (utf8.empty()) return true;
    const char* name = IconvNameOfCodePage(codePage);
    if (!name) return false;
    if (std::string_view(name) == "CP932" && !backend::IconvHasCodePage932()) {
        std::u32string text;
        // Runs before the lock below, because DecodeToCodePoints may take the same non-recursive
        // mutex.
        for (char32_t c : DecodeToCodePoints(utf8, kCodePageUtf8)) {
            if (c == U'\uFFFD') return false;
            text.push_back(c);
        }
        return cp932::Encode(text, out);
    }
    std::lock_guard<std::mutex> lock(Cache().mutex);
    iconv_t cd = Cache().Get(name, "UTF-8");
    if (!IsValid(cd)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(utf8.size() * 4 + 16);
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    // Other nonzero results count inexact conversions and pass; *out is filled only after success.
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    out->assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

}  // namespace kit
