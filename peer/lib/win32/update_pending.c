/* Whether an update waits in the updater's folder, by the rule the updater promotes files with. */
#include <stdbool.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include "last_error.h"
#include "norbe/handover.h"
#include "kept_update.h"
#include "utf16.h"
#include "wide_contract.h"

static int failed(void) { return norbe_internal_outcome(0, (long)GetLastError()); }

static const wchar_t KEEP_FOLDER[] = NORBE_WIDE(NORBE_KEEP_FOLDER) L"\\";

/* Whether the keep folder of the update folder whose listing pattern ("<folder>*") is in
 * pattern holds name; pattern has room for the longest. */
static bool holds(wchar_t *pattern, size_t folder_length, const wchar_t *name)
{
    wcscpy(pattern + folder_length, KEEP_FOLDER);
    wcscat(pattern, name);
    return GetFileAttributesW(pattern) != INVALID_FILE_ATTRIBUTES;
}

static void read_kept_state(wchar_t *pattern, size_t folder_length,
                            struct norbe_kept_state *kept)
{
    kept->unfinished = holds(pattern, folder_length, NORBE_WIDE(NORBE_APPLYING_STATE_FILE)) ||
                       holds(pattern, folder_length, NORBE_WIDE(NORBE_UNDOING_STATE_FILE));
    kept->watching = holds(pattern, folder_length, NORBE_WIDE(NORBE_WATCH_STATE_FILE));
    kept->confirmed = holds(pattern, folder_length, NORBE_WIDE(NORBE_CONFIRMATION_FILE));
    kept->rolled_back = holds(pattern, folder_length, NORBE_WIDE(NORBE_ROLLED_BACK_FILE));
}

/* Whether the entry is what the updater moves: anything but a directory and the updater itself,
 * whose name the file system compares without regard to letter case (its short name too). */
static bool is_staged(const WIN32_FIND_DATAW *entry, const wchar_t *updater_name)
{
    if (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    return _wcsicmp(entry->cFileName, updater_name) != 0 &&
           (!entry->cAlternateFileName[0] ||
            _wcsicmp(entry->cAlternateFileName, updater_name) != 0);
}

int norbe_update_pending_w(const wchar_t *updater_path)
{
    if (!updater_path || !*updater_path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failed();
    }
    const wchar_t *name = updater_path;
    for (const wchar_t *at = updater_path; *at; ++at)
        if (*at == L'\\' || *at == L'/' || *at == L':') name = at + 1;
    const size_t folder_length = (size_t)(name - updater_path);
    wchar_t *pattern = malloc((folder_length + 64) * sizeof *pattern);
    if (!pattern) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failed();
    }
    wmemcpy(pattern, updater_path, folder_length);
    wcscpy(pattern + folder_length, L"*");
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(pattern, &entry);
    const DWORD search_error = GetLastError();
    if (search == INVALID_HANDLE_VALUE) {
        free(pattern);
        SetLastError(search_error);
        return failed();
    }
    bool pending = is_staged(&entry, name);
    while (!pending && FindNextFileW(search, &entry))
        pending = is_staged(&entry, name);
    const DWORD error = pending || GetLastError() == ERROR_NO_MORE_FILES ? 0 : GetLastError();
    FindClose(search);
    struct norbe_kept_state kept;
    read_kept_state(pattern, folder_length, &kept);
    free(pattern);
    SetLastError(error);
    if (error) return norbe_internal_outcome(0, (long)error);
    return norbe_internal_outcome(norbe_internal_update_waits(pending, &kept), 0);
}

int norbe_update_pending(const char *updater_path)
{
    return norbe_internal_call_with_utf16(updater_path, norbe_update_pending_w);
}
