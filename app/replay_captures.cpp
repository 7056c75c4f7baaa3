#include "app/replay_captures.h"

#include <cstdio>

#include "kit/draw/backscreen.h"
#include "kit/pictures/png_codec.h"

bool FrameCaptures::FrameShown(long at) const {
    bool written = true;
    auto [from, to] = files_.equal_range(at);
    for (auto it = from; it != to; ++it) {
        std::string why;
        if (!kit::WritePngRgb(it->second.c_str(), kit::BackScreenPixels(), kit::kScreenWidth, kit::kScreenHeight,
                              &why)) {
            std::fprintf(stderr, "pitapita-replay: cannot write %s: %s\n", it->second.c_str(), why.c_str());
            written = false;
        }
    }
    return written;
}

bool FrameCaptures::AllShown(long shownFrames) const {
    bool all = true;
    for (const auto& [frame, path] : files_) {
        if (frame >= shownFrames) {
            std::fprintf(stderr, "pitapita-replay: frame %ld was never shown, so %s was not written\n", frame,
                         path.c_str());
            all = false;
        }
    }
    return all;
}
