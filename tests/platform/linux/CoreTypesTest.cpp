// The layer's array, text and locks: growth that keeps every element, text that stays
// terminated through every change, and a condition that wakes or times out.
#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <string>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Text.h"
#include "platform/linux/core/Threads.h"

namespace {

TEST(LayerArray, GrowsKeepingEveryElementAndItsOwnership)
{
    Array<std::unique_ptr<int>> owners;
    for (int i = 0; i < 1000; ++i) owners.emplace_back(new int(i));
    // Erasing the front moves each owner down one place, so owners[0] holds 1 and owners[998]
    // holds 999. A pointer lost or freed twice on the way would show here.
    owners.erase(0);
    ASSERT_EQ(owners.size(), 999u);
    for (size_t i = 0; i < owners.size(); ++i) ASSERT_EQ(*owners[i], static_cast<int>(i) + 1);

    Array<std::unique_ptr<int>> moved(std::move(owners));
    EXPECT_TRUE(owners.empty());
    EXPECT_EQ(*moved.back(), 999);

    Array<int> plain;
    plain.resize(3);
    EXPECT_EQ(plain[0] + plain[1] + plain[2], 0);
    // The copy must have storage of its own: the push into it may not reach the array it came
    // from.
    Array<int> copy = plain;
    copy.push_back(7);
    EXPECT_EQ(plain.size(), 3u);
    EXPECT_EQ(copy.back(), 7);
}

TEST(LayerText, StaysTerminatedThroughEveryChange)
{
    Text8 text;
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(text.empty());
    text += "/opt/app";
    text.push_back('/');
    // The count cuts the source after seven characters, so ".exe" stays out and the terminator
    // must follow the "o".
    text.append("Telmaro.exe", 7);
    EXPECT_STREQ(text.c_str(), "/opt/app/Telmaro");
    EXPECT_EQ(text.rfind('/'), 8u);
    EXPECT_EQ(text.find('x'), Text8::npos);
    EXPECT_STREQ(text.substr(9).c_str(), "Telmaro");
    EXPECT_STREQ(text.substr(1, 3).c_str(), "opt");
    // A start past the end gives an empty text, where std::string would throw.
    EXPECT_STREQ(text.substr(99).c_str(), "");
    text.resize(4);
    EXPECT_STREQ(text.c_str(), "/opt");
    text.pop_back();
    EXPECT_EQ(text, Text8("/op"));
    EXPECT_TRUE(Text8("ab") < Text8("abc"));
    EXPECT_TRUE(Text8("abc") < Text8("abd"));
    EXPECT_FALSE(Text8("b") < Text8("abc"));

    Text16 wide(u"C:\\");
    wide += u'x';
    EXPECT_EQ(std::u16string(wide.c_str()), u"C:\\x");
    EXPECT_EQ((wide + Text16(u"yz")).size(), 6u);
}

// What the two threads share: the flag is written under the lock, and the condition only says that
// it is worth looking at again.
struct Handoff {
    Lock lock;
    Condition ready;
    bool set = false;
};

void* SetLater(void* argument)
{
    auto* handoff = static_cast<Handoff*>(argument);
    // With the lock held, the flag cannot change between the waiter's look at it and its sleep, so
    // the wake cannot be missed.
    const Locked locked(handoff->lock);
    handoff->set = true;
    handoff->ready.WakeAll();
    return nullptr;
}

TEST(LayerThreads, AConditionWakesItsWaiterOrTimesOut)
{
    Handoff handoff;
    {
        const Locked locked(handoff.lock);
        // The deadline is a point on the monotonic clock, not a duration. No other thread exists
        // yet to signal, so the wait has to end by time and return false.
        EXPECT_FALSE(handoff.ready.WaitUntil(handoff.lock, MonotonicMilliseconds() + 20));
    }
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, SetLater, &handoff), 0);
    {
        // The thread may have finished before this lock is taken; then the flag is already set and
        // the loop does not wait at all.
        const Locked locked(handoff.lock);
        while (!handoff.set) handoff.ready.Wait(handoff.lock);
    }
    pthread_join(thread, nullptr);
    EXPECT_TRUE(handoff.set);
}

}  // namespace
