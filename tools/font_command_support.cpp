/*
 * Loads a font and turns command-line text into bytes for its callers, writing failures to the
 * stream they pass in. Failure shows as a null font or as false, and the message has been written
 * by then, so a caller need only stop.
 */
#include "tools/font_command_support.h"

#include <cctype>

#include "kit/text/text_codec.h"
#include "tools/file_io.h"

namespace tools {

std::unique_ptr<assets::Font> OpenFontFile(const char* command, const std::string& path, std::ostream& err) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why)) {
        err << "pitapita-assets " << command << ": " << path << ": " << why << "\n";
        return nullptr;
    }
    std::unique_ptr<assets::Font> font = assets::Font::FromBytes(std::move(bytes), 0, path.c_str(), &why);
    if (!font) err << "pitapita-assets " << command << ": " << path << ": " << why << "\n";
    return font;
}

bool TextInCodePage(const char* command, const std::string& text, bool hex, int codePage, std::string* bytes,
                    std::ostream& err) {
    bytes->clear();
    if (!hex) {
        if (kit::EncodeFromUtf8(text, codePage, bytes)) return true;
        err << "pitapita-assets " << command << ": \"" << text << "\" has characters that code page " << codePage
            << " cannot hold\n";
        return false;
    }
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    // Checked before converting, so std::stoi below never meets a character it would throw on. "82
    // A0" becomes the digits 82A0 and then the bytes 0x82 and 0xA0; empty text succeeds with no
    // bytes.
    if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        err << "pitapita-assets " << command << ": \"" << text << "\" is not an even number of hex digits\n";
        return false;
    }
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes->push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return true;
}

}  // namespace tools
