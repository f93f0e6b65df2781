// One object of a type per process, made on first use by whichever thread comes first and never
// destroyed. A function-local static would need the C++ run time's guard and its exit-time
// destructor list; the layer links no C++ library, and the tray thread loads icons while the
// main thread may look up resources, so the first use is made safe with pthread_once instead.
#pragma once

#include <pthread.h>

template <class T>
T& ProcessWide()
{
    static pthread_once_t once = PTHREAD_ONCE_INIT;  // constant: no guard, nothing to destroy
    static T* object = nullptr;
    pthread_once(&once, [] { object = new T; });
    return *object;
}
