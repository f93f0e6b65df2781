// The Windows rules for a command line: how a program's arguments become one text and how that
// text splits back into arguments (as the Microsoft C run time splits it).
#pragma once

#include "platform/linux/process/ProcessApi.h"
#include "platform/linux/core/Array.h"
#include "platform/linux/core/Text.h"

// Joins arguments so that SplitCommandLine gives them back: an argument that is empty or holds a
// blank, tab or quote is quoted; backslashes are doubled only where they precede a quote.
Text16 JoinCommandLine(const Array<Text16>& arguments);

// Splits a command line into arguments. The first argument (the program) ends at the first blank
// or tab outside quotes and takes no escapes; the others follow the run time's backslash and
// quote rules.
Array<Text16> SplitCommandLine(LPCWSTR commandLine);
