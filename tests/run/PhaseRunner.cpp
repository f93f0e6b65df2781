// Runs the two install directory phases in-process, for faults that need a hand between them:
//   phase_runner [cwd <dir>] <command>
// with the commands
//   both                       removal, then promotion
//   hold-log-during-removal    the log is held exclusively while the removal runs
//   hold-log-during-promotion  the log is held exclusively while the promotion runs
// The log held is the one the phases derive for themselves.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "HeldFile.h"
#include "ScopedHandle.h"
#include "install/FilePromotion.h"
#include "install/InstallPaths.h"
#include "install/OldProgramRemoval.h"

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
    const CString logPath = DeriveInstallPaths().logPath;

    if (std::strcmp(command, "both") == 0) {
        RemoveOldProgram();
        PromoteNewFiles();
    } else if (std::strcmp(command, "hold-log-during-removal") == 0) {
        {
            const CFileHandle held(HoldExclusively(logPath));
            RemoveOldProgram();
        }
        PromoteNewFiles();
    } else if (std::strcmp(command, "hold-log-during-promotion") == 0) {
        RemoveOldProgram();
        const CFileHandle held(HoldExclusively(logPath));
        PromoteNewFiles();
    } else {
        return 2;
    }
    return 0;
}
