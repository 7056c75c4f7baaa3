// Decodes pictures the game will load later on a helper thread, so the scene
// that loads one first finds it decoded instead of spending a fraction of a
// second on PNG decoding in the frame of its hand-over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Reads the files now (the file layer is not shared with the helper) and
// decodes them, in order, on one helper thread. Missing or damaged files are
// left for the load that needs them to report.
void PreloadPictures(const std::vector<std::string>& paths);

// Stops the helper after the picture it is decoding; KitShutdown and the
// program's exit do this.
void StopPreloadingPictures();

// Waits until every picture asked for is decoded.
void WaitForPreloadedPictures();

// Waits until the helper is done with the picture of these file bytes when
// it is among those still to come, so a load finds it decoded rather than
// decoding it a second time alongside.
void WaitForPreloadedPicture(const std::vector<uint8_t>& bytes);

}  // namespace kit
