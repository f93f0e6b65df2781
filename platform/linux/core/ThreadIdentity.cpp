#include "platform/linux/core/CoreApi.h"
#include "platform/linux/core/ThreadIdentity.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// 0 until the thread first asks. The key's destructor reports the thread's end; the thread that
// ends the process runs no such destructor, so its end is reported at exit.
thread_local DWORD t_threadId = 0;
pthread_key_t g_threadEndKey;
void (*g_ended)(DWORD thread) = nullptr;

void OnThreadEnd(void* thread)
{
    if (g_ended) g_ended(static_cast<DWORD>(reinterpret_cast<uintptr_t>(thread)));
}

void OnProcessEnd()
{
    if (t_threadId && g_ended) g_ended(t_threadId);
}

void MakeThreadEndKey()
{
    pthread_key_create(&g_threadEndKey, &OnThreadEnd);
    std::atexit(&OnProcessEnd);
}

}  // namespace

DWORD GetCurrentThreadId()
{
    if (t_threadId) return t_threadId;
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, &MakeThreadEndKey);
    t_threadId = static_cast<DWORD>(gettid());
    const uintptr_t id = t_threadId;  // never 0, so the key's destructor runs
    pthread_setspecific(g_threadEndKey, reinterpret_cast<void*>(id));
    return t_threadId;
}

void CallWhenThreadsEnd(void (*ended)(DWORD thread)) { g_ended = ended; }
