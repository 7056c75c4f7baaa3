/*
 * Runs four command-line jobs on font data files: making one from a typeface, printing its fields,
 * measuring text and drawing text to a PNG. Each command reads its options first, then opens its
 * input, and turns the first failure into a message on stderr and exit status 1. The three that
 * read a font share one loading path, and the two that take text convert it to the code page of
 * the loaded font, so the font has to be open before the text is converted. Drawing lays the text
 * out twice, once to find its extent and once to paint.
 */
#include "tools/font_commands.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/font.h"
#include "kit/files.h"
#include "kit/png_codec.h"
#include "kit/text_codec.h"
#include "tools/font_maker.h"
#include "tools/font_writer.h"

namespace tools {
namespace {

// Returns the failing exit status, so a command can report and leave in one statement; callers
// that return something else ignore it.
int Fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "pitapita-assets %s: %s\n", command, message.c_str());
    return 1;
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// Takes a whole decimal number within low to high, and leaves *value untouched on failure. The
// limits must fit an int, as the result is narrowed to one.
bool ParseInt(const char* text, long low, long high, int* value) {
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success, so an older
    // error would otherwise be taken for its own.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // end == text means no digits at all, and a character left at end means trailing text: "12px"
    // fails even though strtol read 12.
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    // Tests the file stream and not the string stream: inserting an empty file sets the fail bit
    // on the latter, yet an empty file is a good read that gives an empty string.
    return !in.bad();
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so an error such as a full disk shows in the state
    // tested next. A failed open also ends up there, since it sets the same fail bit.
    out.close();
    return !out.fail();
}

// Encodes each code as one to four UTF-8 bytes by its size. U+3042 takes the three-byte branch:
// 0xE0 | 3, 0x80 | 1 and 0x80 | 2 give E3 81 82.
std::string Utf8OfCodePoints(const std::u32string& codes) {
    std::string out;
    for (char32_t c : codes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Prints the reason itself and returns null, so callers only return 1. The path is also handed to
// the parser as the font's name.
std::unique_ptr<assets::Font> OpenFont(const char* command, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!kit::ReadFile(path.c_str(), &bytes)) {
        Fail(command, "cannot read " + path);
        return nullptr;
    }
    std::string why;
    std::unique_ptr<assets::Font> font = assets::Font::FromBytes(std::move(bytes), 0, path.c_str(), &why);
    if (!font) Fail(command, path + ": " + why);
    return font;
}

// A text from the command line in the font's code page: UTF-8 converted, or
// with hex, the bytes spelled out in hex digits.
bool TextInCodePage(const char* command, const std::string& arg, bool hex, int codePage, std::string* out) {
    // Cleared first because the hex branch appends; a caller's earlier contents would otherwise
    // stay in front.
    out->clear();
    if (!hex) {
        if (kit::EncodeFromUtf8(arg, codePage, out)) return true;
        Fail(command, "\"" + arg + "\" has characters that code page " + std::to_string(codePage) + " cannot hold");
        return false;
    }
    std::string digits;
    for (char c : arg)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    // Guards the std::stoi calls below, which would throw on a pair that is not hex. Spaces are
    // already gone, so "82 A0" is four digits and yields two bytes.
    if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        Fail(command, "\"" + arg + "\" is not an even number of hex digits");
        return false;
    }
    for (size_t i = 0; i < digits.size(); i += 2) out->push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return true;
}

const char* FormatName(fontfile::ImageFormat f) {
    switch (f) {
        case fontfile::ImageFormat::OneBit: return "1 bit per pixel";
        case fontfile::ImageFormat::FourBit: return "4 bits per pixel";
        case fontfile::ImageFormat::EightBit: return "8 bits per pixel";
    }
    // Reached only by a value outside the three named formats.
    return "?";
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    // Read as unsigned char, because with a signed char the bytes of multi-byte characters would
    // be negative and fall into the control-character branch.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Collects where glyphs land, to size the picture before painting it.
class BoundsSink final : public assets::GlyphSink {
public:
    void Paint(int x, int y, const assets::CoverageMask& mask, bool) override {
        left = std::min(left, x);
        top = std::min(top, y);
        // Right and bottom are one past the last pixel, so right - left is a width: a mask 8 wide
        // at x = 5 gives right = 13.
        right = std::max(right, x + mask.width);
        bottom = std::max(bottom, y + mask.height);
    }
    // Starting at 0 keeps the pen origin inside the box: left and top never rise above 0, and
    // right and bottom never fall below it.
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Paints glyph coverage as alpha over a transparent picture.
class RgbaSink final : public assets::GlyphSink {
public:
    // The colour is 0xRRGGBB, and the picture starts as all zero bytes, which is fully
    // transparent.
    RgbaSink(int width, int height, uint32_t colour)
        : width_(width), height_(height), colour_(colour), rgba_(static_cast<size_t>(width) * height * 4, 0) {}
    void Paint(int x, int y, const assets::CoverageMask& mask, bool) override {
        for (int my = 0; my < mask.height; ++my) {
            for (int mx = 0; mx < mask.width; ++mx) {
                const int px = x + mx, py = y + my;
                const uint32_t a = mask.pixels[static_cast<size_t>(my) * mask.width + mx];
                // Pixels without coverage are skipped so that they keep the transparent zero
                // bytes; those outside the picture are skipped because the index below would fall
                // outside the buffer or in another row.
                if (a == 0 || px < 0 || py < 0 || px >= width_ || py >= height_) continue;
                uint8_t* d = &rgba_[(static_cast<size_t>(py) * width_ + px) * 4];
                // The colour is stored at full strength, not multiplied by alpha. With one colour
                // for the whole picture, overlapping glyphs need only their alpha combined.
                d[0] = static_cast<uint8_t>(colour_ >> 16);
                d[1] = static_cast<uint8_t>(colour_ >> 8);
                d[2] = static_cast<uint8_t>(colour_);
                // Combines the new coverage with the alpha already there, rounding to nearest: 128
                // over 128 gives 128 + (128 * 127 + 127) / 255 = 192. The sum cannot pass 255.
                d[3] = static_cast<uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
            }
        }
    }
    const std::vector<uint8_t>& rgba() const { return rgba_; }

private:
    int width_, height_;
    uint32_t colour_;
    std::vector<uint8_t> rgba_;
};

}  // namespace

int FontMakeCommand(int argc, char** argv) {
    const char* command = "font-make";
    if (WantsHelp(argc, argv) || argc < 2) {
        std::printf(
            "usage: pitapita-assets font-make FACE.ttf|otf OUT.dft --size PX [--chars FILE] [--format 1|4|8]\n"
            "                                 [--no-pack] [--code-page N] [--version 0|1]\n"
            "Rasterises the characters of FILE (UTF-8 text; default: ASCII, kana, Japanese punctuation and\n"
            "full-width forms) from the face at PX pixels into a font data file. --format: bits per pixel\n"
            "(default 4); --no-pack stores glyph images unpacked; --code-page: the code page of the strings\n"
            "drawn with the font (default 932; 65535 names none).\n");
        // Asking for help succeeds even with too few arguments; too few without asking is a
        // failure.
        return argc < 2 && !WantsHelp(argc, argv) ? 1 : 0;
    }
    const std::string facePath = argv[0], outPath = argv[1];
    FontMakeOptions options;
    FontWriteOptions writeOptions;
    std::string charsPath;
    // Parsed into an int because ParseInt writes one; it is narrowed to the 16-bit field after the
    // loop.
    int version = fontfile::kLatestVersion;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches none of the value branches and so reaches
        // the final error.
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (!ParseInt(argv[++i], 1, 1000, &options.pixelSize)) return Fail(command, "--size takes 1 to 1000 pixels");
        } else if (arg == "--chars" && hasValue) {
            charsPath = argv[++i];
        } else if (arg == "--format" && hasValue) {
            // The range alone would let 2, 3, 5, 6 and 7 through, hence the second test.
            if (!ParseInt(argv[++i], 1, 8, &options.bitsPerPixel) ||
                (options.bitsPerPixel != 1 && options.bitsPerPixel != 4 && options.bitsPerPixel != 8))
                return Fail(command, "--format takes 1, 4 or 8");
        } else if (arg == "--no-pack") {
            writeOptions.packGlyphs = false;
        } else if (arg == "--code-page" && hasValue) {
            // 65535 stands for no code page and has no converter, so it skips the lookup that
            // other numbers must pass.
            if (!ParseInt(argv[++i], 0, 65535, &options.codePage) ||
                (options.codePage != fontfile::kNoCodePage && !kit::IconvNameOfCodePage(options.codePage)))
                return Fail(command, "--code-page takes a code page this system can convert (932, 65001, ...) or 65535");
        } else if (arg == "--version" && hasValue) {
            if (!ParseInt(argv[++i], 0, 1, &version)) return Fail(command, "--version takes 0 or 1");
        } else {
            return Fail(command, "unknown or incomplete option " + arg + " (see --help)");
        }
    }
    // The parser refuses 0, so 0 here can only be the default, meaning --size was not given.
    if (options.pixelSize == 0) return Fail(command, "--size is required");
    options.version = static_cast<uint16_t>(version);

    // The default set is replaced, not extended, when --chars names a file.
    std::u32string codes = DefaultFontCharacters();
    if (!charsPath.empty()) {
        std::string text;
        if (!ReadWholeFile(charsPath, &text)) return Fail(command, "cannot read " + charsPath);
        codes = CharactersOfText(text);
    }
    FontDescription font;
    std::u32string missing;
    std::string why;
    if (!MakeFont(facePath, codes, options, &font, &missing, &why)) return Fail(command, why);
    // Missing characters are a warning only; the font is still written with the glyphs the face
    // does have. The list goes to stderr, apart from the summary on stdout.
    if (!missing.empty())
        std::fprintf(stderr, "pitapita-assets font-make: the face has no glyph for %zu characters: %s\n", missing.size(),
                     Utf8OfCodePoints(missing).c_str());
    FontWriteStats stats;
    const std::vector<uint8_t> file = WriteFontFile(font, writeOptions, &stats);
    if (!WriteWholeFile(outPath, file)) return Fail(command, "cannot write " + outPath);
    // Version 0 files carry no kerning table, so the count is shown as 0 for them whatever the
    // description holds.
    std::printf("%s: %zu glyphs, %zu kerning pairs, %d bits per pixel; info block %zu -> %zu bytes, "
                "images %zu -> %zu bytes (%zu packed); %zu bytes\n",
                outPath.c_str(), font.glyphs.size(), font.version > 0 ? font.kerning.size() : size_t{0},
                options.bitsPerPixel, stats.infoBytes, stats.infoPackedBytes, stats.imageBytes, stats.imagePackedBytes,
                stats.packedGlyphs, file.size());
    return 0;
}

int FontInfoCommand(int argc, char** argv) {
    const char* command = "font-info";
    if (WantsHelp(argc, argv) || argc < 1) {
        std::printf(
            "usage: pitapita-assets font-info FILE.dft [--json]\n"
            "Prints the header and metrics of a font data file as the game loads it.\n");
        return argc < 1 ? 1 : 0;
    }
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else {
            return Fail(command, std::string("unknown option ") + argv[i]);
        }
    }
    std::unique_ptr<assets::Font> font = OpenFont(command, argv[0]);
    if (!font) return 1;
    // Three views of one font follow: the parsed file, the metrics stored in it, and the line box
    // held by the loaded font. These references point into font, which must outlive them.
    const assets::FontFile& f = font->file();
    const assets::FontMetrics& m = f.metrics();
    const assets::FontLineBox& box = font->lineBox();
    std::u32string face;
    // Widens each 16-bit unit to the 32-bit codes that the UTF-8 encoder takes.
    for (char16_t c : f.faceName()) face.push_back(c);
    const std::string faceName = Utf8OfCodePoints(face);
    // Everything from the image offset to the end of the file counts as image data.
    const unsigned long long imageDataSize = f.fileSize() - f.imageDataOffset();
    // One table feeds both the JSON and the plain output, so the two cannot differ in fields or
    // order. The names are also matched by strcmp below; renaming one there silently drops its
    // note.
    const struct {
        const char* name;
        long long value;
    } numbers[] = {
        {"version", f.version()},
        {"size", m.size},
        {"cellHeight", box.cellHeight},
        {"extraHeight", box.extraHeight},
        {"lineHeight", box.lineHeight},
        {"ascent", m.ascent},
        {"maxGlyphWidth", box.maxGlyphWidth},
        {"glyphCount", f.glyphCount()},
        {"wideGlyphCount", f.wideGlyphCount()},
        {"kerningPairCount", m.kerningPairCount},
        {"imageFormat", static_cast<int>(f.imageFormat())},
        {"codePage", m.codePage},
        {"thickness", m.thickness},
        {"italic", m.italic},
        {"charSet", m.charSet},
        {"fileSize", static_cast<long long>(f.fileSize())},
        {"infoBlockSize", static_cast<long long>(f.infoBlockSize())},
        {"imageDataOffset", f.imageDataOffset()},
        {"imageDataSize", static_cast<long long>(imageDataSize)},
        {"maxGlyphImageBytes", f.maxGlyphImageBytes()},
        {"glyphCacheCellSide", box.cacheCellSide},
        {"badGlyphCount", f.badGlyphCount()},
    };
    if (json) {
        std::printf("{\"file\": %s, \"faceName\": %s", JsonString(argv[0]).c_str(), JsonString(faceName).c_str());
        for (const auto& n : numbers) std::printf(", \"%s\": %lld", n.name, n.value);
        std::printf("}\n");
        return 0;
    }
    std::printf("%-20s %s\n", "file", argv[0]);
    std::printf("%-20s %s\n", "faceName", faceName.c_str());
    for (const auto& n : numbers) {
        std::printf("%-20s %lld", n.name, n.value);
        // The line box may hold another cell height than the file's metrics; the stored one is
        // added when they differ.
        if (std::strcmp(n.name, "cellHeight") == 0 && box.cellHeight != m.cellHeight)
            std::printf(" (as fixed at loading; %d in the file)", m.cellHeight);
        if (std::strcmp(n.name, "imageFormat") == 0) std::printf(" (%s)", FormatName(f.imageFormat()));
        // The number printed is the no-code-page mark itself, so the note adds the code page the
        // font actually uses for strings.
        if (std::strcmp(n.name, "codePage") == 0 && m.codePage == fontfile::kNoCodePage)
            std::printf(" (none given: strings are read as %d)", font->codePage());
        std::printf("\n");
    }
    return 0;
}

int FontMeasureCommand(int argc, char** argv) {
    const char* command = "font-measure";
    if (WantsHelp(argc, argv) || argc < 2) {
        std::printf(
            "usage: pitapita-assets font-measure FILE.dft [--bytes] TEXT...\n"
            "Prints, one line per TEXT, its width in pixels exactly as the game measures it. TEXT is UTF-8,\n"
            "converted to the font's code page (932 when it names none); with --bytes it is hex digits\n"
            "giving the bytes already in that code page.\n");
        return argc < 2 ? 1 : 0;
    }
    bool hex = false;
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) {
        // The flag may stand anywhere after the file and applies to every text, including those
        // before it, because conversion waits until all arguments are read.
        if (std::strcmp(argv[i], "--bytes") == 0) {
            hex = true;
        } else {
            texts.push_back(argv[i]);
        }
    }
    std::unique_ptr<assets::Font> font = OpenFont(command, argv[0]);
    if (!font) return 1;
    for (const std::string& text : texts) {
        std::string bytes;
        // A text that cannot be converted ends the command; widths of the texts before it have
        // already been printed.
        if (!TextInCodePage(command, text, hex, font->codePage(), &bytes)) return 1;
        // No sink is passed, as only the returned width is wanted.
        std::printf("%d\n", font->LayOut(bytes, 0, 0, nullptr));
    }
    return 0;
}

int FontRenderCommand(int argc, char** argv) {
    const char* command = "font-render";
    if (WantsHelp(argc, argv) || argc < 3) {
        std::printf(
            "usage: pitapita-assets font-render FILE.dft TEXT OUT.png [--colour RRGGBB]\n"
            "Draws the UTF-8 TEXT with the game's own text drawing onto a transparent PNG (default colour\n"
            "000000). The picture's origin is the pen origin, widened to hold every glyph.\n");
        return argc < 3 ? 1 : 0;
    }
    uint32_t colour = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--colour") == 0 && i + 1 < argc) {
            const std::string hex = argv[++i];
            // The length and digit checks keep std::stoul from throwing and hold the value to
            // 0xFFFFFF.
            if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return Fail(command, "--colour takes six hex digits RRGGBB");
            colour = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
        } else {
            return Fail(command, std::string("unknown or incomplete option ") + argv[i]);
        }
    }
    std::unique_ptr<assets::Font> font = OpenFont(command, argv[0]);
    if (!font) return 1;
    std::string bytes;
    if (!TextInCodePage(command, argv[1], false, font->codePage(), &bytes)) return 1;

    // First pass: nothing is painted, only the extent of the glyphs at pen origin (0, 0) is
    // gathered.
    BoundsSink bounds;
    const int width = font->LayOut(bytes, 0, 0, &bounds);
    // The text width can reach past the last painted pixel, as after a trailing space, so the
    // larger counts. The 1 keeps the picture from being empty when there is nothing to draw.
    const int right = std::max({bounds.right, width, 1});
    const int bottom = std::max({bounds.bottom, font->lineBox().lineHeight, 1});
    const long long pictureWidth = right - bounds.left, pictureHeight = bottom - bounds.top;
    // Allows up to 2^26 pixels, which is 256 MiB at four bytes each; 8192 by 8192 just fits. Both
    // sides are at least 1, so the limit also ensures that each fits the int casts below.
    if (pictureWidth * pictureHeight > (1ll << 26)) return Fail(command, "the text is too large to render");
    RgbaSink canvas(static_cast<int>(pictureWidth), static_cast<int>(pictureHeight), colour);
    // Second pass, shifted so that the leftmost and topmost pixels land on 0: with left = -3 the
    // pen starts at x = 3.
    font->LayOut(bytes, -bounds.left, -bounds.top, &canvas);
    std::string why;
    if (!kit::WritePngRgba(argv[2], canvas.rgba().data(), static_cast<int>(pictureWidth),
                           static_cast<int>(pictureHeight), &why))
        return Fail(command, std::string("cannot write ") + argv[2] + ": " + why);
    std::printf("%s: %lldx%lld, text width %d\n", argv[2], pictureWidth, pictureHeight, width);
    return 0;
}

}  // namespace tools
