// The replacing move on Linux: one rename(2). A file held open by another program is replaced as
// Linux replaces it (the holder keeps the old file, as package managers rely on); no share lock
// is asked, since no Linux program takes the layer's locks but another updater, which the
// install's lock keeps out. Windows keeps its own rules for held files.
//
// The file that a rename puts out of place is freed with its last link, inside the rename: on
// ext4 that is the costliest step of a move (a journalled truncation and the orphan list, some
// 100 to 300 us against 10 to 25 us for the rename itself). The first few replaced files are
// held open (O_PATH: no access to their contents), so that they are freed when the updater
// ends, after it has let the relaunched main program go, not while the install waits for its
// main program. Later ones are freed at once: the hold is for the short updates whose downtime
// it is, and costs an open per file.
#include "platform/services/ReplacingMove.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/text/Names.h"

namespace {

constexpr int kMostHeld = 64;
// Closed as the process ends, once the updater has let go of the hand-over.
Descriptor g_held[kMostHeld];
int g_heldCount = 0;

// The descriptor is close-on-exec, so the relaunched program never inherits it.
void HoldReplacedFile(LPCWSTR destination)
{
    if (g_heldCount == kMostHeld) return;
    const Text8 path = LinuxPathOf(destination);
    g_held[g_heldCount].reset(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (g_held[g_heldCount]) ++g_heldCount;
}

}  // namespace

BOOL MoveReplacing(LPCWSTR source, LPCWSTR destination)
{
    HoldReplacedFile(destination);
    return MoveFileExW(source, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}
