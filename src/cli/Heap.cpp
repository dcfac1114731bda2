#include "cli/Commands.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and nothing happens
#endif

namespace cli {

// A command runs for some milliseconds and reads a few hundred kilobytes of
// XML. Left alone, the allocator maps each large buffer afresh and hands it
// back when freed, and every new heap page costs the kernel a page fault on
// first touch: on a compile of a full project those faults took longer than
// the parsing. So large blocks come from the heap too, freed memory stays
// for the next file, and the heap's first megabyte is made present in one
// call before any file is read.
void prepareHeap()
{
#if defined(__GLIBC__)
    constexpr int kLargeBlock = 16 << 20; // below this, blocks come from the heap
    constexpr int kKeep = 64 << 20;       // the heap gives back only what exceeds this
    constexpr std::size_t kPresent = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kKeep);
    void *block = std::malloc(kPresent);
    if (!block)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) {
        const std::uintptr_t mask = ~(std::uintptr_t(page) - 1);
        const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + std::uintptr_t(page) - 1) & mask;
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + kPresent) & mask;
        if (end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
    }
    std::free(block);
#endif
}

} // namespace cli
