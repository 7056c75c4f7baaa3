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
    });
    queue.Wait();
    EXPECT_EQ(order, (std::vector<size_t>{1, 12, 23}));
    ASSERT_EQ(nices.size(), 3u);
    // The frame thread keeps its priority; the helper gives way to it (as
    // far as a thread can: 19 is the lowest).
    const int mine = NiceOfThisThread();
    for (int nice : nices) EXPECT_EQ(nice, std::min(mine + 10, 19));
}

}  // namespace
