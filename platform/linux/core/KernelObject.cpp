// The kernel objects' list and the calls that every kind of handle takes (contract: CoreApi.h).
#include "platform/linux/core/CoreApi.h"
#include "platform/linux/core/KernelObject.h"

#include <pthread.h>

#include "platform/linux/core/Errors.h"

namespace {

// The live objects, newest first. A process holds a handful (the log, a search, a mutex, a
// started program), so a walk of the list is the cheapest look-up there is.
pthread_mutex_t g_liveLock = PTHREAD_MUTEX_INITIALIZER;
KernelObject* g_newest = nullptr;

class LiveListLock {
public:
    LiveListLock() { pthread_mutex_lock(&g_liveLock); }
    ~LiveListLock() { pthread_mutex_unlock(&g_liveLock); }
    LiveListLock(const LiveListLock&) = delete;
    LiveListLock& operator=(const LiveListLock&) = delete;
};

}  // namespace

KernelObject::KernelObject(KernelObjectKind kind) : m_kind(kind)
{
    const LiveListLock lock;
    m_next = g_newest;
    if (g_newest) g_newest->m_previous = this;
    g_newest = this;
}

KernelObject::~KernelObject()
{
    const LiveListLock lock;
    if (m_previous) m_previous->m_next = m_next;
    else g_newest = m_next;
    if (m_next) m_next->m_previous = m_previous;
}

DWORD KernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

KernelObject* KernelObjectOf(HANDLE handle)
{
    if (handle && handle != INVALID_HANDLE_VALUE) {
        const LiveListLock lock;
        for (KernelObject* live = g_newest; live; live = live->m_next)
            if (HandleOf(live) == handle) return live;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL CloseHandle(HANDLE handle)
{
    KernelObject* object = KernelObjectOf(handle);
    if (!object || !object->ClosesWithCloseHandle()) return FailWith(ERROR_INVALID_HANDLE);
    delete object;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    KernelObject* object = KernelObjectOf(handle);
    return object ? object->Wait(milliseconds) : WAIT_FAILED;
}
