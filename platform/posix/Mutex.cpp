// Named mutexes by the lock-file protocol of docs/named-mutex.md, with Windows' ownership rules:
// a mutex is owned by one thread, which may acquire it again and gives back one acquisition per
// release; a thread that ends while it owns one abandons it.
//
// Open-file-description locks order processes, and any two descriptions, but not the threads
// that share one. So a process keeps one description per mutex, shared by all its handles to
// that mutex, and orders its own threads itself before one of them takes the owner byte.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Descriptor.h"
#include "Errors.h"
#include "KernelObject.h"
#include "RuntimeDir.h"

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
    while (fcntl(fd, F_OFD_SETLKW, &lock) != 0)
        if (errno != EINTR) return false;
    return true;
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

using Clock = std::chrono::steady_clock;

// The end of a wait; none for INFINITE.
class Deadline {
public:
    explicit Deadline(DWORD milliseconds)
    {
        if (milliseconds != INFINITE)
            m_end = Clock::now() + std::chrono::milliseconds(milliseconds);
    }
    bool IsInfinite() const { return !m_end; }
    bool HasPassed() const { return m_end && Clock::now() >= *m_end; }
    Clock::time_point End() const { return *m_end; }

private:
    std::optional<Clock::time_point> m_end;
};

// One mutex as this process sees it, shared by all of the process's handles to it.
class MutexState : public std::enable_shared_from_this<MutexState> {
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

    const bool m_named;
    std::mutex m_guard;
    std::condition_variable m_changed;
    Descriptor m_lockFile;
    std::thread::id m_owner;  // none: no thread of this process owns it
    unsigned m_acquisitions = 0;
    bool m_taking = false;  // a thread of this process waits for the owner byte
    bool m_abandoned = false;
};

// The mutexes that the current thread owns, abandoned when it ends, as Windows abandons them.
class OwnedByThread {
public:
    ~OwnedByThread()
    {
        std::vector<std::shared_ptr<MutexState>> owned;
        owned.swap(m_owned);
        for (const std::shared_ptr<MutexState>& state : owned) state->Abandon();
    }
    void Add(std::shared_ptr<MutexState> state) { m_owned.push_back(std::move(state)); }
    void Remove(const MutexState* state)
    {
        m_owned.erase(std::remove_if(m_owned.begin(), m_owned.end(),
                                     [state](const std::shared_ptr<MutexState>& owned) {
                                         return owned.get() == state;
                                     }),
                      m_owned.end());
    }

private:
    std::vector<std::shared_ptr<MutexState>> m_owned;
};

thread_local OwnedByThread t_ownedByThread;

void MutexState::TakeInitialOwnership()
{
    std::lock_guard<std::mutex> lock(m_guard);
    BecomeOwner();
}

DWORD MutexState::Acquire(const Deadline& deadline)
{
    std::unique_lock<std::mutex> lock(m_guard);
    if (m_owner == std::this_thread::get_id()) {
        ++m_acquisitions;
        return WAIT_OBJECT_0;
    }
    // The process's own threads first: while one of them owns the mutex or waits for the owner
    // byte, the byte tells another thread nothing.
    const auto freeInThisProcess = [this] { return m_owner == std::thread::id() && !m_taking; };
    if (deadline.IsInfinite())
        m_changed.wait(lock, freeInThisProcess);
    else if (!m_changed.wait_until(lock, deadline.End(), freeInThisProcess))
        return WAIT_TIMEOUT;

    m_taking = true;
    const int lockFile = m_lockFile.get();
    lock.unlock();
    const DWORD taken = TakeOwnerByte(lockFile, deadline);
    lock.lock();
    m_taking = false;
    if (taken != WAIT_OBJECT_0) {
        m_changed.notify_all();
        return taken;
    }
    BecomeOwner();
    return std::exchange(m_abandoned, false) ? WAIT_ABANDONED : WAIT_OBJECT_0;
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
    const auto longestPause = std::chrono::milliseconds(16);
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, longestPause)) {
        if (LockByteNow(lockFile, F_WRLCK, kOwnerByte)) return WAIT_OBJECT_0;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            FailWithErrno();
            return WAIT_FAILED;
        }
        if (deadline.HasPassed()) return WAIT_TIMEOUT;
        const Clock::duration left = deadline.End() - Clock::now();
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, left));
    }
}

BOOL MutexState::Release()
{
    std::lock_guard<std::mutex> lock(m_guard);
    if (m_owner != std::this_thread::get_id()) return FailWith(ERROR_NOT_OWNER);
    if (--m_acquisitions == 0) {
        GiveUpOwnership();
        t_ownedByThread.Remove(this);
    }
    return TRUE;
}

void MutexState::Abandon()
{
    std::lock_guard<std::mutex> lock(m_guard);
    if (m_owner != std::this_thread::get_id()) return;
    GiveUpOwnership();
    m_abandoned = true;
}

void MutexState::Close()
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_lockFile.reset();
    m_owner = std::thread::id();
    m_acquisitions = 0;
    m_changed.notify_all();
}

void MutexState::BecomeOwner()
{
    m_owner = std::this_thread::get_id();
    m_acquisitions = 1;
    t_ownedByThread.Add(shared_from_this());
}

void MutexState::GiveUpOwnership()
{
    if (m_lockFile) UnlockByte(m_lockFile.get(), kOwnerByte);
    m_owner = std::thread::id();
    m_acquisitions = 0;
    m_changed.notify_all();
}

// Identifies a lock file, so that every handle of the process to one name shares one state.
struct FileKey {
    dev_t device;
    ino_t inode;
    bool operator<(const FileKey& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// The process's named mutexes and how many handles it holds to each.
class Registry {
public:
    static Registry& Instance()
    {
        // Never destroyed: handles closed by other static objects' destructors still find it.
        static Registry* const registry = new Registry;
        return *registry;
    }

    std::mutex& Lock() { return m_lock; }
    // With Lock() held:
    std::shared_ptr<MutexState> AddHandle(const FileKey& key)
    {
        const auto found = m_entries.find(key);
        if (found == m_entries.end()) return nullptr;
        ++found->second.handles;
        return found->second.state;
    }
    void Add(const FileKey& key, std::shared_ptr<MutexState> state)
    {
        m_entries[key] = Entry{std::move(state), 1};
    }

    void DropHandle(const FileKey& key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_entries.find(key);
        if (found == m_entries.end() || --found->second.handles > 0) return;
        // Closed with the lock held: a creator must not find the file still open in this process
        // and yet no state for it.
        found->second.state->Close();
        m_entries.erase(found);
    }

private:
    struct Entry {
        std::shared_ptr<MutexState> state;
        unsigned handles;
    };
    std::mutex m_lock;
    std::map<FileKey, Entry> m_entries;
};

class MutexObject : public KernelObject {
public:
    MutexObject(std::shared_ptr<MutexState> state, std::optional<FileKey> key)
        : m_state(std::move(state)), m_key(key)
    {
    }
    ~MutexObject() override
    {
        if (m_key)
            Registry::Instance().DropHandle(*m_key);
        else
            m_state->Close();
    }
    DWORD Wait(DWORD milliseconds) override { return m_state->Acquire(Deadline(milliseconds)); }
    BOOL Release() { return m_state->Release(); }

private:
    std::shared_ptr<MutexState> m_state;
    std::optional<FileKey> m_key;
};

HANDLE NewUnnamedMutex(BOOL initialOwner)
{
    auto state = std::make_shared<MutexState>(Descriptor());
    if (initialOwner) state->TakeInitialOwnership();
    SetLastError(ERROR_SUCCESS);
    return HandleOf(new MutexObject(std::move(state), std::nullopt));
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
    std::lock_guard<std::mutex> lock(registry.Lock());
    if (std::shared_ptr<MutexState> known = registry.AddHandle(key)) {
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

    auto state = std::make_shared<MutexState>(std::move(lockFile));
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
