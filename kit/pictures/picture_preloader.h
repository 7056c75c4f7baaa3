// Decodes pictures the game will load later on a helper thread, so the scene
// that loads one first finds it decoded instead of spending a fraction of a
// second on PNG decoding in the frame of its hand-over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct PictureToPreload {
    std::string path;
    // The largest scale the game ever draws the picture at. Below 1 the
    // helper also makes the halved copies such a drawing samples, and below
    // 0.5 it lets go of the full-size pixels, which no drawing then reads.
    double largestScale = 1.0;
    // Not empty: the picture is loaded as these tiles (see kit::TileLayout),
    // and is cut so instead.
    std::vector<int> tiles = {};
};

// Reads the files now (the file layer is not shared with the helper) and
// decodes them, in order, on one helper thread. Missing or damaged files are
// left for the load that needs them to report.
void PreloadPictures(const std::vector<PictureToPreload>& pictures);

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
