// resources: the program's own resources.
//
// The Windows resources that windres compiles for both builds, embedded in the Linux program and
// read in place: FindResourceW and friends, string tables, enumeration, language choice. The
// running program is the one module (GetModuleHandleW(nullptr)); the tests make others from .res
// bytes of their choice (ResourceModules.h). A module handle is checked against the live modules
// and a resource handle against its module's index, so a stale or foreign handle fails instead of
// reading anywhere; the data a resource handle leads to lives as long as its module. A lookup in
// the neutral language takes the resource in whatever language it exists: neutral, the user's
// language (from the locale), its primary language, English (United States), and failing all of
// these the first found (ResourceLanguages.h). Relies on: nothing beyond the bytes the build
// embeds.
#pragma once

#include "platform/linux/core/CoreApi.h"

#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

// The program itself for a null name; the program has no libraries, so any name is 126.
HMODULE GetModuleHandleW(LPCWSTR name);
// FindResourceW looks in the neutral language, with the choice above; FindResourceExW in a given
// language finds that language only.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// A string of the string tables, copied and cut to size with a NUL; a size of 0 stores a
// read-only pointer to the text itself, which has no NUL. A string that does not exist is 0,
// with the last error 1814.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// ---- for the tests -------------------------------------------------------------------------
// Walking a module's resources, in the order of a Windows image's resource directory: texts
// first (by their upper-case form), then numbers ascending; languages ascending. The walk runs on
// a copy of the module's index, so a callback may use the resource services itself; a callback
// that stops the walk makes it fail with 15106.
typedef BOOL(CALLBACK* ENUMRESTYPEPROCW)(HMODULE module, LPWSTR type, LONG_PTR param);
typedef BOOL(CALLBACK* ENUMRESNAMEPROCW)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
typedef BOOL(CALLBACK* ENUMRESLANGPROCW)(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                                         LONG_PTR param);
BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback, LONG_PTR param);
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param);
BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW callback,
                            LONG_PTR param);
#define ERROR_RESOURCE_ENUM_USER_STOP 15106
