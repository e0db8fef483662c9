/*
 * Tunes glibc's malloc and trims its heap on request; with another C library both functions do
 * nothing.
 */
#include "rpc/process_memory.h"

#include <algorithm>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rpc {

void limitAllocatorArenas()
{
#if defined(__GLIBC__)
    // hardware_concurrency() may return 0 when the count is unknown; the minimum of two covers
    // that.
    mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace rpc
