// Text for the person who started the program by hand. Linux: standard output. Windows, where
// the program has no console of its own: standard output when the starter redirected it to a
// file or pipe, else the console of the process that started it (AttachConsole), else nowhere.
// Never a window. Lines end with "\n"; Windows' console gets "\r\n".
#pragma once

#include "platform/classlib/AfxString.h"

void WriteToStartingConsole(const CString& text);
