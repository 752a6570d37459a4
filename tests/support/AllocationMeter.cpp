/*
 * Measures heap use for AllocationMeter. In an AddressSanitizer build it installs the sanitizer's
 * malloc and free hooks; otherwise it replaces global operator new and delete. Both routes feed
 * allocated() and freed(), which count only while a meter is active. Shared atomics hold the
 * running byte count, its peak and the largest block. The constructor zeroes them and switches
 * counting on and the destructor switches it off, so two live meters would share and reset the
 * same counts.
 */
#include "tests/support/AllocationMeter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VANTLE_METER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTLE_METER_HOOKS 1
#endif
#endif

#if VANTLE_METER_HOOKS
// The sanitizers' allocator interface (gcc's runtime has it without shipping its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#else
#include <malloc.h>
#endif

namespace vantle::test {
namespace {

// The counts are signed because freeing blocks allocated before the meter started can push
// g_current below zero. peakBytes clamps such a result at 0.
std::atomic<bool> g_active{false};
std::atomic<std::int64_t> g_current{0};
std::atomic<std::int64_t> g_peak{0};
std::atomic<std::size_t> g_largest{0};

// Raises value to `to` only if `to` is larger. On failure compare_exchange_weak reloads `seen`, so
// concurrent callers still leave the maximum.
void raise(std::atomic<std::int64_t>& value, std::int64_t to)
{
    std::int64_t seen = value.load();
    while (to > seen && !value.compare_exchange_weak(seen, to)) {
    }
}

void allocated(std::size_t size)
{
    if (!g_active.load(std::memory_order_relaxed)) return;
    // The += yields the new total, so the peak is compared with what is held just after this
    // block. For example, 100 bytes held plus a 40-byte block gives 140.
    raise(g_peak, g_current += static_cast<std::int64_t>(size));
    std::size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

void freed(std::size_t size)
{
    if (g_active.load(std::memory_order_relaxed)) g_current -= static_cast<std::int64_t>(size);
}

#if VANTLE_METER_HOOKS
void mallocHook(const volatile void*, std::size_t size) { allocated(size); }
void freeHook(const volatile void* ptr)
{
    // The free hook gets no size, so the sanitizer is asked for the block's size; a null pointer
    // frees nothing.
    if (ptr) freed(__sanitizer_get_allocated_size(ptr));
}
// Initialising this namespace-scope constant installs the hooks during static initialisation,
// before any test runs.
const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
#endif

}  // namespace

AllocationMeter::AllocationMeter()
{
#if VANTLE_METER_HOOKS
    static_cast<void>(g_hooked);
#endif
    // The counts are zeroed before counting starts, so peaks are relative to what was held when
    // the meter was made.
    g_current = 0;
    g_peak = 0;
    g_largest = 0;
    g_active = true;
}

AllocationMeter::~AllocationMeter() { g_active = false; }

std::size_t AllocationMeter::peakBytes() const
{
    return static_cast<std::size_t>(std::max<std::int64_t>(g_peak, 0));
}

std::size_t AllocationMeter::largestBlock() const { return g_largest; }

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds plus nanoseconds scaled by 1e9: for example, 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace vantle::test

#if !VANTLE_METER_HOOKS
// Without a sanitizer's hooks the C++ allocations are counted here.
void* operator new(std::size_t size)
{
    // A zero-size request asks malloc for one byte, so operator new never returns null.
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    // The usable size can exceed the request. Counting it here and in delete keeps the two sides
    // equal, and largestBlock reports the block malloc actually gave.
    vantle::test::allocated(malloc_usable_size(block));
    return block;
}
void operator delete(void* block) noexcept
{
    if (block) vantle::test::freed(malloc_usable_size(block));
    std::free(block);
}
// Sized delete ignores the size and counts through the unsized form.
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
#endif
