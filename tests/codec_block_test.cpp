/*
 * Checks DecodeCodecBlock on blocks whose contents are known, and EncodeCodecBlock by decoding
 * what it wrote. Block, Match and Concat put blocks together by hand; Decode asks for the size,
 * decodes, and watches the bytes past the output. The decoder has several paths chosen by a shared
 * setting, and each test that forces a path sets kAuto again at its end, so that later tests run
 * what the CPU would normally use. Random data comes from fixed seeds, so a failure can be
 * repeated.
 */
#include "assets/codec_block.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/codec_block_writer.h"

namespace {

using assets::BlockStatus;
using assets::DecodeCodecBlock;
using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A block from a hand-written body: the header is filled in around it.
Bytes Block(uint32_t unpacked, uint8_t escape, const Bytes& body) {
    // The header is nine bytes: the unpacked size in bytes 0 to 3, lowest byte first (260 is 04 01
    // 00 00), the packed size in 4 to 7, zero until it is filled in below, and the escape byte in
    // 8.
    Bytes block = {uint8_t(unpacked), uint8_t(unpacked >> 8), uint8_t(unpacked >> 16), uint8_t(unpacked >> 24), 0, 0, 0,
                   0, escape};
    // The packed size counts the header too: a body of 3 bytes gives 12, an empty one gives 9.
    const uint32_t packed = uint32_t(9 + body.size());
    for (int i = 0; i < 4; ++i) block[4 + i] = uint8_t(packed >> (8 * i));
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

// The width is the number of distance bytes. The caller chooses it, so a test can also write a
// distance in a wider field than it needs.
Bytes Match(uint8_t escape, uint32_t length, uint32_t distance, int width) {
    Bytes out;
    tools::AppendCodecMatch(&out, escape, length, distance, width);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Decodes into a buffer with guard bytes after the capacity, checking that none changed.
Bytes Decode(const Bytes& block, size_t slack = 64) {
    // With a null output the call only reports the unpacked size, which then sizes the buffer.
    const assets::BlockResult query = DecodeCodecBlock(block.data(), block.size(), nullptr, 0);
    EXPECT_TRUE(query.ok());
    Bytes out(query.size + slack, 0xCD);
    // The capacity passed is query.size, not the buffer's full length, so the slack bytes lie
    // beyond what the decoder may write.
    const assets::BlockResult r = DecodeCodecBlock(block.data(), block.size(), out.data(), query.size);
    EXPECT_TRUE(r.ok()) << assets::DescribeBlockStatus(r.status);
    EXPECT_EQ(r.size, query.size);
    for (size_t i = query.size; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCD) << "wrote past the output at " << i;
    out.resize(query.size);
    return out;
}

TEST(CodecBlock, HandMadeBlocksDecodeAsWritten) {
    const uint8_t e = 0x80;
    struct Case {
        const char* what;
        Bytes block;
        Bytes expected;
    };
    Bytes abc = ToBytes("abc");
    // A match is the escape, a code, an optional length byte and the distance less one, so 0xFF
    // means 256. The code's upper five bits hold the length less four: 0x80 >> 3 = 16 gives 20,
    // and 0x08 >> 3 = 1 gives 5. Its lowest two bits hold the width less one. A code equal to or
    // above the escape is raised by one, so a doubled escape can only mean the byte itself. Where
    // the distance is shorter than the length, the match repeats bytes it has just written: 10
    // bytes at distance 3 turn abc into abcabcabcabca.
    const Case cases[] = {
        {"packed size 9 decodes to nothing", Block(0, e, {}), {}},
        {"literals", Block(3, e, abc), abc},
        {"doubled escape is the escape byte", Block(3, e, {'x', e, e, 'y'}), {'x', e, 'y'}},
        {"distance 3 length 10 after abc", Block(13, e, Concat({abc, Match(e, 10, 3, 1)})), ToBytes("abcabcabcabca")},
        {"distance 1 length 8195", Block(8196, e, Concat({{'z'}, Match(e, 8195, 1, 1)})), Bytes(8196, 'z')},
        // c = 0: length 4, one distance byte; c = 1: two distance bytes.
        {"distance 256 in one byte", Block(260, e, Concat({Bytes(255, 7), {9, e, 0x00, 0xFF}})),
         Concat({Bytes(255, 7), {9, 7, 7, 7, 7}})},
        {"distance 256 in a wider field", Block(260, e, Concat({Bytes(255, 7), {9, e, 0x01, 0xFF, 0x00}})),
         Concat({Bytes(255, 7), {9, 7, 7, 7, 7}})},
        // c = 0x80 (length 20, one distance byte) lies one above the escape 0x80: code byte 0x81.
        {"code byte above the escape", Block(24, e, Concat({ToBytes("abcd"), {e, 0x81, 3}})),
         ToBytes("abcdabcdabcdabcdabcdabcd")},
        // code byte 0x08 lies below the escape: c = 8, length 5, distance 1.
        {"code byte below the escape", Block(6, e, {'q', e, 0x08, 0x00}), Bytes(6, 'q')},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.block), c.expected) << c.what;
}

// Each fast path the CPU has; the messages name the one that ran.
const assets::CodecBlockPath kPaths[] = {assets::CodecBlockPath::kAvx2, assets::CodecBlockPath::kSse2};

const char* PathInUse() {
    switch (assets::CodecBlockPathInUse()) {
    case assets::CodecBlockPath::kAvx2: return "AVX2";
    case assets::CodecBlockPath::kSse2: return "SSE2";
    default: return "the plain loop";
    }
}

// A CPU without AVX2 runs the AVX2 cases as SSE2: that is said, not hidden.
TEST(CodecBlock, TheAvx2PathRunsWhereTheCpuHasIt) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    // The fast path is expected only where all three features are present together.
    const bool haveAvx2 =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    // Forcing SSE2 first shows that kAuto chooses afresh and does not simply keep the path forced
    // before it.
    assets::ForceCodecBlockPath(assets::CodecBlockPath::kSse2);
    EXPECT_EQ(assets::CodecBlockPathInUse(), assets::CodecBlockPath::kSse2);
    assets::ForceCodecBlockPath(assets::CodecBlockPath::kAuto);
    EXPECT_EQ(assets::CodecBlockPathInUse(), haveAvx2 ? assets::CodecBlockPath::kAvx2 : assets::CodecBlockPath::kSse2);
    // The skip comes after the checks above, so those still count on a CPU without AVX2.
    if (!haveAvx2) GTEST_SKIP() << "this CPU has no AVX2 (with BMI1 and BMI2): only the SSE2 path is tested";
#else
    GTEST_SKIP() << "not x86-64: only the plain loop is tested";
#endif
}

// The decoder looks for escapes 64 source bytes at a time and copies runs in
// 32- and 64-byte blocks: an escaped escape byte and a match at every place
// around those blocks, an output that runs out long before the source, and a
// run longer than the output, on every path.
TEST(CodecBlock, TokensAtEveryPlaceAroundTheBlockCopies) {
    const uint8_t e = 0x80;
    Bytes letters(400);
    // The letters repeat every 23 bytes, which divides neither 32 nor 64, so a block copied from
    // one block too early or too late shows up as wrong letters. None of them equals the escape.
    for (size_t i = 0; i < letters.size(); ++i) letters[i] = uint8_t('a' + i % 23);
    for (assets::CodecBlockPath forced : kPaths) {
        assets::ForceCodecBlockPath(forced);
        const char* path = PathInUse();
        // Starts at 1 because a match at distance 1 needs a byte before it. Up to 199, the token
        // crosses the 64-byte borders at 64, 128 and 192.
        for (size_t at = 1; at < 200; ++at) {
            const Bytes before(letters.begin(), letters.begin() + long(at));
            const Bytes after(letters.begin() + long(at), letters.begin() + 300);
            // The 300 letters and one escape byte make 301; with the match of 20 below they make
            // 320.
            EXPECT_EQ(Decode(Block(301, e, Concat({before, {e, e}, after}))), Concat({before, {e}, after}))
                << path << ", escaped escape at " << at;
            EXPECT_EQ(Decode(Block(320, e, Concat({before, Match(e, 20, 1, 1), after}))),
                      Concat({before, Bytes(20, before.back()), after}))
                << path << ", match at " << at;
        }
        // 600 escape bytes are 300 pairs, each standing for one byte, so the source is twice as
        // long as the output.
        const Bytes escapes(600, e);
        EXPECT_EQ(Decode(Block(300, e, escapes)), Bytes(300, e)) << path;
        Bytes out(250 + 64, 0xCD);
        // The header promises 250 bytes while the body holds 400 letters: the decoder has to stop
        // at 250, report the mismatch and leave the 64 guard bytes alone.
        const Bytes tooLong = Block(250, e, letters);
        EXPECT_EQ(DecodeCodecBlock(tooLong.data(), tooLong.size(), out.data(), 250).status, BlockStatus::kSizeMismatch)
            << path;
        EXPECT_EQ(Bytes(out.begin() + 250, out.end()), Bytes(64, 0xCD)) << path << ": wrote past the output";
    }
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even
    // after a failed comparison.
    assets::ForceCodecBlockPath(assets::CodecBlockPath::kAuto);
}

// Already compressed data: escaped escapes at random gaps, so that window
// after window holds one at a different place, with now and then two or
// three escapes in a row and a match between them, on every path.
TEST(CodecBlock, SparseEscapesWindowAfterWindow) {
    const uint8_t e = 0x80;
    std::mt19937 random(7);
    Bytes body, expected;
    while (expected.size() < 40000) {
        // Gaps run from 0 to 149 bytes, so a 64-byte window may hold no escape, one or several.
        for (size_t gap = random() % 150; gap != 0; --gap) {
            uint8_t b = uint8_t(random());
            // A random byte equal to the escape becomes 0x81, so escapes stand in the body only
            // where the steps below put them.
            if (b == e) ++b;
            body.push_back(b);
            expected.push_back(b);
        }
        const unsigned kind = random() % 10;
        const size_t escapes = kind == 0 ? 2 : kind == 1 ? 3 : 1;
        for (size_t i = 0; i < escapes; ++i) {
            body.insert(body.end(), {e, e});
            expected.push_back(e);
        }
        // Distances go up to 300, so that much output must exist first. Those above 256 do not fit
        // in one byte, hence the width of 2.
        if (kind == 2 && expected.size() > 300) {
            const uint32_t length = 4 + uint32_t(random() % 60), distance = 1 + uint32_t(random() % 300);
            const Bytes match = Match(e, length, distance, 2);
            body.insert(body.end(), match.begin(), match.end());
            // Copies one byte at a time from the growing output, so a distance shorter than the
            // length repeats the bytes just added, as the decoder must do.
            for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
        }
    }
    // The last round may run past 40000, so the header takes the size actually reached.
    const Bytes block = Block(uint32_t(expected.size()), e, body);
    for (assets::CodecBlockPath forced : kPaths) {
        assets::ForceCodecBlockPath(forced);
        EXPECT_EQ(Decode(block), expected) << PathInUse();
    }
    assets::ForceCodecBlockPath(assets::CodecBlockPath::kAuto);
}

TEST(CodecBlock, SizeQueryNeedsOnlyTheHeaderAndAgreesWithTheDecode) {
    const Bytes block = Block(13, 0x80, Concat({ToBytes("abc"), Match(0x80, 10, 3, 1)}));
    const assets::BlockResult query = DecodeCodecBlock(block.data(), block.size(), nullptr, 0);
    ASSERT_TRUE(query.ok());
    EXPECT_EQ(query.size, 13u);
    EXPECT_EQ(Decode(block).size(), 13u);
}

TEST(CodecBlock, DamagedBlocksAreRefused) {
    const uint8_t e = 0x80;
    struct Case {
        const char* what;
        Bytes block;
        size_t capacity;
        BlockStatus expected;
    };
    // An empty block is exactly the nine header bytes, so 8 is one too few, both as the source's
    // length here and as the packed size below.
    Bytes cutHeader = Block(0, e, {});
    cutHeader.resize(8);
    Bytes packedBelowHeader = Block(0, e, {});
    packedBelowHeader[4] = 8;
    Bytes packedPastSource = Block(3, e, ToBytes("abc"));
    // The block is 12 bytes long but now claims 20.
    packedPastSource[4] = 20;
    // The unpacked size is the limit even where the buffer has more room: 2 + 5 = 7 bytes exceed 6
    // although the capacity is 100. A distance of 3 after only two bytes points before the start.
    // The code 0x04 calls for a length byte that is not there, and 0x01 calls for two distance
    // bytes where one follows.
    const Case cases[] = {
        {"header cut off", cutHeader, 0, BlockStatus::kTruncatedHeader},
        {"packed size below the header", packedBelowHeader, 0, BlockStatus::kBadHeader},
        {"packed size past the source", packedPastSource, 3, BlockStatus::kTruncatedBody},
        {"capacity below the unpacked size", Block(3, e, ToBytes("abc")), 2, BlockStatus::kOutputTooSmall},
        {"match before the output's start", Block(6, e, Concat({ToBytes("ab"), Match(e, 4, 3, 1)})), 6,
         BlockStatus::kBadMatch},
        {"match past the unpacked size", Block(6, e, Concat({ToBytes("ab"), Match(e, 5, 2, 1)})), 100,
         BlockStatus::kBadMatch},
        {"distance width 3", Block(8, e, {'a', 'b', 'c', 'd', e, 0x03, 0, 0, 0, 0}), 8, BlockStatus::kBadToken},
        {"escape as the last byte", Block(2, e, {'a', e}), 2, BlockStatus::kTruncatedBody},
        {"length byte missing", Block(40, e, {'a', e, 0x04}), 40, BlockStatus::kTruncatedBody},
        {"distance bytes missing", Block(40, e, {'a', e, 0x01, 0}), 40, BlockStatus::kTruncatedBody},
        {"literals past the unpacked size", Block(2, e, ToBytes("abc")), 100, BlockStatus::kSizeMismatch},
        {"body ends before the unpacked size", Block(5, e, ToBytes("abc")), 5, BlockStatus::kSizeMismatch},
    };
    for (const Case& c : cases) {
        // One byte more than the capacity keeps the pointer from being null when the capacity is
        // 0; a null output would turn the call into a size query.
        Bytes out(c.capacity + 1);
        EXPECT_EQ(DecodeCodecBlock(c.block.data(), c.block.size(), out.data(), c.capacity).status, c.expected)
            << c.what;
    }
}

Bytes SampleText(size_t size) {
    static const char* words[] = {"puzzle ", "piece ", "board ", "stage ", "bomb ", "cursor ", "ぴたぴた ", "\n"};
    std::mt19937 rng(7);
    std::string text;
    while (text.size() < size) text += words[rng() % 8];
    // The cut may fall inside a multi-byte character, which does not matter because the text is
    // used only as bytes.
    text.resize(size);
    return ToBytes(text);
}

TEST(CodecBlock, EncoderRoundTrips) {
    std::mt19937 rng(1);
    Bytes noise(70000);
    for (uint8_t& b : noise) b = uint8_t(rng());
    Bytes everyValue(256 * 40);
    // 7 shares no factor with 256, so each run of 256 bytes holds every value once. No value is
    // left unused for the escape, which therefore has to be doubled wherever it occurs.
    for (size_t i = 0; i < everyValue.size(); ++i) everyValue[i] = uint8_t(i * 7);
    Bytes shortPeriods;
    // Periods of 1 to 19, each repeated over 300 bytes, give matches that overlap their own
    // output.
    for (int period = 1; period < 20; ++period)
        for (int i = 0; i < 300; ++i) shortPeriods.push_back(uint8_t('a' + i % period));
    // A distance of 70,000 is above 65,536 and so needs three distance bytes.
    Bytes farRepeat = noise;
    farRepeat.insert(farRepeat.end(), noise.begin(), noise.begin() + 5000);  // a match 70,000 bytes back
    const Bytes inputs[] = {{}, {42}, SampleText(100), SampleText(200000), noise, Bytes(100000, 0), everyValue,
                            shortPeriods, farRepeat};
    for (const Bytes& input : inputs) {
        const Bytes block = tools::EncodeCodecBlock(input.data(), input.size());
        // Without slack the output ends exactly where the buffer does; with 64 bytes of slack the
        // guard bytes are checked as well.
        EXPECT_EQ(Decode(block, 0), input) << "size " << input.size();
        EXPECT_EQ(Decode(block, 64), input) << "size " << input.size();
    }
    const Bytes text = SampleText(200000);
    EXPECT_LT(tools::EncodeCodecBlock(text.data(), text.size()).size(), text.size() / 4) << "text should pack";
}

// The encoder holds back short matches in stretches where matches are rare;
// text after a long stretch of noise must still pack as text.
TEST(CodecBlock, TextAfterNoiseStillPacks) {
    std::mt19937 rng(3);
    Bytes input(100000);
    for (uint8_t& b : input) b = uint8_t(rng());
    const size_t noise = input.size();
    const Bytes text = SampleText(200000);
    input.insert(input.end(), text.begin(), text.end());
    const Bytes block = tools::EncodeCodecBlock(input.data(), input.size());
    EXPECT_EQ(Decode(block), input);
    const size_t textAlone = tools::EncodeCodecBlock(text.data(), text.size()).size();
    // Leaves the noise 1/64 of growth (1562 bytes on 100000) and the text 1/16 more than it takes
    // when packed alone.
    EXPECT_LT(block.size(), noise + noise / 64 + textAlone + textAlone / 16);
}

TEST(CodecBlock, EscapeIsALeastFrequentByte) {
    Bytes input;
    // 0x37 occurs once and every other value three times, so it is the only least frequent byte.
    // Byte 8 of the header holds the escape chosen.
    for (int v = 0; v < 256; ++v) input.insert(input.end(), v == 0x37 ? 1 : 3, uint8_t(v));
    EXPECT_EQ(tools::EncodeCodecBlock(input.data(), input.size())[8], 0x37);
}

}  // namespace
