// Named mutexes as the hand-over uses them, on the platform's own services: in-process ownership
// by threads, and other processes (the helper) owning, opening, ending and dying.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "HandoverTesting.h"

namespace {

class MutexTest : public ::testing::Test {
protected:
    const CString m_name = UniqueMutexName();
};

// Runs fn on a thread of its own; its result once it has finished.
template <class Fn>
auto OnOtherThread(Fn fn) -> decltype(fn())
{
    return std::async(std::launch::async, fn).get();
}

TEST_F(MutexTest, TheFirstCreationMakesItAndEveryLaterOneFindsIt)
{
    SetLastError(12345);
    const CKernelHandle first(CreateMutexW(nullptr, FALSE, m_name));
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(GetLastError(), 0u);
    const CKernelHandle second(CreateMutexW(nullptr, TRUE, m_name));
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Ownership comes only with a creation that made the mutex.
    EXPECT_FALSE(ReleaseMutex(second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST_F(MutexTest, ItCeasesToExistWithTheLastHandle)
{
    {
        const CKernelHandle created(CreateMutexW(nullptr, TRUE, m_name));
    }
    const CKernelHandle again(CreateMutexW(nullptr, FALSE, m_name));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
}

// The thread's end comes after the mutex is gone: it abandons nothing, the next one included.
TEST_F(MutexTest, AThreadThatClosedWhatItOwnedEndsWithoutAbandoningIt)
{
    OnOtherThread([&] { return CloseHandle(CreateMutexW(nullptr, TRUE, m_name)); });
    const CKernelHandle again(CreateMutexW(nullptr, FALSE, m_name));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
}

TEST_F(MutexTest, TheOwningThreadAcquiresAgainAndReleasesOncePerAcquisition)
{
    const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, m_name));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    // Three acquisitions: the creation's and two waits'.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT)
            << "after " << i << " releases";
        EXPECT_TRUE(ReleaseMutex(mutex)) << "release " << i;
    }
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(OnOtherThread([&] {
                  const DWORD result = WaitForSingleObject(mutex, 0);
                  ReleaseMutex(mutex);
                  return result;
              }),
              WAIT_OBJECT_0);
}

TEST_F(MutexTest, AnotherHandleOfTheOwningThreadIsTheSameMutex)
{
    const CKernelHandle created(CreateMutexW(nullptr, TRUE, m_name));
    const CKernelHandle opened(CreateMutexW(nullptr, FALSE, m_name));
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(created));
    EXPECT_TRUE(ReleaseMutex(opened));
    EXPECT_FALSE(ReleaseMutex(opened));
}

TEST_F(MutexTest, AnotherThreadWaitsUntilTheOwnerReleases)
{
    const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, m_name));
    std::future<DWORD> waiter = std::async(std::launch::async, [&] {
        const DWORD result = WaitForSingleObject(mutex, INFINITE);
        ReleaseMutex(mutex);
        return result;
    });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    ReleaseMutex(mutex);
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
}

TEST_F(MutexTest, AThreadThatEndsOwningItAbandonsIt)
{
    const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, m_name));
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(OnOtherThread([&] {
                  const DWORD result = WaitForSingleObject(mutex, 0);
                  ReleaseMutex(mutex);
                  return result;
              }),
              WAIT_OBJECT_0);
}

TEST_F(MutexTest, ATimedWaitEndsWhileAnotherProcessOwnsIt)
{
    CHelperHolding owner(TEXT("create-owned"), m_name);
    ASSERT_EQ(owner.WaitForReady(), "0");
    const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, m_name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
}

// The owner's end frees the mutex, whether it ends or is killed; on Windows the wait reports
// the mutex abandoned, which the hand-over accepts like a release.
TEST_F(MutexTest, AWaitEndsWhenTheOwningProcessEndsOrIsKilled)
{
    for (const bool killed : {false, true}) {
        CHelperHolding owner(TEXT("create-owned"), m_name);
        ASSERT_EQ(owner.WaitForReady(), "0");
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, m_name));
        std::future<DWORD> waiter =
            std::async(std::launch::async, [&] { return WaitForSingleObject(mutex, INFINITE); });
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        if (killed)
            owner.Kill();
        else
            EXPECT_TRUE(owner.Stop());
        ASSERT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << (killed ? "killed" : "ended");
        const DWORD result = waiter.get();
        EXPECT_TRUE(result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) << result;
    }
}

TEST_F(MutexTest, AnotherProcessFindsItWhileThisOneHasItOpenAndCannotOwnIt)
{
    const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, m_name));
    CHelperHolding opener(TEXT("open"), m_name);
    EXPECT_EQ(opener.WaitForReady(), "183");
    CHelperHolding waiter(TEXT("own"), m_name);
    Sleep(200);
    EXPECT_FALSE(waiter.IsReady());
    ReleaseMutex(mutex);
    EXPECT_EQ(waiter.WaitForReady(), "0");  // released, not abandoned
}

// Exactly one of several processes creating it at once makes it, and owns it.
TEST_F(MutexTest, OfCreatorsRacingExactlyOneMakesIt)
{
    for (int round = 0; round < 5; ++round) {
        const CString name = UniqueMutexName();
        std::vector<std::unique_ptr<CHelperHolding>> creators;
        for (int i = 0; i < 6; ++i)
            creators.push_back(std::make_unique<CHelperHolding>(TEXT("create-owned"), name));
        int made = 0;
        for (const auto& creator : creators) {
            const std::string ready = creator->WaitForReady();
            EXPECT_TRUE(ready == "0" || ready == "183") << ready;
            made += ready == "0";
        }
        EXPECT_EQ(made, 1) << "round " << round;
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, name));
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT) << "round " << round;
        for (const auto& creator : creators) creator->Stop();
    }
}

struct NameCase {
    const char* label;
    LPCWSTR name;
    bool created;
    DWORD error;
};

// Windows takes a backslash as the end of an object directory's name, and only "Local\" is one
// here; a name without a backslash is one object.
TEST_F(MutexTest, NamesAreTakenAsWindowsTakesThem)
{
    const NameCase cases[] = {
        {"backslash inside", TEXT("norbe-test\\x"), false, ERROR_PATH_NOT_FOUND},
        {"backslash first", TEXT("\\norbe-test-x"), false, ERROR_BAD_PATHNAME},
        {"backslash last", TEXT("norbe-test-x\\"), false, ERROR_PATH_NOT_FOUND},
        {"lower-case namespace", TEXT("local\\norbe-test-x"), false, ERROR_PATH_NOT_FOUND},
        {"dots", TEXT(".."), true, 0},
        {"no name", nullptr, true, 0},
        {"empty name", TEXT(""), true, 0},
    };
    for (const NameCase& c : cases) {
        SetLastError(12345);
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, c.name));
        EXPECT_EQ(mutex.IsValid(), c.created) << c.label;
        EXPECT_EQ(GetLastError(), c.error) << c.label;
    }
    // Without a name every creation makes a mutex of its own.
    const CKernelHandle unnamed(CreateMutexW(nullptr, TRUE, nullptr));
    const CKernelHandle another(CreateMutexW(nullptr, FALSE, nullptr));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(another, 0); }), WAIT_OBJECT_0);
}

TEST_F(MutexTest, TheLocalNamespaceIsTheDefaultOne)
{
    const CKernelHandle plain(CreateMutexW(nullptr, FALSE, m_name));
    const CKernelHandle local(CreateMutexW(nullptr, FALSE, TEXT("Local\\") + m_name));
    ASSERT_TRUE(local.IsValid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

}  // namespace
