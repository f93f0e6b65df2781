// Starting a program that lies deeper than CreateProcessW reaches, where the system has another
// way (per OS).
#pragma once

#include "TestProcess.h"

// Runs the program at image with the command line and waits for its end, without
// CreateProcessW. Wine 8's CreateProcessW starts no image of MAX_PATH units or more in any form
// (it copies the image's path into a MAX_PATH buffer of its own); the call it rests on, ntdll's
// RtlCreateUserProcess, takes an NT path of any length there as on Windows. Linux, whose
// CreateProcessW starts any path the system takes, needs no other way: not started.
ProgramResult RunBeneathCreateProcess(const CString& image, const CString& commandLine);
