/*
 * Sets a variable of this process; a null value removes it.
 */
#include "TestProcess.h"

void SetEnvironment(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }
