/*
 * Makes each main program by appending a version string to the fault helper's own image, so a copy
 * still runs and its tail tells which one it is. Placing a program and reading its version back
 * rely on that same layout and must change together. The holder starts the helper as a separate
 * process and learns from a report file whether its open succeeded.
 */
#include "FaultTesting.h"

#include "Executable.h"

CString FaultHelper() { return BuildPath(FAULT_HELPER_PATH); }

namespace {

// Quoted for a command line.
CString Quoted(const CString& text) { return WCHAR('"') + text + WCHAR('"'); }

std::string MainProgram(const char* version) { return ReadBytes(FaultHelper()) + version; }

bool PlaceProgram(const CString& path, const char* version)
{
    return WriteBytes(path, MainProgram(version)) && SetExecutable(path, true);
}

}  // namespace

std::string MainProgramVersion(const CString& path)
{
    if (IsDirectory(path)) return "<a directory>";
    if (!Exists(path)) return "<nothing>";
    const std::string bytes = ReadBytes(path);
    const std::string image = ReadBytes(FaultHelper());
    // A file shorter than the image compares unequal, so substr never starts past the end. The
    // image followed by "new" gives "new"; the bare image gives an empty string.
    if (bytes.compare(0, image.size(), image) == 0) return bytes.substr(image.size());
    if (bytes.size() > 40) return "<" + std::to_string(bytes.size()) + " bytes of something else>";
    return "<\"" + bytes + "\">";
}

FaultInstall::~FaultInstall()
{
    const CString main = Installed(TEXT("Telmaro.exe"));
    // Runs before the base class is destroyed. 1000 attempts 10 ms apart wait about ten seconds at
    // most; a directory is skipped because DeleteFileW cannot remove one.
    for (int attempt = 0; attempt < 1000 && !IsDirectory(main) && Exists(main); ++attempt) {
        // DeleteFileW refuses a read-only file, and tests may have set that attribute.
        SetFileAttributesW(main, FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileW(main)) break;
        Sleep(10);
    }
}

void FaultInstall::InstallMainProgram(const char* version)
{
    EXPECT_TRUE(PlaceProgram(Installed(TEXT("Telmaro.exe")), version));
}

void FaultInstall::StageMainProgram(const char* version)
{
    EXPECT_TRUE(PlaceProgram(Staged(TEXT("Telmaro.exe")), version));
}

ProgramResult FaultInstall::RunUpdate()
{
    const ProgramResult result = Run(TEXT(""));
    EXPECT_TRUE(result.finished);
    return result;
}

::testing::AssertionResult FaultInstall::LogIsExactly(const std::vector<CString>& messages) const
{
    const ::testing::AssertionResult matches = LogIs(messages);
    if (!matches) return matches;
    const std::string log = Log();
    size_t lines = 0;
    // Counts line ends, so "a\r\nb\r\n" is two lines and a last line without its line end is not
    // counted.
    for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
        ++lines;
    if (lines == messages.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a line more than " << messages.size() << ":\n" << log;
}

FileHolder::FileHolder(const CString& path, LPCWSTR access, LPCWSTR share, DWORD milliseconds)
{
    CString commandLine;
    commandLine.Format(TEXT(" hold %s %s "), access, share);
    commandLine = Quoted(FaultHelper()) + commandLine + Quoted(path) + WCHAR(' ') +
                  Quoted(m_reports / TEXT("ready"));
    CString time;
    time.Format(TEXT(" %u"), static_cast<unsigned>(milliseconds));
    m_program.reset(new BackgroundProgram(FaultHelper(), commandLine + time));
    // Blocks until the helper reports, so the hold is settled before the caller goes on; if the
    // start failed, m_ready stays empty.
    if (m_program->Started()) m_ready = WaitForReport(m_reports / TEXT("ready"));
}

::testing::AssertionResult FileHolder::Holding() const
{
    if (!m_program->Started()) return ::testing::AssertionFailure() << "the holder did not start";
    if (m_ready == "0") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the holder's open failed: \"" << m_ready << "\"";
}
