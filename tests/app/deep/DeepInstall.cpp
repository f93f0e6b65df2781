/*
 * Builds an install whose updater path has a requested length, runs the updater there and reads
 * back what the run left behind: files, log messages and the record of a relaunch. Paths are kept
 * and compared in their plain form, and are turned into the form for long paths only where a file
 * call or program start takes them. The constructor makes the tree level by level, and the
 * destructor removes it once the main program's file can be deleted.
 */
#include "DeepInstall.h"

#include "DeepStart.h"
#include "Executable.h"
#include "LogText.h"
#include "SampleInstall.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

// Longer names would not be deeper, only fewer; a Windows name has at most 255 units.
const int kLongestDirectoryName = 100;

// The path in the form the system's file calls take at any length.
CString SystemForm(const CString& path) { return CString(CLongPath(path)); }

CString WithoutTrailingBackslash(const CString& path) { return path.Left(path.GetLength() - 1); }

// A directory name of count units (at least one): "dir " and as many d's as it takes.
CString DirectoryName(int count)
{
    // The prefix is used only when a d follows it: 6 gives "dir dd", but 4 gives "dddd", since
    // Windows drops a space that ends a name.
    CString name = count > 4 ? TEXT("dir ") : TEXT("");
    while (name.GetLength() < count)
        name += WCHAR('d');
    return name;
}

}  // namespace

std::string DeepMainProgram(const char* version)
{
    return ReadBytes(BuildPath(DEEP_MAIN_PROGRAM_PATH)) + version;
}

std::string DeepMainProgramVersion(const std::string& bytes)
{
    // With an empty version this is the bare program, so whatever follows it in bytes is the
    // version that was appended.
    const std::string image = DeepMainProgram("");
    if (bytes.compare(0, image.size(), image) == 0) return bytes.substr(image.size());
    return "<" + std::to_string(bytes.size()) + " bytes of something else>";
}

// updaterLength counts the units of the whole updater path, so the root and the tail are
// subtracted before the levels are shared out. A root that is already too long gets no levels.
DeepInstall::DeepInstall(int updaterLength)
{
    const CString tail = CString(TEXT("update\\")) + FileNameOf(NorbeExecutable());
    CString directory = m_root.Path();
    // Each level takes its name and a backslash: never leave one unit over, which no level fits.
    for (int left = updaterLength - directory.GetLength() - tail.GetLength(); left > 1;) {
        int name = left - 1 < kLongestDirectoryName ? left - 1 : kLongestDirectoryName;
        // With 102 units left, a name of 100 and its backslash would leave 1; a name of 99 leaves
        // 2, enough for "d\".
        if (left - (name + 1) == 1) --name;
        directory += DirectoryName(name) + TEXT("\\");
        // CreateDirectoryW makes only the last level of a path, so each one must exist before the
        // next is added.
        EXPECT_TRUE(PutDirectory(directory)) << Narrow(directory);
        left -= name + 1;
    }
    m_install = directory;
    m_update = m_install + TEXT("update\\");
    m_updater = m_update + FileNameOf(NorbeExecutable());
    EXPECT_TRUE(PutDirectory(m_update));
    EXPECT_TRUE(CopyProgram(NorbeExecutable(), SystemForm(m_updater)));
}

DeepInstall::~DeepInstall()
{
    const CString main = SystemForm(MainProgram());
    // Windows refuses to delete the image of a running program, and a relaunched one may still be
    // ending: about ten seconds of tries before the tree is removed.
    for (int attempt = 0; attempt < 1000 && ::Exists(main) && !IsDirectory(main); ++attempt) {
        SetFileAttributesW(main, FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileW(main)) break;
        Sleep(10);
    }
    RemoveTree(SystemForm(m_root.Path()));
}

bool DeepInstall::Put(const CString& path, const std::string& bytes) const
{
    return WriteBytes(SystemForm(path), bytes);
}

bool DeepInstall::PutProgram(const CString& path, const std::string& image) const
{
    return Put(path, image) && SetExecutable(SystemForm(path), true);
}

bool DeepInstall::PutDirectory(const CString& path) const
{
    return CreateDirectoryW(CLongPath(WithoutTrailingBackslash(path)), nullptr) != FALSE;
}

std::string DeepInstall::Read(const CString& path) const { return ReadBytes(SystemForm(path)); }

// Without the leading colons the method would call itself.
bool DeepInstall::Exists(const CString& path) const { return ::Exists(SystemForm(path)); }

std::vector<CString> DeepInstall::UpdateDirNames() const { return ListNames(SystemForm(m_update)); }

std::vector<std::string> DeepInstall::LogMessages() const
{
    std::vector<std::string> messages;
    const std::string log = Read(Installed(TEXT("update_telmaro.log")));
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find("\r\n", start);
        const bool whole = end != std::string::npos;
        if (!whole) end = log.size();
        const std::string line = log.substr(start, end - start);
        const size_t stamp = LogStampLength(line);
        // Only a line that was ended loses its stamp; an unfinished last line is kept as it
        // stands, so a comparison shows it.
        messages.push_back(whole && stamp ? line.substr(stamp) : line);
        start = whole ? end + 2 : end;
    }
    return messages;
}

// Derived from the files now staged, so it must be called before the run moves them. The main
// program's deletion and move come first, then the other moves in listing order, then the start
// error unless it is 0.
std::vector<std::string> DeepInstall::CleanRunMessages(DWORD startError) const
{
    const CString mainProgram = TEXT("Telmaro.exe");
    const std::vector<CString> listed = UpdateDirNames();
    const auto staged = [&](const CString& name) {
        return name != FileNameOf(m_updater) && !IsDirectory(SystemForm(m_update + name));
    };
    std::vector<std::string> messages;
    for (const CString& name : listed)
        if (name == mainProgram && staged(name))
            messages = {Ansi(DeletionMessage(mainProgram)), Ansi(MoveMessage(mainProgram))};
    for (const CString& name : listed)
        if (name != mainProgram && staged(name)) messages.push_back(Ansi(MoveMessage(name)));
    if (startError != 0)
        messages.push_back(Ansi(RelaunchErrorMessage(static_cast<int>(startError))));
    return messages;
}

// As the main program would start it, and where CreateProcessW cannot, beneath it.
ProgramResult DeepInstall::RunUpdater(const CString& arguments) const
{
    CString commandLine = Quoted(m_updater);
    if (!arguments.IsEmpty()) commandLine += TEXT(" ") + arguments;
    const ProgramResult result = RunProgram(SystemForm(m_updater), commandLine);
    // The second way is tried only if nothing started, so a run that failed is not repeated.
    return result.started ? result : RunBeneathCreateProcess(m_updater, commandLine);
}

std::string DeepInstall::WaitForRelaunchRecord() const
{
    const CString record = Installed(TEXT("relaunched"));
    // Up to 30 seconds; an empty result means that no record came, or that it was empty.
    for (int poll = 0; poll < 3000; ++poll) {
        if (Exists(record)) return Read(record);
        Sleep(10);
    }
    return std::string();
}

DWORD StartErrorOfRelaunch(const CString& image)
{
    CString commandLine = Quoted(image);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // CreateProcessW may write to its command line, hence the buffer.
    if (!CreateProcessW(CLongPath(image), commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &started))
        return GetLastError();
    const CKernelHandle process(started.hProcess);
    const CKernelHandle thread(started.hThread);
    // Waiting for the end, for a minute at most, keeps the started program from holding its image
    // while the caller goes on.
    WaitForSingleObject(process, 60000);
    return 0;
}

CString Quoted(const CString& text) { return WCHAR('"') + text + WCHAR('"'); }
