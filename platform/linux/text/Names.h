// Text and name conversions between the Windows view (UTF-16, backslash paths) and Linux
// (bytes, slash paths).
//
// A Linux name maps to UTF-16 so that every byte string round-trips:
//  - valid UTF-8 becomes its UTF-16 form, except for the characters below;
//  - a byte that a Windows file name cannot hold (controls 0x01-0x1F and \ : * ? " < > |) becomes
//    U+F000 + the byte;
//  - a byte that is not part of valid UTF-8 becomes the lone surrogate U+DC00 + the byte (as do
//    the bytes of a UTF-8 encoded U+F000..U+F0FF, so those cannot be confused with the above).
// The reverse mapping undoes each of these; a path's backslashes become slashes.
#pragma once

#include "platform/linux/text/TextApi.h"
#include "platform/linux/core/Text.h"

// UTF-16 text (length in code units) to a Linux path: '\' and '/' separate, the rest as above.
Text8 LinuxPathOf(LPCWSTR path, int length = -1);
// A Linux name or path to its UTF-16 view ('/' becomes '\').
Text16 WindowsPathOf(const Text8& path);
// The same for a name of length bytes, written with its terminator into out, which has room for
// length + 1 units (no byte gives more than one); the count of units before the terminator.
size_t WindowsNameInto(const char* name, size_t length, char16_t* out);

// Strict conversions for text that is not a file name (locale-independent UTF-8).
Text8 Utf8Of(LPCWSTR text, int length = -1);
Text16 Utf16Of(const Text8& text);

// Conversions for program arguments, which are text but must keep every byte: bytes that are not
// UTF-8 become lone surrogates U+DC00 + the byte and back; no slash or character mapping.
Text16 Utf16ArgumentOf(const Text8& argument);
Text8 Utf8ArgumentOf(LPCWSTR argument, int length = -1);
