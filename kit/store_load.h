// The one sequence every load through a store of things made from file bytes
// (decoded pictures and sounds, parsed fonts) follows, so the kinds cannot
// drift apart: found by the file's stamp without reading it; else the file
// is read, the preloader is let finish it if it has those bytes in hand, and
// it is looked for by its bytes; else it is made and kept.
//
// A kind hands in its steps as an object with
//   Value FindStamped(const std::string& stamp);
//   bool Read(const char* path, std::vector<uint8_t>* bytes);  // says why not, if it should
//   void WaitForPreloader(const std::vector<uint8_t>& bytes);
//   Value FindMade(const std::vector<uint8_t>& bytes, const std::string& stamp);  // restamps what it finds
//   Value Make(std::vector<uint8_t> bytes, const std::string& stamp);  // keeps what it makes
// where Value is a shared pointer or a vector, null or empty for none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/files.h"

namespace kit {

template <typename T>
bool IsMade(const std::shared_ptr<T>& value) {
    return value != nullptr;
}
template <typename T>
bool IsMade(const std::vector<T>& value) {
    return !value.empty();
}

template <typename Steps>
auto LoadThroughStore(const char* path, Steps& steps) -> decltype(steps.FindStamped(std::string())) {
    // Taken before the read, so a file changed meanwhile is read again next time.
    const std::string stamp = FileStamp(path);
    if (auto found = steps.FindStamped(stamp); IsMade(found)) return found;
    std::vector<uint8_t> bytes;
    if (!steps.Read(path, &bytes)) return {};
    steps.WaitForPreloader(bytes);
    if (auto found = steps.FindMade(bytes, stamp); IsMade(found)) return found;
    return steps.Make(std::move(bytes), stamp);
}

}  // namespace kit
