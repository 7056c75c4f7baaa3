// The runner's --capture files: the back screen of chosen frames as PNG;
// and its --frame-hashes file: a hash of every shown frame's screen.
#pragma once

#include <cstdio>
#include <map>
#include <string>

class FrameCaptures {
public:
    explicit FrameCaptures(std::multimap<long, std::string> files) : files_(std::move(files)) {}

    // Writes the files asked for frame at; false (with a line on stderr) when one cannot be written.
    bool FrameShown(long at) const;
    // At the end: false (with a line on stderr each) when a frame asked for was never shown.
    bool AllShown(long shownFrames) const;

private:
    std::multimap<long, std::string> files_;
};

class FrameHashes {
public:
    FrameHashes() = default;
    FrameHashes(const FrameHashes&) = delete;
    FrameHashes& operator=(const FrameHashes&) = delete;
    ~FrameHashes();

    // False (with a line on stderr) when path cannot be written.
    bool Open(const std::string& path);
    // Writes frame at's line, when a file is open.
    void FrameShown(long at);
    // False (with a line on stderr) when the file could not be written whole.
    bool Close();

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};
