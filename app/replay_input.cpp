/*
 * Turns an input script's text into runs of equal frames and tells what the devices do in a given
 * frame. Parse cuts the text into lines, and ParseLine splits each into fields and checks their
 * ranges. A repeated line becomes one stored run, not many copies, so a huge repeat costs no more
 * than a single line. Frame finds the run by binary search, which relies on the runs being stored
 * in rising order without gaps.
 */
#include "app/replay_input.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <limits>

namespace {

// Bounds a script so that frame numbers stay far from overflow (long has
// only 32 bits in wasm: there the bound is half its range).
constexpr long kMaxFrames = static_cast<long>(std::min<long long>(1LL << 40, std::numeric_limits<long>::max() / 2));
// Off-screen pointers are allowed (the kit stops them at the edge), but not
// so far that the game's pointer arithmetic could overflow.
constexpr int kMaxPointer = 100000;

bool InPointerRange(int v) { return v >= -kMaxPointer && v <= kMaxPointer; }

// A carriage return parts words too, so CRLF line ends do no harm. The views point into the
// caller's text and last only as long as it does.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// from_chars takes no plus sign, so one is dropped first. The whole word must be used up ("12x"
// fails), and T sets the range: 40000 fails for an int16_t stick.
template <typename T>
bool ParseNumber(std::string_view word, int base, T* out) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out, base);
    return ec == std::errc() && end == word.data() + word.size() && !word.empty();
}

bool ParseLine(std::string_view line, long* repeat, ReplayFrame* frame, std::string* why) {
    *repeat = 1;
    size_t star = line.find('*');
    if (star != std::string_view::npos) {
        std::vector<std::string_view> count = Words(line.substr(0, star));
        if (count.size() != 1 || !ParseNumber(count[0], 10, repeat) || *repeat < 1 || *repeat > kMaxFrames) {
            *why = "the repeat count before '*' must be a positive whole number";
            return false;
        }
        line = line.substr(star + 1);
    }
    std::vector<std::string_view> words = Words(line);
    if (words.size() != 5) {
        *why = "expected BUTTONS STICKX STICKY POINTERX POINTERY, found " + std::to_string(words.size()) + " fields";
        return false;
    }
    std::string_view buttons = words[0];
    // The prefix goes only when digits can follow: a bare "0x" keeps its x and fails below.
    if (buttons.size() > 2 && buttons[0] == '0' && (buttons[1] == 'x' || buttons[1] == 'X')) buttons.remove_prefix(2);
    if (buttons.empty() || buttons[0] == '-' || buttons[0] == '+' || !ParseNumber(buttons, 16, &frame->buttons)) {
        *why = "BUTTONS must be a hexadecimal number from 0 to FFFF";
        return false;
    }
    if (!ParseNumber(words[1], 10, &frame->stickX) || !ParseNumber(words[2], 10, &frame->stickY)) {
        *why = "the sticks must be whole numbers from -32768 to 32767";
        return false;
    }
    if (words[3] == "-" && words[4] == "-") {
        frame->movesPointer = false;
    } else if (ParseNumber(words[3], 10, &frame->pointerX) && ParseNumber(words[4], 10, &frame->pointerY) &&
               InPointerRange(frame->pointerX) && InPointerRange(frame->pointerY)) {
        frame->movesPointer = true;
    } else {
        *why = "the pointer must be two whole numbers from -" + std::to_string(kMaxPointer) + " to " +
               std::to_string(kMaxPointer) + ", or \"- -\"";
        return false;
    }
    return true;
}

}  // namespace

PadRecord ReplayFrame::ToPadRecord() const {
    PadRecord record{};
    for (int i = 0; i < 16; ++i) record.buttons[i] = (buttons >> i) & 1;
    record.leftX = stickX;
    record.leftY = stickY;
    return record;
}

bool ReplayScript::Parse(std::string_view text, std::string* error) {
    runs_.clear();
    total_ = 0;
    long lineNumber = 0;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        if (Words(line).empty()) continue;
        // A run starts where the one before ended: lines with "3*" and "2*" start at frames 0 and
        // 3 and bring total_ to 5.
        Run run{total_, 1, {}};
        std::string why;
        if (!ParseLine(line, &run.count, &run.frame, &why)) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            runs_.clear();
            total_ = 0;
            return false;
        }
        // Neither term exceeds kMaxFrames, at most half of long's range, so the sum cannot
        // overflow.
        if (total_ + run.count > kMaxFrames) {
            *error = "line " + std::to_string(lineNumber) + ": the script is too long";
            runs_.clear();
            total_ = 0;
            return false;
        }
        total_ += run.count;
        runs_.push_back(run);
    }
    return true;
}

const ReplayFrame& ReplayScript::Frame(long n) const {
    static const ReplayFrame idle{};
    if (runs_.empty()) return idle;
    if (n >= total_) return runs_.back().frame;
    // Finds the first run starting after n and steps back one. With runs starting at 0 and 3,
    // frame 2 gives the first and frame 3 the second. The first run starts at 0, so a run to step
    // back to exists as long as n is not negative.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), n,
                               [](long frame, const Run& run) { return frame < run.firstFrame; });
    return std::prev(it)->frame;
}
