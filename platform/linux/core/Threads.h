// Locks, conditions and the monotonic clock of the layer's threads, on POSIX threads directly:
// the layer links no C++ library, so std::mutex and std::condition_variable are not used.
#pragma once

#include <pthread.h>
#include <time.h>

#include <cstdint>

// Milliseconds of a clock that no change of the wall clock moves.
inline int64_t MonotonicMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class Lock {
public:
    Lock() { pthread_mutex_init(&m_mutex, nullptr); }
    ~Lock() { pthread_mutex_destroy(&m_mutex); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void Take() { pthread_mutex_lock(&m_mutex); }
    void Give() { pthread_mutex_unlock(&m_mutex); }
    pthread_mutex_t* Native() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex;
};

// Holds a lock for its scope.
class Locked {
public:
    explicit Locked(Lock& lock) : m_lock(lock) { m_lock.Take(); }
    ~Locked() { m_lock.Give(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Lock& m_lock;
};

// A condition whose timed waits run on the monotonic clock.
class Condition {
public:
    Condition()
    {
        pthread_condattr_t attributes;
        pthread_condattr_init(&attributes);
        pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
        pthread_cond_init(&m_condition, &attributes);
        pthread_condattr_destroy(&attributes);
    }
    ~Condition() { pthread_cond_destroy(&m_condition); }
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Waits with the lock held (by a Locked of the caller's), which is given up while it waits.
    void Wait(Lock& lock) { pthread_cond_wait(&m_condition, lock.Native()); }
    // The same, until the monotonic clock reads deadline (milliseconds); false once it has.
    bool WaitUntil(Lock& lock, int64_t deadline)
    {
        const timespec until = {static_cast<time_t>(deadline / 1000),
                                static_cast<long>(deadline % 1000) * 1000000L};
        return pthread_cond_timedwait(&m_condition, lock.Native(), &until) == 0;
    }
    void WakeAll() { pthread_cond_broadcast(&m_condition); }
    void WakeOne() { pthread_cond_signal(&m_condition); }

private:
    pthread_cond_t m_condition;
};
