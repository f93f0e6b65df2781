// The program's version, as its version resource states it.
#pragma once

#include "platform/classlib/AfxString.h"

// "norbe <file version>" and a line end, from the version resource's fixed part; "norbe" and a
// line end without one.
CString ProgramVersionText();
