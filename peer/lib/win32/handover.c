/* The main program's side of the hand-over on Windows, on the system's named mutex. */
#include "norbe/handover.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "last_error.h"
#include "wide_contract.h"
#include "utf16.h"

static const wchar_t HANDOVER_MUTEX_NAME[] = NORBE_WIDE(NORBE_HANDOVER_MUTEX_NAME);
static const wchar_t RESTART_ARGUMENTS[] = L" " NORBE_WIDE(NORBE_RESTART_SWITCH);

/* The mutex while this process owns it for the updater. It is never released or closed: the
 * end of the process is what lets the updater go on (an owner's end frees a mutex, a close by
 * a thread that owns it does not), so that the updater finds the main program gone and its
 * files no longer in use. */
static HANDLE g_held_for_updater;

/* A wait that gave ownership; one whose owner ended without a release counts. */
static BOOL acquired(DWORD wait_result)
{
    return wait_result == WAIT_OBJECT_0 || wait_result == WAIT_ABANDONED;
}

static int failed(void) { return norbe_internal_outcome(0, (long)GetLastError()); }

int norbe_wait_for_updater(void)
{
    /* This process hands over already: the one it would wait for is itself. */
    if (g_held_for_updater) return norbe_internal_outcome(0, 0);
    const HANDLE mutex = CreateMutexW(NULL, FALSE, HANDOVER_MUTEX_NAME);
    if (!mutex) return failed();
    const BOOL existed = GetLastError() == ERROR_ALREADY_EXISTS;
    BOOL waited = FALSE;
    if (existed) {
        DWORD result = WaitForSingleObject(mutex, 0);
        waited = result == WAIT_TIMEOUT;
        if (waited) result = WaitForSingleObject(mutex, INFINITE);
        if (acquired(result)) ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
    return norbe_internal_outcome(waited, 0);
}

/* The updater's command line: its path, in double quotes when it holds a blank or a tab (as
 * the updater quotes the main program's), then " --Restart" and extra. NULL when out of
 * memory. */
static wchar_t *command_line_for(const wchar_t *path, const wchar_t *extra)
{
    const BOOL quoted = wcspbrk(path, L" \t") != NULL;
    const size_t length =
        wcslen(path) + (quoted ? 2 : 0) + wcslen(RESTART_ARGUMENTS) + wcslen(extra);
    wchar_t *line = malloc((length + 1) * sizeof *line);
    if (!line) return NULL;
    wcscpy(line, quoted ? L"\"" : L"");
    wcscat(line, path);
    wcscat(line, quoted ? L"\"" : L"");
    wcscat(line, RESTART_ARGUMENTS);
    wcscat(line, extra);
    return line;
}

static BOOL start_updater(const wchar_t *path, const wchar_t *extra)
{
    wchar_t *line = command_line_for(path, extra);
    if (!line) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    memset(&started, 0, sizeof started);
    const BOOL ok = CreateProcessW(path, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started);
    const DWORD error = GetLastError();
    free(line);
    if (ok) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    SetLastError(error);
    return ok;
}

static int hand_over(const wchar_t *updater_path, const wchar_t *extra)
{
    if (!updater_path || !*updater_path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failed();
    }
    const HANDLE mutex =
        g_held_for_updater ? g_held_for_updater : CreateMutexW(NULL, FALSE, HANDOVER_MUTEX_NAME);
    if (!mutex) return failed();
    /* Owned also when it exists already: an updater or another instance may still be ending. */
    if (!acquired(WaitForSingleObject(mutex, INFINITE))) {
        const DWORD error = GetLastError();
        if (mutex != g_held_for_updater) CloseHandle(mutex);
        SetLastError(error);
        return failed();
    }
    if (!start_updater(updater_path, extra)) {
        const DWORD error = GetLastError();
        ReleaseMutex(mutex);
        if (mutex != g_held_for_updater) CloseHandle(mutex);
        SetLastError(error);
        return failed();
    }
    g_held_for_updater = mutex;
    return norbe_internal_outcome(1, 0);
}

int norbe_hand_over_to_updater_w(const wchar_t *updater_path)
{
    return hand_over(updater_path, L"");
}

int norbe_hand_over_to_updater(const char *updater_path)
{
    return norbe_internal_call_with_utf16(updater_path, norbe_hand_over_to_updater_w);
}

int norbe_hand_over_with_rollback_w(const wchar_t *updater_path, unsigned confirm_within_seconds)
{
    if (confirm_within_seconds == 0 || confirm_within_seconds > NORBE_CONFIRM_WITHIN_MOST) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failed();
    }
    wchar_t extra[sizeof NORBE_CONFIRM_WITHIN_SWITCH + 16];
    swprintf(extra, sizeof extra / sizeof *extra, L" %ls%u", NORBE_WIDE(NORBE_CONFIRM_WITHIN_SWITCH),
             confirm_within_seconds);
    return hand_over(updater_path, extra);
}

int norbe_hand_over_with_rollback(const char *updater_path, unsigned confirm_within_seconds)
{
    wchar_t *wide = norbe_internal_utf16_of(updater_path);
    if (!wide) return failed();
    const int result = norbe_hand_over_with_rollback_w(wide, confirm_within_seconds);
    const DWORD error = GetLastError();
    free(wide);
    SetLastError(error);
    return result;
}
