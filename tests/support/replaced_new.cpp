// The replacement operator new and delete of the programs that link this file.
#include "tests/support/replaced_new.h"

#include <cstdlib>
#include <new>

namespace replacednew {

std::atomic<long> allocations{0};
std::atomic<bool> counting{false};
std::atomic<bool> failNext{false};

}  // namespace replacednew

void* operator new(std::size_t size) {
    if (replacednew::failNext.exchange(false)) throw std::bad_alloc();
    if (replacednew::counting) ++replacednew::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Through a pointer, so the compiler does not pair this free with the new expression it sees inlined.
void (*volatile releaseMemory)(void*) = std::free;
void operator delete(void* p) noexcept { releaseMemory(p); }
void operator delete(void* p, std::size_t) noexcept { releaseMemory(p); }
