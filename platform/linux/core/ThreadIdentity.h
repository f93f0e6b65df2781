// Threads numbered as Windows numbers them, and told of as they end: what belongs to a thread
// (its message queue) must end with it, or a sender to its windows would wait for ever.
#pragma once

#include "platform/linux/core/CoreApi.h"

// The calling thread's identifier (the kernel's thread id).
DWORD GetCurrentThreadId();

// Has ended called with the id of every thread that asked for its id, as that thread ends (the
// thread that ends the process: at its exit). One listener, set before any thread can end, that
// is before main: a call in the initializer of a namespace-scope variable.
void CallWhenThreadsEnd(void (*ended)(DWORD thread));
