// The runner's --capture files: the back screen of chosen frames as PNG.
#pragma once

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
