// A property that a fuzz target checks. A failure names the property and where it is checked,
// then aborts: libFuzzer reports that as a finding and keeps the input for replay.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, property)                                             \
    do {                                                                            \
        if (!(condition)) FailedProperty(__FILE__, __LINE__, property, #condition); \
    } while (0)

[[noreturn]] inline void FailedProperty(const char* file, int line, const char* property,
                                        const char* condition)
{
    std::fprintf(stderr, "%s:%d: %s (failed: %s)\n", file, line, property, condition);
    std::abort();
}
