#include "HeldFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "Descriptor.h"
#include "Errors.h"
#include "ProcessWide.h"
#include "RuntimeDir.h"

namespace {

constexpr int kBucketBits = 14;
constexpr size_t kBuckets = size_t{1} << kBucketBits;

}  // namespace

struct SharedTable {
    uint32_t format;     // kFormat: written before the table is given its name
    uint32_t givenUp;    // set by an open that could not count: no bucket can be trusted then
    pthread_mutex_t lock;
    unsigned handles[kBuckets];
};

namespace {

constexpr char kTableName[] = "held-files";
// A holder of the lock does one lstat and one unlink, or one count. Longer than this, it is
// stopped or stuck: a deletion then asks the locks, and an open gives the table up for good.
constexpr long kLockWaitNanoseconds = 500 * 1000 * 1000L;
// Tells a table of this layout from anything else found under its name.
constexpr uint32_t kFormat = 0x48454c44u ^ static_cast<uint32_t>(sizeof(pthread_mutex_t));

size_t BucketOf(const struct stat& file)
{
    const uint64_t mixed = static_cast<uint64_t>(file.st_ino) * 0x9E3779B97F4A7C15u ^
                           static_cast<uint64_t>(file.st_dev) * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<size_t>(mixed >> (64 - kBucketBits));
}

bool IsForThisProcessOnly(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN;
}

enum class Reach { Mapped, NoTable, NotNow };

// Maps a table file that is ours and of our layout; anything else is no table.
Reach MapTable(const Descriptor& file, SharedTable*& table)
{
    struct stat status;
    if (fstat(file.get(), &status) != 0) return Reach::NoTable;
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        status.st_size != static_cast<off_t>(sizeof(SharedTable)))
        return Reach::NoTable;
    void* mapped = mmap(nullptr, sizeof(SharedTable), PROT_READ | PROT_WRITE, MAP_SHARED,
                        file.get(), 0);
    if (mapped == MAP_FAILED) return IsForThisProcessOnly(errno) ? Reach::NotNow : Reach::NoTable;
    table = static_cast<SharedTable*>(mapped);
    if (__atomic_load_n(&table->format, __ATOMIC_ACQUIRE) == kFormat) return Reach::Mapped;
    munmap(mapped, sizeof(SharedTable));
    table = nullptr;
    return Reach::NoTable;
}

bool InitializeLock(pthread_mutex_t& lock)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    const bool made = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                      pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                      pthread_mutex_init(&lock, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return made;
}

// Sized, with its lock made and its format set last; false, errno set, when any step fails.
bool FillDraft(const Descriptor& draft)
{
    if (fchmod(draft.get(), 0600) != 0 || ftruncate(draft.get(), sizeof(SharedTable)) != 0)
        return false;
    void* mapped = mmap(nullptr, sizeof(SharedTable), PROT_READ | PROT_WRITE, MAP_SHARED,
                        draft.get(), 0);
    if (mapped == MAP_FAILED) return false;
    SharedTable& table = *static_cast<SharedTable*>(mapped);
    const bool made = InitializeLock(table.lock);
    if (made) __atomic_store_n(&table.format, kFormat, __ATOMIC_RELEASE);
    munmap(mapped, sizeof(SharedTable));
    if (!made) errno = ENOMEM;
    return made;
}

// A new table is made whole under a name of its own and only then linked in under the table's
// name, so nobody ever maps half of one; of two processes making one at once, the first link
// wins and the other opens that.
Descriptor MakeTable(const Descriptor& directory)
{
    char draftName[40];
    snprintf(draftName, sizeof draftName, ".%s-%ld", kTableName, static_cast<long>(getpid()));
    unlinkat(directory.get(), draftName, 0);  // a draft left by a killed process of this id
    Descriptor draft(openat(directory.get(), draftName,
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!draft) return draft;
    const bool linked = FillDraft(draft) &&
                        linkat(directory.get(), draftName, directory.get(), kTableName, 0) == 0;
    const int error = errno;
    unlinkat(directory.get(), draftName, 0);
    if (linked) return draft;
    draft.reset();
    if (error == EEXIST)
        draft.reset(openat(directory.get(), kTableName, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    else
        errno = error;
    return draft;
}

Reach FindTable(SharedTable*& table)
{
    const Descriptor directory = OpenRuntimeDirectory();
    if (!directory) return IsForThisProcessOnly(errno) ? Reach::NotNow : Reach::NoTable;
    Descriptor file(openat(directory.get(), kTableName, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!file && errno == ENOENT) file = MakeTable(directory);
    if (!file) return IsForThisProcessOnly(errno) ? Reach::NotNow : Reach::NoTable;
    return MapTable(file, table);  // the mapping outlives the descriptor
}

struct TableView {
    SharedTable* table = nullptr;  // null: none, or none just now
    DWORD errorNow = 0;            // why none just now; 0 when there is none at all
    uid_t user = 0;                // whose handles it counts
};

// The process's view of the table: looked for once, and again only after a failure that was
// this process's own (out of descriptors or memory). The caller's last error is kept.
class TableReach {
public:
    TableView Get()
    {
        pthread_mutex_lock(&m_lock);
        if (!m_settled) Look();
        TableView view = m_view;
        pthread_mutex_unlock(&m_lock);
        return view;
    }

private:
    void Look()
    {
        const DWORD keptError = GetLastError();
        const int keptErrno = errno;
        m_view.user = geteuid();
        const Reach reach = FindTable(m_view.table);
        m_settled = reach != Reach::NotNow;
        m_view.errorNow = m_settled ? 0 : Win32ErrorOf(errno);
        SetLastError(keptError);
        errno = keptErrno;
    }

    pthread_mutex_t m_lock = PTHREAD_MUTEX_INITIALIZER;
    bool m_settled = false;
    TableView m_view;
};

TableView TheTable() { return ProcessWide<TableReach>().Get(); }

bool IsGivenUp(const SharedTable& table)
{
    return __atomic_load_n(&table.givenUp, __ATOMIC_ACQUIRE) != 0;
}

// Taken at once when free, as nearly always; a holder that died is no obstacle (the lock is
// robust, and what it guarded is only counts).
bool LockTable(SharedTable& table)
{
    int result = pthread_mutex_trylock(&table.lock);
    if (result == EBUSY) {
        struct timespec deadline;
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_nsec += kLockWaitNanoseconds;
        deadline.tv_sec += deadline.tv_nsec / 1000000000L;
        deadline.tv_nsec %= 1000000000L;
        result = pthread_mutex_timedlock(&table.lock, &deadline);
    }
    if (result == EOWNERDEAD) result = pthread_mutex_consistent(&table.lock);
    return result == 0;
}

}  // namespace

HeldFileCount::~HeldFileCount()
{
    if (!m_count) return;
    unsigned count = __atomic_load_n(m_count, __ATOMIC_RELAXED);
    // Never below zero: a count is only ever a hint, and a wrong one must not hide a handle.
    while (count > 0 && !__atomic_compare_exchange_n(m_count, &count, count - 1, true,
                                                     __ATOMIC_RELEASE, __ATOMIC_RELAXED)) {
    }
}

BOOL HeldFileCount::Take(const struct stat& file)
{
    const TableView view = TheTable();
    if (view.errorNow) return FailWith(view.errorNow);
    SharedTable* table = view.table;
    if (!table || IsGivenUp(*table)) return TRUE;
    if (!LockTable(*table)) {
        // Counting without the lock could slip between a deletion's look and its unlink.
        __atomic_store_n(&table->givenUp, 1u, __ATOMIC_RELEASE);
        return TRUE;
    }
    m_count = &table->handles[BucketOf(file)];
    __atomic_add_fetch(m_count, 1u, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&table->lock);
    return TRUE;
}

HeldFilesLook::HeldFilesLook()
{
    const TableView view = TheTable();
    if (view.table && !IsGivenUp(*view.table) && LockTable(*view.table)) {
        m_table = view.table;
        m_user = view.user;
    }
}

HeldFilesLook::~HeldFilesLook()
{
    if (m_table) pthread_mutex_unlock(&m_table->lock);
}

bool HeldFilesLook::MayBeHeld(const struct stat& file) const
{
    if (!m_table || file.st_uid != m_user) return true;
    return IsGivenUp(*m_table) ||
           __atomic_load_n(&m_table->handles[BucketOf(file)], __ATOMIC_ACQUIRE) != 0;
}
