// Named mutexes by the lock-file protocol of docs/named-mutex.md, with Windows' ownership rules
// (contract: MutexApi.h).
//
// Open-file-description locks order processes, and any two descriptions, but not the threads
// that share one. So a process keeps one description per mutex, shared by all its handles to
// that mutex, and orders its own threads itself before one of them takes the owner byte.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/core/KernelObject.h"
#include "platform/linux/core/Shared.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/mutex/MutexApi.h"
#include "platform/linux/mutex/RuntimeDir.h"

namespace {

// The bytes of a lock file, each with its one kind of lock.
constexpr off_t kOwnerByte = 0;      // write lock: held by the owner
constexpr off_t kOpenByte = 1;       // read lock: held by every description that has it open
constexpr off_t kCreationGuard = 2;  // write lock: held while a creator decides new or existing

struct flock ByteLock(short type, off_t byte)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return lock;
}

bool LockByteWaiting(int fd, short type, off_t byte)
{
    struct flock lock = ByteLock(type, byte);
    return RetryInterrupted([&] { return fcntl(fd, F_OFD_SETLKW, &lock); }) == 0;
}

// Fails with EAGAIN while another description holds a conflicting lock.
bool LockByteNow(int fd, short type, off_t byte)
{
    struct flock lock = ByteLock(type, byte);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void UnlockByte(int fd, off_t byte)
{
    struct flock lock = ByteLock(F_UNLCK, byte);
    fcntl(fd, F_OFD_SETLK, &lock);
}

// Whether another description holds any lock on the byte; false with errno when it cannot tell.
bool ByteHeldElsewhere(int fd, off_t byte, bool& held)
{
    struct flock lock = ByteLock(F_WRLCK, byte);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
    held = lock.l_type != F_UNLCK;
    return true;
}

// The end of a wait, in milliseconds of the monotonic clock; none for INFINITE.
class Deadline {
public:
    explicit Deadline(DWORD milliseconds)
        : m_infinite(milliseconds == INFINITE), m_end(MonotonicMilliseconds() + milliseconds)
    {
    }
    bool IsInfinite() const { return m_infinite; }
    bool HasPassed() const { return !m_infinite && MonotonicMilliseconds() >= m_end; }
    int64_t End() const { return m_end; }

private:
    bool m_infinite;
    int64_t m_end;
};

// A thread of this process, or none.
class ThreadId {
public:
    ThreadId() = default;
    static ThreadId Calling() { return ThreadId(pthread_self()); }
    bool operator==(const ThreadId& other) const
    {
        if (m_isThread != other.m_isThread) return false;
        return !m_isThread || pthread_equal(m_thread, other.m_thread);
    }
    bool operator!=(const ThreadId& other) const { return !(*this == other); }

private:
    explicit ThreadId(pthread_t thread) : m_isThread(true), m_thread(thread) {}
    bool m_isThread = false;
    pthread_t m_thread = {};
};

// One mutex as this process sees it, shared by all of the process's handles to it.
class MutexState : public SharedObject {
public:
    // lockFile: the process's description of the lock file, holding the open byte; none for a
    // mutex without a name, which no other process can reach.
    explicit MutexState(Descriptor lockFile)
        : m_named(lockFile.valid()), m_lockFile(std::move(lockFile))
    {
    }

    // For the creating thread of a new mutex created owned, which already holds the owner byte.
    void TakeInitialOwnership();
    DWORD Acquire(const Deadline& deadline);
    BOOL Release();
    // The owning thread ends: the next acquisition in this process reports the mutex abandoned.
    void Abandon();
    // The process's last handle to it is closed: its description goes, and with it its locks.
    void Close();

private:
    DWORD TakeOwnerByte(int lockFile, const Deadline& deadline);
    void BecomeOwner();
    void GiveUpOwnership();

    // With m_guard held: waits until no thread of this process owns it or waits for the owner
    // byte; false when the deadline passes first.
    bool WaitUntilFreeInThisProcess(const Deadline& deadline);

    const bool m_named;
    Lock m_guard;
    Condition m_changed;
    Descriptor m_lockFile;
    ThreadId m_owner;  // none: no thread of this process owns it
    unsigned m_acquisitions = 0;
    bool m_taking = false;  // a thread of this process waits for the owner byte
    bool m_abandoned = false;
};

// The mutexes that a thread owns, abandoned when it ends, as Windows abandons them. Each thread's
// list hangs on a thread key, whose destructor runs as the thread ends (a thread_local with a
// destructor would need the C++ library's help).
class OwnedByThread {
public:
    static OwnedByThread& OfCallingThread();

    ~OwnedByThread()
    {
        Array<Shared<MutexState>> owned = std::move(m_owned);
        for (const Shared<MutexState>& state : owned) state->Abandon();
    }
    void Add(Shared<MutexState> state) { m_owned.push_back(std::move(state)); }
    void Remove(const MutexState* state)
    {
        for (size_t i = m_owned.size(); i > 0; --i)
            if (m_owned[i - 1].get() == state) m_owned.erase(i - 1);
    }

private:
    static void MakeKey() { pthread_key_create(&s_key, AbandonAtThreadEnd); }
    static void AbandonAtThreadEnd(void* owned) { delete static_cast<OwnedByThread*>(owned); }

    static pthread_once_t s_keyMade;
    static pthread_key_t s_key;
    Array<Shared<MutexState>> m_owned;
};

pthread_once_t OwnedByThread::s_keyMade = PTHREAD_ONCE_INIT;
pthread_key_t OwnedByThread::s_key;

OwnedByThread& OwnedByThread::OfCallingThread()
{
    pthread_once(&s_keyMade, MakeKey);
    auto* owned = static_cast<OwnedByThread*>(pthread_getspecific(s_key));
    if (!owned) {
        owned = new OwnedByThread;
        pthread_setspecific(s_key, owned);
    }
    return *owned;
}

void MutexState::TakeInitialOwnership()
{
    const Locked lock(m_guard);
    BecomeOwner();
}

DWORD MutexState::Acquire(const Deadline& deadline)
{
    int lockFile = -1;
    {
        const Locked lock(m_guard);
        if (m_owner == ThreadId::Calling()) {
            ++m_acquisitions;
            return WAIT_OBJECT_0;
        }
        if (!WaitUntilFreeInThisProcess(deadline)) return WAIT_TIMEOUT;
        m_taking = true;
        lockFile = m_lockFile.get();
    }
    const DWORD taken = TakeOwnerByte(lockFile, deadline);
    const Locked lock(m_guard);
    m_taking = false;
    if (taken != WAIT_OBJECT_0) {
        m_changed.WakeAll();
        return taken;
    }
    BecomeOwner();
    return std::exchange(m_abandoned, false) ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

// The process's own threads first: while one of them owns the mutex or waits for the owner
// byte, the byte tells another thread nothing.
bool MutexState::WaitUntilFreeInThisProcess(const Deadline& deadline)
{
    while (m_owner != ThreadId() || m_taking) {
        if (deadline.IsInfinite())
            m_changed.Wait(m_guard);
        else if (!m_changed.WaitUntil(m_guard, deadline.End()))
            return m_owner == ThreadId() && !m_taking;
    }
    return true;
}

DWORD MutexState::TakeOwnerByte(int lockFile, const Deadline& deadline)
{
    if (!m_named) return WAIT_OBJECT_0;  // no other process can reach it
    if (lockFile < 0) {
        FailWith(ERROR_INVALID_HANDLE);  // its last handle was closed meanwhile
        return WAIT_FAILED;
    }
    if (deadline.IsInfinite()) {
        if (LockByteWaiting(lockFile, F_WRLCK, kOwnerByte)) return WAIT_OBJECT_0;
        FailWithErrno();
        return WAIT_FAILED;
    }
    // A lock wait has no time limit: a timed wait tries again at short intervals instead.
    const int64_t longestPause = 16;
    for (int64_t pause = 1;; pause = std::min(pause * 2, longestPause)) {
        if (LockByteNow(lockFile, F_WRLCK, kOwnerByte)) return WAIT_OBJECT_0;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            FailWithErrno();
            return WAIT_FAILED;
        }
        if (deadline.HasPassed()) return WAIT_TIMEOUT;
        const int64_t left = deadline.End() - MonotonicMilliseconds();
        Sleep(static_cast<DWORD>(std::max<int64_t>(std::min(pause, left), 0)));
    }
}

BOOL MutexState::Release()
{
    const Locked lock(m_guard);
    if (m_owner != ThreadId::Calling()) return FailWith(ERROR_NOT_OWNER);
    if (--m_acquisitions == 0) {
        GiveUpOwnership();
        OwnedByThread::OfCallingThread().Remove(this);
    }
    return TRUE;
}

void MutexState::Abandon()
{
    const Locked lock(m_guard);
    if (m_owner != ThreadId::Calling()) return;
    GiveUpOwnership();
    m_abandoned = true;
}

void MutexState::Close()
{
    const Locked lock(m_guard);
    m_lockFile.reset();
    m_owner = ThreadId();
    m_acquisitions = 0;
    m_changed.WakeAll();
}

void MutexState::BecomeOwner()
{
    m_owner = ThreadId::Calling();
    m_acquisitions = 1;
    OwnedByThread::OfCallingThread().Add(Shared<MutexState>(this));
}

void MutexState::GiveUpOwnership()
{
    if (m_lockFile) UnlockByte(m_lockFile.get(), kOwnerByte);
    m_owner = ThreadId();
    m_acquisitions = 0;
    m_changed.WakeAll();
}

// Identifies a lock file, so that every handle of the process to one name shares one state.
struct FileKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FileKey& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// The process's named mutexes and how many handles it holds to each.
// A process holds a handful of them, so a walk of the list finds one fastest.
class Registry {
public:
    // Made once, by whichever thread asks first, and never destroyed: handles closed by other
    // static objects' destructors still find it.
    static Registry& Instance()
    {
        pthread_once(&s_made, [] { s_instance = new Registry; });
        return *s_instance;
    }

    Lock& Guard() { return m_lock; }
    // With Guard() held:
    Shared<MutexState> AddHandle(const FileKey& key)
    {
        Entry* found = Find(key);
        if (!found) return Shared<MutexState>();
        ++found->handles;
        return found->state;
    }
    void Add(const FileKey& key, Shared<MutexState> state)
    {
        m_entries.push_back(Entry{key, std::move(state), 1});
    }

    void DropHandle(const FileKey& key)
    {
        const Locked lock(m_lock);
        Entry* found = Find(key);
        if (!found || --found->handles > 0) return;
        // Closed with the lock held: a creator must not find the file still open in this process
        // and yet no state for it.
        found->state->Close();
        m_entries.erase(static_cast<size_t>(found - m_entries.begin()));
    }

private:
    struct Entry {
        FileKey key;
        Shared<MutexState> state;
        unsigned handles;
    };
    Entry* Find(const FileKey& key)
    {
        for (Entry& entry : m_entries)
            if (entry.key == key) return &entry;
        return nullptr;
    }

    static pthread_once_t s_made;
    static Registry* s_instance;
    Lock m_lock;
    Array<Entry> m_entries;
};

pthread_once_t Registry::s_made = PTHREAD_ONCE_INIT;
Registry* Registry::s_instance = nullptr;

class MutexObject : public KernelObjectOfKind<KernelObjectKind::Mutex> {
public:
    // A handle to a mutex without a name.
    explicit MutexObject(Shared<MutexState> state) : m_state(std::move(state)) {}
    // A handle to the named mutex whose lock file key identifies.
    MutexObject(Shared<MutexState> state, const FileKey& key)
        : m_state(std::move(state)), m_named(true), m_key(key)
    {
    }
    ~MutexObject() override
    {
        if (m_named)
            Registry::Instance().DropHandle(m_key);
        else
            m_state->Close();
    }
    DWORD Wait(DWORD milliseconds) override { return m_state->Acquire(Deadline(milliseconds)); }
    BOOL Release() { return m_state->Release(); }

private:
    Shared<MutexState> m_state;
    bool m_named = false;
    FileKey m_key = {};
};

HANDLE NewUnnamedMutex(BOOL initialOwner)
{
    Shared<MutexState> state(new MutexState(Descriptor()));
    if (initialOwner) state->TakeInitialOwnership();
    SetLastError(ERROR_SUCCESS);
    return HandleOf(new MutexObject(std::move(state)));
}

HANDLE FailedMutex()
{
    FailWithErrno();
    return nullptr;
}

// With the creation guard held: this process's handle to the mutex whose lock file is given,
// made new or found existing by the protocol.
HANDLE OpenWithGuardHeld(Descriptor lockFile, BOOL initialOwner)
{
    const int fd = lockFile.get();
    struct stat status;
    if (fstat(fd, &status) != 0) return FailedMutex();
    const FileKey key = {status.st_dev, status.st_ino};

    Registry& registry = Registry::Instance();
    const Locked lock(registry.Guard());
    if (Shared<MutexState> known = registry.AddHandle(key)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return HandleOf(new MutexObject(std::move(known), key));  // lockFile closes, guard too
    }
    bool exists = false;
    if (!ByteHeldElsewhere(fd, kOpenByte, exists)) return FailedMutex();
    // Whoever owns it has it open, so the owner byte of a new mutex is free. Should a peer hold
    // it all the same, the mutex is there: it is reported existing rather than waited for.
    bool owned = false;
    if (!exists && initialOwner) {
        owned = LockByteNow(fd, F_WRLCK, kOwnerByte);
        if (!owned && errno != EAGAIN) return FailedMutex();
        exists = !owned;
    }
    if (!LockByteNow(fd, F_RDLCK, kOpenByte)) return FailedMutex();
    UnlockByte(fd, kCreationGuard);

    Shared<MutexState> state(new MutexState(std::move(lockFile)));
    if (owned) state->TakeInitialOwnership();
    registry.Add(key, state);
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return HandleOf(new MutexObject(std::move(state), key));
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    if (!name || !*name) return NewUnnamedMutex(initialOwner);
    const Text8 fileName = MutexFileNameOf(name);
    if (fileName.empty()) return nullptr;
    const Descriptor directory = OpenRuntimeDirectory();
    if (!directory) return nullptr;

    Descriptor lockFile = OpenLockFile(directory, fileName);
    if (!lockFile) return nullptr;
    if (!LockByteWaiting(lockFile.get(), F_WRLCK, kCreationGuard)) return FailedMutex();
    return OpenWithGuardHeld(std::move(lockFile), initialOwner);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    MutexObject* object = KernelObjectAs<MutexObject>(mutex);
    if (!object) return FailWith(ERROR_INVALID_HANDLE);
    return object->Release();
}
