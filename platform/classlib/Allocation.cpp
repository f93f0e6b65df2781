// The program's storage: plain malloc and free. The program handles no exceptions, so an
// allocation that cannot be met ends it at once instead of throwing into code that cannot catch.
//
// The class library keeps its buffers (strings, menus) with malloc and realloc too, not in std
// containers: those throw on failure and would bring the C++ library's exception machinery into
// a program that links no C++ library, and realloc can grow a buffer in place.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block) std::abort();
    return block;
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
