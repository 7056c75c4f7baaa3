// The browser build decodes Shift-JIS with its own table; it must read every
// byte sequence and write every character exactly as glibc's iconv does here.
#include "kit/text/cp932_table.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/text/text_codec.h"

namespace {

std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | c >> 6);
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | c >> 12);
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(Cp932Table, DecodesEveryOneAndTwoByteSequenceAsIconv) {
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, char(a));
        ASSERT_EQ(kit::cp932::Decode(one), kit::DecodeToCodePoints(one, 932)) << "byte " << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two{char(a), char(b)};
            ASSERT_EQ(kit::cp932::Decode(two), kit::DecodeToCodePoints(two, 932)) << "bytes " << a << " " << b;
        }
    }
    const std::string mixed = "A\x82\xA0\xB1\x81\x82\x82";  // a bad trail, then a cut character
    EXPECT_EQ(kit::cp932::Decode(mixed), kit::DecodeToCodePoints(mixed, 932));
}

TEST(Cp932Table, EncodesEveryBasicPlaneCharacterAsIconv) {
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        std::string expected, actual;
        const bool known = kit::EncodeFromUtf8(Utf8Of(c), 932, &expected);
        ASSERT_EQ(kit::cp932::Encode(std::u32string(1, c), &actual), known) << "U+" << std::hex << unsigned(c);
        if (known) {
            ASSERT_EQ(actual, expected) << "U+" << std::hex << unsigned(c);
        }
    }
}

}  // namespace
