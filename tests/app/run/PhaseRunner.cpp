// Runs the two install directory phases in-process, for faults that need a hand between them:
//   phase_runner [cwd <dir>] <command>
// with the command
//   both                       the log opened afresh, then removal and promotion
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "HeldFile.h"
#include "install/FilePromotion.h"
#include "install/InstallPaths.h"
#include "install/OldProgramRemoval.h"
#include "install/UpdateLog.h"
#include "platform/system/ScopedHandle.h"

int main(int argc, char** argv)
{
    int next = 1;
    if (argc > next + 1 && std::strcmp(argv[next], "cwd") == 0) {
        std::string directory = argv[next + 1];  // either separator is fine on Windows
        for (char& ch : directory)
            if (ch == '\\') ch = '/';
        std::error_code error;
        std::filesystem::current_path(directory, error);
        if (error) return 3;
        next += 2;
    }
    if (argc != next + 1) return 2;
    const char* command = argv[next];
    const CInstallPaths paths = DeriveInstallPaths();
    CLogFile log;
    CLogFile* record = OpenUpdateLog(log, paths, LogStart::Afresh) ? &log : nullptr;

    if (std::strcmp(command, "both") == 0) {
        RemoveOldProgram(paths, record);
        PromoteNewFiles(paths, record);
    } else {
        return 2;
    }
    return 0;
}
