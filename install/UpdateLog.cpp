/*
 * Opens the log, retrying only sharing and lock violations, then sets where its first new line
 * starts.
 */
#include "install/UpdateLog.h"

#include "install/Retries.h"
#include "platform/services/LongPath.h"

bool OpenUpdateLog(CLogFile& log, const CInstallPaths& paths, LogStart start)
{
    if (paths.installDirectory.IsEmpty()) return false;  // the name alone would be anywhere
    UINT flags = CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite;
    if (start == LogStart::Appending) flags |= CFile::modeNoTruncate;
    const DWORD error = RetryWhileShared(
        [&] { return log.Open(CLongPath(paths.logPath), flags) ? DWORD(0) : GetLastError(); });
    if (error != 0) return false;
    // A log kept by modeNoTruncate opens at position 0, where new lines would overwrite the old
    // ones.
    log.Seek(0, CFile::end);
    return true;
}
