#include "Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Heap
{

void returnLargeBlocks()
{
#if defined(__GLIBC__)
    // A fixed limit also keeps the heap's top trimmed as it is by default.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void returnFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace Heap
