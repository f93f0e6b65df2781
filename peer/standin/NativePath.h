// A path of the platform's view as the system itself spells it, in UTF-8: what a main program
// outside this tree would hand to the hand-over library.
#pragma once

#include <string>

#include "platform/classlib/AfxString.h"

std::string NativePathOf(const CString& path);
