#include "kit/draw/frame_record.h"

#include <cstring>
#include <utility>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/draw/changed_rows.h"
#include "kit/platform.h"
#include "kit/text/default_font.h"

namespace kit {
namespace {

struct Recorded {
    uint64_t key;
    int result;
};

struct FrameRecord {
    bool enabled = true;
    std::vector<Recorded> last, current;
    std::vector<std::pair<uint64_t, std::function<int()>>> heldBack;
    // While true, every call so far matched last[0 .. current.size()).
    bool matching = false;
    // The back screen does not hold what current describes.
    bool tainted = true;
    bool running = false;
    long unchangedFrames = 0;
};

FrameRecord& Record() {
    static FrameRecord record;
    return record;
}

// What the calls of a frame draw also depends on the state the frame starts
// in, which the setters of the last frame left.
CallKey StartState() {
    const DrawState& s = CurrentDrawState();
    CallKey key(DrawCall::SetBlendMode);
    key.Add(int64_t{s.blendMode}).Add(int64_t{s.blendParam}).Add(int64_t{s.brightR}).Add(int64_t{s.brightG});
    key.Add(int64_t{s.brightB}).Add(int64_t{DefaultFontSize()}).Add(int64_t{TextHidden()});
    return key;
}

// What a call paints depends on its key and on the draw state it starts in.
int RunNow(FrameRecord& r, uint64_t key, const std::function<int()>& run) {
    r.running = true;
    SetNotingCall(MixBits(key ^ StartState().Value()));
    const int result = run();
    SetNotingCall(0);
    r.running = false;
    return result;
}

}  // namespace

uint64_t MixBits(uint64_t h) {
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

CallKey& CallKey::Add(int64_t value) {
    hash_ = MixBits(hash_ ^ static_cast<uint64_t>(value));
    return *this;
}

CallKey& CallKey::Add(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Add(static_cast<int64_t>(bits));
}

CallKey& CallKey::Add(std::string_view bytes) {
    Add(static_cast<int64_t>(bytes.size()));
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        Add(static_cast<int64_t>(word));
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    return Add(static_cast<int64_t>(tail));
}

int RecordDrawing(const CallKey& key, std::function<int()> run) {
    FrameRecord& r = Record();
    if (r.running) return run();
    if (!r.enabled) return RunNow(r, key.Value(), run);
    const size_t at = r.current.size();
    if (r.matching && at < r.last.size() && r.last[at].key == key.Value()) {
        r.current.push_back(r.last[at]);
        r.heldBack.emplace_back(key.Value(), std::move(run));
        return r.last[at].result;
    }
    r.matching = false;
    RunHeldBackDrawings();
    const int result = RunNow(r, key.Value(), run);
    r.current.push_back(Recorded{key.Value(), result});
    return result;
}

void RunHeldBackDrawings() {
    FrameRecord& r = Record();
    // With nothing held back the screen is as the calls so far left it, and
    // the frame may still turn out unchanged.
    if (r.running || r.heldBack.empty()) return;
    r.matching = false;
    std::vector<std::pair<uint64_t, std::function<int()>>> held;
    held.swap(r.heldBack);
    for (const auto& [key, run] : held) RunNow(r, key, run);
}

void ForgetLastFrame() {
    FrameRecord& r = Record();
    if (r.running) return;
    RunHeldBackDrawings();
    r.matching = false;
    r.last.clear();
    ForgetLastRows();
}

void ForgetThisFrame() {
    FrameRecord& r = Record();
    if (r.running) return;
    ForgetLastFrame();
    r.tainted = true;
}

bool EndFrameRecord() {
    FrameRecord& r = Record();
    const bool unchanged = r.enabled && r.matching && !r.tainted && r.current.size() == r.last.size();
    if (unchanged) {
        ++r.unchangedFrames;
        r.heldBack.clear();
    } else {
        RunHeldBackDrawings();
        // Drawn over a picture the calls did not make, only a whole frame is right.
        FinishFrameRows(r.enabled && !r.tainted);
    }
    if (r.tainted || !r.enabled) {
        r.last.clear();
    } else {
        r.last.swap(r.current);
    }
    r.current.clear();
    r.tainted = !r.enabled;
    const uint64_t start = StartState().Value();
    r.matching = r.enabled && !r.last.empty() && r.last[0].key == start;
    if (r.enabled) r.current.push_back(Recorded{start, 0});
    return unchanged;
}

long UnchangedFrameCount() { return Record().unchangedFrames; }

void SetUnchangedFrameSkip(bool enabled) {
    FrameRecord& r = Record();
    ForgetLastFrame();
    r.enabled = enabled;
    r.current.clear();
    r.tainted = !enabled;
    if (enabled) r.current.push_back(Recorded{StartState().Value(), 0});
}

}  // namespace kit
