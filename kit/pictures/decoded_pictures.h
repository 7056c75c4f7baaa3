// Pictures decoded recently, kept by the bytes of their file and the way they
// were cut, so a scene that loads what the scene before it loaded (every stage
// of the game loads the same pictures) gets them back at once instead of
// decoding megabytes of PNG again in the frame of the hand-over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/pictures/image_store.h"

namespace kit {

using SharedImage = std::shared_ptr<const Image>;

// The images decoded from exactly these file bytes and cut by this layout
// (empty for a whole picture), or an empty list.
std::vector<SharedImage> FindDecodedPictures(const std::vector<uint8_t>& fileBytes, const std::vector<int>& layout);

// The same by the stamp (kit::FileStamp) the file was read under when they
// were kept or last found; an empty list for an empty stamp.
std::vector<SharedImage> FindStampedPictures(const std::string& stamp, const std::vector<int>& layout);

// Remembers that fileBytes were read under stamp, when they are kept.
void StampDecodedPictures(const std::vector<uint8_t>& fileBytes, const std::vector<int>& layout,
                          const std::string& stamp);

// Remembers images decoded from fileBytes, read under stamp (may be empty);
// the least recently used are forgotten once the kept pixels pass the budget.
void KeepDecodedPictures(std::vector<uint8_t> fileBytes, std::vector<int> layout, std::vector<SharedImage> images,
                         const std::string& stamp = {});

// The budget in bytes of pixel storage (0 keeps nothing); 256 MiB by default.
void SetDecodedPictureBudget(size_t bytes);
size_t DecodedPictureBytes();

}  // namespace kit
