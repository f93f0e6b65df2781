// The system services the updater calls, by their Windows names and with Windows semantics,
// implemented for Linux: first the base types and macros that every group needs, then each
// group's header, in the layers' order (core lowest, tray highest). Each group's header opens
// with its contract (what it emulates, what it relies on, what callers may depend on) and ends
// with what only the tests call, if anything. Text is UTF-16 (WCHAR is char16_t); paths use
// backslashes.
// Every call sets the thread's last-error code as Windows would (core/CoreApi.h).
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char16_t WCHAR;
typedef char CHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef BOOL* LPBOOL;
typedef DWORD* LPDWORD;

typedef void* HANDLE;
typedef struct HWND__* HWND;
typedef struct HICON__* HICON;
typedef struct HMENU__* HMENU;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HRSRC__* HRSRC;
typedef void* HGLOBAL;
typedef LPCWSTR LPCTSTR;
typedef WCHAR TCHAR;

#define TRUE 1
#define FALSE 0
#define WINAPI
#define CALLBACK
#define NORBE_UTF16_LITERAL(s) u##s
#define TEXT(s) NORBE_UTF16_LITERAL(s)  // expands a macro argument first, as on Windows
#define _T(s) NORBE_UTF16_LITERAL(s)
#define MAX_PATH 260
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INFINITE 0xFFFFFFFFu
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define LOWORD(l) (static_cast<WORD>(static_cast<ULONG_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<ULONG_PTR>(l) >> 16) & 0xFFFF))

// ---- the groups, in the layers' order (which sorting would lose) ---------------------------
// clang-format off
#include "platform/linux/core/CoreApi.h"
#include "platform/linux/text/TextApi.h"
#include "platform/linux/files/FilesApi.h"
#include "platform/linux/process/ProcessApi.h"
#include "platform/linux/mutex/MutexApi.h"
#include "platform/linux/resources/ResourcesApi.h"
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/tray/TrayApi.h"
// clang-format on
