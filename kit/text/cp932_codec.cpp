/*
 * Converts between code page 932 bytes and code points by table lookup alone, keeping no state
 * between calls. Decoding finds a lead byte's position in kLeadBytes and uses it as the row of
 * kDoubleByte; encoding searches kEncodings by code point. Both are binary searches, so those
 * tables must stay sorted.
 */
#include <algorithm>
#include <iterator>

#include "kit/text/cp932_table.h"

namespace kit::cp932 {
namespace {

constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFC;

// Row of kDoubleByte for a lead byte, or -1.
int RowOf(unsigned char lead) {
    const uint8_t* end = std::end(kLeadBytes);
    const uint8_t* at = std::lower_bound(std::begin(kLeadBytes), end, lead);
    return at != end && *at == lead ? int(at - std::begin(kLeadBytes)) : -1;
}

}  // namespace

std::u32string Decode(std::string_view bytes) {
    std::u32string result;
    result.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (kSingleByte[b] != 0xFFFF) {
            result.push_back(kSingleByte[b]);
            continue;
        }
        const int row = RowOf(b);
        if (row >= 0 && i + 1 < bytes.size()) {
            const auto t = static_cast<unsigned char>(bytes[i + 1]);
            // The range test bounds the index: 0x40 to 0xFC gives columns 0 to 188 of 189.
            if (t >= kFirstTrail && t <= kLastTrail && kDoubleByte[row][t - kFirstTrail] != 0) {
                result.push_back(kDoubleByte[row][t - kFirstTrail]);
                ++i;
                continue;
            }
        }
        // Uses up the lead byte alone, so the byte after it is decoded afresh.
        result.push_back(U'\uFFFD');
    }
    return result;
}

bool Encode(std::u32string_view text, std::string* out) {
    out->clear();
    for (char32_t c : text) {
        if (c < 0x80) {
            *out += char(c);
            continue;
        }
        const Encoding* end = std::end(kEncodings);
        const Encoding* at = std::lower_bound(std::begin(kEncodings), end, c,
                                              [](const Encoding& e, char32_t v) { return e.codePoint < v; });
        // On failure *out keeps the characters encoded so far.
        if (at == end || at->codePoint != c) return false;
        // Lead byte first: 0x82A0 goes out as 0x82, 0xA0.
        if (at->code >= 0x100) *out += char(at->code >> 8);
        *out += char(at->code & 0xFF);
    }
    return true;
}

}  // namespace kit::cp932
