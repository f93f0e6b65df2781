// The named-mutex protocol of docs/named-mutex.md as a Linux main program would speak it, with
// plain system calls written from that text, against the layer; and the layer's directory and
// name rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>

#include "HandoverTesting.h"
#include "TestProcess.h"
#include "platform/linux/core/Descriptor.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

// A peer's side of the protocol: one description of the lock file.
class RawPeer {
public:
    // Each peer opens the file for itself, so it has its own open file description.
    // Open-file-description locks belong to that description, which is why two peers, or a peer
    // and the layer, conflict even inside this one process. XDG_RUNTIME_DIR must be set, since a
    // std::string cannot be made from a null pointer.
    explicit RawPeer(const std::string& name)
    {
        const std::string directory = std::getenv("XDG_RUNTIME_DIR");
        m_file.reset(open((directory + "/" + name + ".mutex").c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    bool Valid() const { return m_file.valid(); }
    // CreateMutexW's steps: the guard, a look at byte 1, byte 0 when new and wanted, byte 1.
    bool Create(bool initialOwner)
    {
        // The guard on byte 2 makes the look at byte 1 and the taking of it one step. Without it,
        // two creators could both find byte 1 free and both believe the mutex is new.
        EXPECT_TRUE(Lock(F_OFD_SETLKW, F_WRLCK, 2));
        // A write lock conflicts with read locks and write locks alike, so probing with one finds
        // any other holder. The kernel sets l_type to F_UNLCK when nothing stands in the way.
        struct flock probe = Byte(F_WRLCK, 1);
        EXPECT_EQ(fcntl(m_file.get(), F_OFD_GETLK, &probe), 0);
        const bool existed = probe.l_type != F_UNLCK;
        // An existing mutex is not taken even when ownership was asked for; the caller has to wait
        // for it with Own.
        if (!existed && initialOwner) {
            EXPECT_TRUE(Lock(F_OFD_SETLKW, F_WRLCK, 0));
        }
        // A read lock is shared, so every description that has the mutex open can hold byte 1 at
        // once.
        EXPECT_TRUE(Lock(F_OFD_SETLKW, F_RDLCK, 1));
        EXPECT_TRUE(Lock(F_OFD_SETLK, F_UNLCK, 2));
        return existed;
    }
    // Does not block: false when another description holds byte 0.
    bool TryOwn() { return Lock(F_OFD_SETLK, F_WRLCK, 0); }
    bool Own() { return Lock(F_OFD_SETLKW, F_WRLCK, 0); }
    // Frees byte 0 alone. Byte 1 stays locked, so the mutex goes on existing without an owner.
    void Release() { Lock(F_OFD_SETLK, F_UNLCK, 0); }
    // Closing the only descriptor of the description drops all its locks, ownership and existence
    // together.
    void Close() { m_file.reset(); }

private:
    static struct flock Byte(short type, off_t byte)
    {
        // The zeros matter: the open-file-description commands fail with EINVAL unless l_pid is 0.
        struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = byte;
        lock.l_len = 1;
        return lock;
    }
    bool Lock(int command, short type, off_t byte)
    {
        struct flock lock = Byte(type, byte);
        return fcntl(m_file.get(), command, &lock) == 0;
    }
    Descriptor m_file;
};

class MutexProtocolTest : public ::testing::Test {
protected:
    // Declared before m_fileName, which is initialised from it.
    const CString m_name = UniqueMutexName();
    const std::string m_fileName = Narrow(m_name);
};

TEST_F(MutexProtocolTest, APeerThatCreatesAndOwnsItIsSeenByTheLayer)
{
    RawPeer peer(m_fileName);
    ASSERT_TRUE(peer.Valid());
    EXPECT_FALSE(peer.Create(true));
    // TRUE gives no ownership here because the peer made the mutex first, so the wait below times
    // out.
    const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, m_name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    std::future<DWORD> waiter =
        std::async(std::launch::async, [&] { return WaitForSingleObject(mutex, INFINITE); });
    // Still waiting after 100 ms means that the peer's lock on byte 0 really blocks the layer.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    peer.Release();
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
}

TEST_F(MutexProtocolTest, APeerSeesTheLayersMutexAndWaitsForItsOwner)
{
    const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, m_name));
    RawPeer peer(m_fileName);
    // True says that the mutex existed already, so the peer has not taken byte 0 in spite of
    // asking.
    EXPECT_TRUE(peer.Create(true));
    EXPECT_FALSE(peer.TryOwn());
    std::future<bool> waiter = std::async(std::launch::async, [&] { return peer.Own(); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Released on the thread that created it as owner, as a mutex requires.
    ReleaseMutex(mutex);
    EXPECT_TRUE(waiter.get());
    // The waiting thread took this lock, but it belongs to the description, so this thread can
    // give it back.
    peer.Release();
}

TEST_F(MutexProtocolTest, ItExistsExactlyWhileSomeDescriptionHoldsByteOne)
{
    RawPeer peer(m_fileName);
    EXPECT_FALSE(peer.Create(false));
    {
        // Closed at the end of the block while the peer still holds byte 1, so the peer's Close is
        // what ends the mutex.
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, m_name));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    peer.Close();
    const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, m_name));
    // The lock file is still on disk, yet the mutex counts as new: existence is the lock on byte
    // 1, not the file.
    EXPECT_EQ(GetLastError(), 0u);
    RawPeer later(m_fileName);
    EXPECT_TRUE(later.Create(true));
    EXPECT_FALSE(later.TryOwn());
}

TEST_F(MutexProtocolTest, TheLockFileIsPrivateAndStaysAfterTheLastClose)
{
    { const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, m_name)); }
    struct stat status;
    const std::string path =
        std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + m_fileName + ".mutex";
    // lstat does not follow a symbolic link, so a link in the file's place would fail the check
    // for a regular file.
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// A started program gets none of the layer's descriptors: "ls" lists its own descriptors, the
// standard three and the one it reads the list with.
TEST_F(MutexProtocolTest, NoDescriptorOfTheLayerReachesAStartedProgram)
{
    const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, m_name));
    // dup never copies the close-on-exec flag.
    const Descriptor careless(dup(0));  // not close-on-exec: closed at the start all the same
    TempDir dir;
    const CString out = dir / TEXT("fds");
    // The shell's redirection makes the output file descriptor 1, so it adds no number to the
    // list. A leaked descriptor would show as a further line.
    const CString script = TEXT("ls /proc/self/fd > ") + CString(Utf16Of(LinuxPathOf(out)).c_str());
    const ProgramResult run = RunProgram(TEXT("\\bin\\sh"), TEXT("sh -c ") + Quoted(script));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(ReadBytes(out), "0\n1\n2\n3\n");
}

class RuntimeDirTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so the value is put back for the tests that
    // follow.
    void SetUp() override { m_saved = std::getenv("XDG_RUNTIME_DIR"); }
    void TearDown() override { SetEnvironment("XDG_RUNTIME_DIR", m_saved.c_str()); }
    // A fresh directory with the mode given, under the tests' own runtime directory.
    std::string MakeDirectoryWithMode(const char* name, mode_t mode)
    {
        const std::string path = m_saved + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        // mkdir's mode is cut by the umask; under 022, 0770 would become 0750. chmod sets it
        // exactly.
        chmod(path.c_str(), mode);
        return path;
    }

    std::string m_saved;
};


// A directory that is not the user's private one is refused, with a code that says so: never 5
// or 183, which the hand-over would take for a mutex that some process holds.
TEST_F(RuntimeDirTest, OnlyAPrivateDirectoryOfTheUserIsUsed)
{
    const std::string open = MakeDirectoryWithMode("open", 0755);
    const std::string group = MakeDirectoryWithMode("group", 0770);
    const std::string foreign = MakeDirectoryWithMode("foreign", 0700);
    // Giving a directory to another user needs root's rights; without them the test stops here.
    ASSERT_EQ(chown(foreign.c_str(), 12345, 12345), 0);
    const std::string link = m_saved + "/link";
    // The target is itself private, so only the link can be the reason for the refusal.
    ASSERT_EQ(symlink(MakeDirectoryWithMode("target", 0700).c_str(), link.c_str()), 0);
    const std::string file = m_saved + "/file";
    ASSERT_TRUE(WriteBytes(CString(WindowsPathOf(TextOf(file)).c_str()), "not a directory"));
    const struct {
        const char* label;
        std::string directory;
        bool used;
        DWORD error;
    } cases[] = {
        {"private", MakeDirectoryWithMode("private", 0700), true, 0},
        {"missing, made", m_saved + "/made", true, 0},
        {"open to others", open, false, ERROR_BAD_ENVIRONMENT},
        {"open to the group", group, false, ERROR_BAD_ENVIRONMENT},
        {"another user's", foreign, false, ERROR_BAD_ENVIRONMENT},
        {"a symbolic link", link, false, ERROR_BAD_ENVIRONMENT},
        {"the root directory", "/", false, ERROR_BAD_ENVIRONMENT},
        {"a file", file, false, ERROR_BAD_ENVIRONMENT},
        {"under a file", file + "/deeper", false, ERROR_PATH_NOT_FOUND},
        {"missing parent", m_saved + "/none/deeper", false, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetEnvironment("XDG_RUNTIME_DIR", c.directory.c_str());
        // A value no case expects, so a success has to set the error to 0 itself. The one name is
        // new in each usable directory, because each has its own lock file.
        SetLastError(12345);
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, TEXT("norbe-test-dir")));
        EXPECT_EQ(mutex.IsValid(), c.used) << c.label;
        EXPECT_EQ(GetLastError(), c.error) << c.label;
        struct stat status;
        if (c.used) {
            EXPECT_EQ(stat(c.directory.c_str(), &status), 0) << c.label;
            EXPECT_EQ(status.st_mode & 0777, 0700u) << c.label;
        }
    }
}

TEST_F(RuntimeDirTest, WithoutARuntimeDirectoryTheUsersTmpDirectoryIsUsed)
{
    // Unset, empty and relative values all lead to the same directory under /tmp, named after the
    // effective user id.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        SetEnvironment("XDG_RUNTIME_DIR", value);
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, TEXT("norbe-test-tmp")));
        ASSERT_TRUE(mutex.IsValid()) << (value ? value : "unset");
        struct stat status;
        const std::string file =
            "/tmp/named-mutex-" + std::to_string(geteuid()) + "/norbe-test-tmp.mutex";
        EXPECT_EQ(stat(file.c_str(), &status), 0) << (value ? value : "unset");
    }
}

// On Windows these are names of other namespaces, or plain names; on Linux they cannot be one
// file name in the user's directory, and are refused.
TEST(MutexNames, NamesThatCannotBeAFileNameAreRefused)
{
    // File names may have 255 bytes: 250 and the 6 of ".mutex" make 256, one too many.
    const std::u16string tooLong(250, u'x');
    // Half of a surrogate pair has no UTF-8 form, so no file name can be made of it.
    const WCHAR loneSurrogate[] = {'x', 0xD800, 0};
    const struct {
        const char* label;
        std::u16string name;
        DWORD error;
    } cases[] = {
        {"global namespace", u"Global\\norbe-test", ERROR_PATH_NOT_FOUND},
        {"slash", u"norbe/test", ERROR_INVALID_NAME},
        {"lone surrogate", loneSurrogate, ERROR_INVALID_NAME},
        {"too long", tooLong, ERROR_FILENAME_EXCED_RANGE},
        {"namespace alone", u"Local\\", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        SetLastError(12345);
        EXPECT_EQ(CreateMutexW(nullptr, FALSE, c.name.c_str()), nullptr) << c.label;
        EXPECT_EQ(GetLastError(), c.error) << c.label;
    }
    // The longest name that fits: 249 + 6 = 255.
    const std::u16string longest(249, u'x');
    const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, longest.c_str()));
    EXPECT_TRUE(mutex.IsValid());
}

}  // namespace
