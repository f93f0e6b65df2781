/* The confirmation of an update on Windows: a file in the keep folder of the update folder
 * beside this program's executable, written whole and flushed before the call returns. */
#include <stdbool.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include "last_error.h"
#include "norbe/handover.h"
#include "wide_contract.h"

static const wchar_t KEEP_FOLDER[] = L"update\\" NORBE_WIDE(NORBE_KEEP_FOLDER) L"\\";
static const wchar_t WATCH_STATE[] = NORBE_WIDE(NORBE_WATCH_STATE_FILE);
static const wchar_t CONFIRMATION[] = NORBE_WIDE(NORBE_CONFIRMATION_FILE);
static const wchar_t BEING_WRITTEN[] = NORBE_WIDE(NORBE_CONFIRMATION_FILE) L".new";

/* The most units of a module path the system gives, with room for the names added to it. */
enum { PATH_ROOM = 32768, NAME_ROOM = 64 };

static bool write_durably(const wchar_t *path, const wchar_t *temporary)
{
    const HANDLE file =
        CreateFileW(temporary, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool done = WriteFile(file, "1", 1, &written, NULL) && written == 1 &&
                      FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!done) {
        SetLastError(error);
        return false;
    }
    return MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int norbe_confirm_update(void)
{
    const size_t room = PATH_ROOM + NAME_ROOM;
    wchar_t *path = malloc(room * sizeof *path);
    wchar_t *temporary = malloc(room * sizeof *temporary);
    if (!path || !temporary) {
        free(path);
        free(temporary);
        return norbe_internal_outcome(0, ERROR_NOT_ENOUGH_MEMORY);
    }
    const DWORD length = GetModuleFileNameW(NULL, path, PATH_ROOM);
    int result = 0;
    DWORD error = 0;
    if (length == 0 || length >= PATH_ROOM) {
        error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    } else {
        wchar_t *name = wcsrchr(path, L'\\');
        name = name ? name + 1 : path;
        wcscpy(name, KEEP_FOLDER);
        const size_t folder_length = wcslen(path);
        wcscpy(temporary, path);
        wcscpy(path + folder_length, WATCH_STATE);
        if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
            wcscpy(path + folder_length, CONFIRMATION);
            wcscpy(temporary + folder_length, BEING_WRITTEN);
            result = write_durably(path, temporary);
            if (!result) error = GetLastError();
        } else {
            const DWORD missing = GetLastError();
            /* No watch: no confirmation is asked for. */
            if (missing != ERROR_FILE_NOT_FOUND && missing != ERROR_PATH_NOT_FOUND) error = missing;
        }
    }
    free(path);
    free(temporary);
    SetLastError(error);
    return norbe_internal_outcome(result, (long)error);
}
