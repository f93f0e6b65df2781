// The once-per-process objects behind the layer's registries: threads that ask at the same time
// all get the one object, made once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/linux/core/ProcessWide.h"

namespace {

std::atomic<int> made{0};

struct SlowToMake {
    SlowToMake()
    {
        ++made;
        // Long enough that a second thread arrives while the first is still making it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

TEST(ProcessWide, ThreadsAskingAtOnceGetOneObjectMadeOnce)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<SlowToMake*> got(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            got[static_cast<size_t>(i)] = &ProcessWide<SlowToMake>();
        });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(made, 1);
    for (SlowToMake* object : got) EXPECT_EQ(object, got[0]);
    EXPECT_EQ(&ProcessWide<SlowToMake>(), got[0]) << "and the same object ever after";
}

}  // namespace
