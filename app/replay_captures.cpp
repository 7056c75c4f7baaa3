/*
 * Records what the replay put on screen, as PNG files of chosen frames and as one hash line per
 * frame. Both read the kit's back screen, so FrameShown has to be called while it still holds that
 * frame's picture. Failures go to stderr and come back as false, leaving the caller to decide the
 * exit status.
 */
#include "app/replay_captures.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/draw/backscreen.h"
#include "kit/pictures/png_codec.h"

// Writes every path filed under this frame; one that fails does not keep the others from being
// written.
bool FrameCaptures::FrameShown(long at) const {
    bool written = true;
    auto [from, to] = files_.equal_range(at);
    for (auto it = from; it != to; ++it) {
        std::string why;
        if (!kit::WritePngRgb(it->second.c_str(), kit::BackScreenForReading(), kit::kScreenWidth, kit::kScreenHeight,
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
        // Frames count from 0 and shownFrames is a count: after 100 frames the last is 99, so a
        // capture asked for at 100 was missed.
        if (frame >= shownFrames) {
            std::fprintf(stderr, "pitapita-replay: frame %ld was never shown, so %s was not written\n", frame,
                         path.c_str());
            all = false;
        }
    }
    return all;
}

namespace {

// FNV-1a over the screen's 64-bit words, four lanes at a time so it runs at
// memory speed; folded into one at the end.
uint64_t ScreenHash(const uint32_t* pixels) {
    // Two 32-bit pixels make one word, hence the half.
    const size_t words = size_t{kit::kScreenWidth} * kit::kScreenHeight / 2;
    uint64_t lane[4] = {0xcbf29ce484222325ull, 1, 2, 3};
    for (size_t i = 0; i + 4 <= words; i += 4) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            // Copied, because reading the pixels through a 64-bit pointer would break the aliasing
            // rules. The word follows the machine's byte order, so hashes compare only between
            // machines that share it.
            std::memcpy(&w, pixels + 2 * (i + k), sizeof w);
            lane[k] = (lane[k] ^ w) * 0x100000001b3ull;
        }
    }
    return ((lane[0] * 31 + lane[1]) * 31 + lane[2]) * 31 + lane[3];
}

}  // namespace

FrameHashes::~FrameHashes() {
    if (file_) std::fclose(file_);
}

bool FrameHashes::Open(const std::string& path) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) std::fprintf(stderr, "pitapita-replay: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return file_ != nullptr;
}

void FrameHashes::FrameShown(long at) {
    if (file_)
        std::fprintf(file_, "%ld %016llx\n", at, static_cast<unsigned long long>(ScreenHash(kit::BackScreenForReading())));
}

// Without an open file there is nothing to lose, so the answer is true.
bool FrameHashes::Close() {
    if (!file_) return true;
    // ferror tells of lines that failed earlier; fclose writes out what is still buffered, so a
    // full disk may show only here.
    const bool written = std::ferror(file_) == 0 && std::fclose(file_) == 0;
    // Keeps the destructor from closing the stream a second time.
    file_ = nullptr;
    if (!written) std::fprintf(stderr, "pitapita-replay: cannot write %s\n", path_.c_str());
    return written;
}
