// Message catalogues of any bytes: the browser's reader either refuses them or
// holds texts that each lie inside the input, and finds what it holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/text/mo_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kit::MoCatalogue catalogue;
    std::string why;
    const bool read = catalogue.Parse(bytes, &why);
    if (!read && (why.empty() || catalogue.size() != 0)) std::abort();  // a refusal says why and keeps nothing
    // Two texts per entry, each at least its NUL: a file holds at most size / 16 entries.
    if (catalogue.size() > size / 16 + 1) std::abort();
    catalogue.Find("");
    catalogue.Find(std::string("funwari-round_s120\x04") + "\xE3\x81\xB7");
    return 0;
}
