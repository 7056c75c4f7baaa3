/*
 * Runs the kit's text decoding over a table of byte strings in several code pages, then takes one
 * UTF-8 string into Shift-JIS and back. Bytes that form no character are expected as U+FFFD.
 */
#include "kit/text/text_codec.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    int codePage;
    std::u32string expected;
};

TEST(TextCodec, DecodesCodePages) {
    // "\xFF" "B" is written as two literals because B is a hex digit and would join the escape.
    // The UTF-16 bytes need an explicit length, since they contain a zero.
    const DecodeCase cases[] = {
        {"ascii", "AB 1", 932, U"AB 1"},
        {"kana and kanji", "\x82\xD2\x82\xBD\x83\x7B\x83\x62\x83\x4E\x83\x58\x95\x97", 932, U"ぴたボックス風"},
        {"half-width katakana", "\xB1", 932, U"ｱ"},
        {"ideographic space", "\x81\x40", 932, U"\u3000"},
        {"cut double-byte character", "A\x82", 932, U"A\uFFFD"},
        {"invalid lead byte", "\xFF" "B", 932, U"\uFFFDB"},
        {"utf-8 beyond the basic plane", "\xF0\x9F\x98\x80", 65001, U"\U0001F600"},
        {"utf-16 surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), 1200, U"\U0001F600"},
        {"unknown code page reads as Shift-JIS", "\x82\xA0", 12345, U"あ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::DecodeToCodePoints(c.bytes, c.codePage), c.expected) << c.name;
    }
}

TEST(TextCodec, EncodesUtf8IntoShiftJisAndBack) {
    std::string sjis;
    ASSERT_TRUE(kit::EncodeFromUtf8("ぴたぴた123", 932, &sjis));
    EXPECT_EQ(sjis, "\x82\xD2\x82\xBD\x82\xD2\x82\xBD" "123");
    EXPECT_EQ(kit::DecodeToCodePoints(sjis, 932), U"ぴたぴた123");
    // Shift-JIS has no emoji, so the call must report failure.
    EXPECT_FALSE(kit::EncodeFromUtf8("\U0001F600", 932, &sjis));
}

}  // namespace
