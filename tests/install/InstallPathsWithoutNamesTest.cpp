#include <gtest/gtest.h>

#include "TestFiles.h"
#include "install/InstallPaths.h"

namespace {

// Without the main program's and the log's file names the paths would name the install
// directory itself: the location counts as unknown.
TEST(InstallPathsWithoutNames, AreAllEmpty)
{
    const WCHAR modulePath[] = TEXT("\\Apps\\Main\\Upd\\norbe.exe");
    const CInstallPaths paths =
        InstallPathsFromModuleQuery(modulePath, MAX_PATH, sizeof modulePath / sizeof *modulePath - 1);
    EXPECT_EQ(paths.updateDirectory, TEXT(""));
    EXPECT_EQ(paths.ownFileName, TEXT(""));
    EXPECT_EQ(paths.installDirectory, TEXT(""));
    EXPECT_EQ(paths.mainExecutablePath, TEXT(""));
    EXPECT_EQ(paths.logPath, TEXT(""));
}

}  // namespace
