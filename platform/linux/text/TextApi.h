// text: names and code pages.
//
// The Windows view of Linux names (Names.h), which every call taking or giving a path uses: UTF-16
// with backslashes; a byte that a Windows name cannot hold becomes U+F000 + the byte, and a byte
// that is not UTF-8 a lone surrogate, so that every Linux name round-trips. The ANSI code page of
// the process's locale: Windows-1251 under a CP1251 locale, UTF-8 under every other (the C and
// POSIX locales included), by tables of our own; the text of another single-byte charset still
// comes out whole, as UTF-8, rather than as question marks. Windows' wildcard matching, for the
// directory searches (WildcardMatch.h). Relies on: the locale's character set name
// (nl_langinfo_l).
#pragma once

#include "platform/linux/core/CoreApi.h"

#define CP_ACP 0
#define CP_UTF8 65001
#define WC_NO_BEST_FIT_CHARS 0x400

// Conversions with Windows' rules for lengths and sizes, between UTF-16 and CP_ACP, CP_UTF8 or
// 1251 (any other code page is 87): a length of -1 converts the terminator too; a size of 0 only
// counts; output that does not fit gives 0 and 122. Invalid UTF-8 becomes
// U+FFFD, one per byte that starts no character, and so does a lone surrogate written as UTF-8.
// Into Windows-1251 each UTF-16 unit without a byte of its own (each half of a surrogate pair
// too) becomes the default character ('?' unless given), never a best-fit guess. UTF-8 takes no
// flags (1004) and no default character (87).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer,
                        int size, LPCSTR defaultChar, LPBOOL usedDefault);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer,
                        int size);
// 1251 or 65001 by the locale (LC_ALL, LC_CTYPE, LANG, as setlocale reads them), read once, on
// first use.
UINT GetACP();
