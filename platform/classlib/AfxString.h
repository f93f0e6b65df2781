// CString: a wide (UTF-16) text with value semantics. Positions are zero-based; searches give -1
// when nothing is found. Allocation failure leaves the string empty rather than throwing.
#pragma once

#include <cstdarg>

#include "platform/system/SystemApi.h"

class CString {
public:
    CString() = default;
    CString(LPCWSTR text);  // NOLINT: implicit, as texts and strings mix freely
    CString(LPCWSTR text, int length);
    explicit CString(WCHAR ch);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(LPCWSTR text);

    CString& operator+=(const CString& other);
    CString& operator+=(LPCWSTR text);
    CString& operator+=(WCHAR ch);

    int GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    void Empty();
    LPCWSTR GetString() const;
    operator LPCWSTR() const { return GetString(); }  // NOLINT: the platform's text type
    WCHAR GetAt(int index) const { return m_data[index]; }
    // A writable, NUL-terminated buffer of at least minLength characters, for a call that may
    // write into its text; ReleaseBuffer takes the new length (-1: up to the first NUL). Null
    // when memory is short.
    LPWSTR GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    // First index of ch or of sub at or after start; -1 when absent. Case-sensitive.
    int Find(WCHAR ch, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    // Last index of ch; -1 when absent.
    int ReverseFind(WCHAR ch) const;
    // The first count characters: empty for a count of 0 or less, whole for one at least the
    // length.
    CString Left(int count) const;
    // The characters from index first to the end: empty when first is at or past the end.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // printf-style: %d %i %u %x %X %c %s (a wide text) %%, with flags '-' '0', width and
    // precision ("%.2d" gives at least two digits).
    void Format(LPCWSTR format, ...);
    void FormatV(LPCWSTR format, va_list args);

    // Loads a text of the module's string table; FALSE (and empty) when there is none.
    BOOL LoadString(UINT id);

    int Compare(LPCWSTR text) const;
    friend bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }

private:
    void Assign(LPCWSTR text, int length);
    void Append(LPCWSTR text, int length);
    bool Reserve(int length);

    WCHAR* m_data = nullptr;
    int m_length = 0;
    int m_capacity = 0;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCWSTR b);
CString operator+(LPCWSTR a, const CString& b);
CString operator+(const CString& a, WCHAR b);
CString operator+(WCHAR a, const CString& b);

// Length of a NUL-terminated wide text (0 for null).
int WideLength(LPCWSTR text);
