/*
 * Turns the derived install paths into two separate strings, image and command line, for starting
 * the main program.
 */
#include "handover/RelaunchCommand.h"

#include "contract/HandoverNames.h"
#include "handover/LaunchPath.h"
#include "platform/services/LongPath.h"

CString MainProgramImage(const CInstallPaths& paths)
{
    return paths.installDirectory.IsEmpty() ? CString() : paths.mainExecutablePath;
}

CString RelaunchImage(const CString& mainExecutablePath)
{
    return CString(CLongPath(mainExecutablePath));
}

CString RelaunchCommandLine(const CString& mainExecutablePath)
{
    // For example, C:\My App\a.exe gives "C:\My App\a.exe" --Restart.
    return LaunchPathOf(mainExecutablePath) + TEXT(" ") + kRestartSwitch;
}
