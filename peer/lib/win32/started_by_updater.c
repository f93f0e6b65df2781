#include "norbe/handover.h"

#include <stdbool.h>
#include <wchar.h>
#include <windows.h>

#include "last_error.h"
#include "wide_contract.h"

static const wchar_t RESTART[] = NORBE_WIDE(NORBE_RESTART_SWITCH);

static bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

/* Past the program name, by the rule Windows splits it with: up to the closing double quote
 * when it begins with one, else up to the first blank or tab. */
static const wchar_t *after_program_name(const wchar_t *line)
{
    if (*line == L'"') {
        const wchar_t *end = wcschr(line + 1, L'"');
        return end ? end + 1 : line + wcslen(line);
    }
    while (*line && !is_blank(*line)) ++line;
    return line;
}

/* Whether "--Restart" stands in the arguments as a word of its own: between blanks, tabs,
 * double quotes or the ends of the line. */
int norbe_started_by_updater(void)
{
    const wchar_t *arguments = after_program_name(GetCommandLineW());
    const size_t length = wcslen(RESTART);
    for (const wchar_t *at = wcsstr(arguments, RESTART); at; at = wcsstr(at + 1, RESTART)) {
        const wchar_t before = at == arguments ? L' ' : at[-1];
        const wchar_t after = at[length];
        if ((is_blank(before) || before == L'"') && (!after || is_blank(after) || after == L'"'))
            return norbe_internal_outcome(1, 0);
    }
    return norbe_internal_outcome(0, 0);
}
