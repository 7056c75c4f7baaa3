// The helper that works through files ahead of their loads.
#include "kit/preload_queue.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

int NiceOfThisThread() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_EQ(errno, 0);
    return nice;
}

TEST(PreloadQueue, WorksInOrderAtALowerPriorityThanTheFrameThread) {
    kit::PreloadQueue queue;
    std::vector<size_t> order;
    std::vector<int> nices;
    queue.Start({{1}, {2, 2}, {3, 3, 3}}, [&](std::vector<uint8_t>& bytes, size_t index) {
        order.push_back(index * 10 + bytes.size());
        nices.push_back(NiceOfThisThread());
        return false;
    });
    queue.Wait();
    EXPECT_EQ(order, (std::vector<size_t>{1, 12, 23}));
    ASSERT_EQ(nices.size(), 3u);
    // The frame thread keeps its priority; the helper gives way to it (as
    // far as a thread can: 19 is the lowest).
    const int mine = NiceOfThisThread();
    for (int nice : nices) EXPECT_EQ(nice, std::min(mine + 10, 19));
}

// The browser build without threads: nothing is worked on until a frame is
// presented, then one step a frame, in order; a load of a file still queued
// has all its steps taken at once, and only once.
TEST(PreloadQueue, WithoutThreadsTakesAStepAFrameAndAllAtTheLoadThatNeedsIt) {
    kit::SetPreloadingBetweenFrames(true);
    std::vector<size_t> order;
    {
        kit::PreloadQueue queue;
        // Files of two bytes take two steps.
        std::vector<int> steps(4);
        queue.Start({{1}, {2, 2}, {3, 3}, {4}}, [&](std::vector<uint8_t>& bytes, size_t index) {
            order.push_back(index);
            return ++steps[index] < static_cast<int>(bytes.size());
        });
        EXPECT_TRUE(order.empty());
        kit::PreloadBetweenFrames();
        EXPECT_EQ(order, (std::vector<size_t>{0}));
        queue.WaitFor({3, 3});
        EXPECT_EQ(order, (std::vector<size_t>{0, 2, 2}));
        queue.WaitFor({3, 3});
        queue.WaitFor({9, 9});  // the size of a queued file, other bytes
        kit::PreloadBetweenFrames();
        kit::PreloadBetweenFrames();
        kit::PreloadBetweenFrames();
        EXPECT_EQ(order, (std::vector<size_t>{0, 2, 2, 1, 1, 3}));
        kit::PreloadBetweenFrames();
        queue.Wait();
        EXPECT_EQ(order.size(), 6u);

        // A new start replaces what is left; a stop drops it.
        queue.Start({{5}, {6}}, [&](std::vector<uint8_t>& bytes, size_t) { order.push_back(bytes[0]); return false; });
        kit::PreloadBetweenFrames();
        queue.Stop();
        kit::PreloadBetweenFrames();
        queue.WaitFor({6});
        EXPECT_EQ(order, (std::vector<size_t>{0, 2, 2, 1, 1, 3, 5}));

        queue.Start({{7}, {8}}, [&](std::vector<uint8_t>& bytes, size_t) { order.push_back(bytes[0]); return false; });
    }
    // A queue that goes leaves nothing for the frames to work on.
    kit::PreloadBetweenFrames();
    kit::SetPreloadingBetweenFrames(false);
    EXPECT_EQ(order, (std::vector<size_t>{0, 2, 2, 1, 1, 3, 5}));
}

}  // namespace
