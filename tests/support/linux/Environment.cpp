/*
 * Null removes the variable; otherwise an existing value is overwritten.
 */
#include <cstdlib>

#include "TestProcess.h"

void SetEnvironment(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}
