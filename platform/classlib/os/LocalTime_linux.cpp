/*
 * Fills the caller's own struct, so threads share no static result.
 */
#include "platform/classlib/AfxTime.h"

bool ToLocalTime(time_t seconds, struct tm* out) { return localtime_r(&seconds, out) != nullptr; }
