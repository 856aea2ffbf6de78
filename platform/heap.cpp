#include "platform/heap.h"

#include <malloc.h>

namespace platform {

void KeepFreedMemory()
{
    constexpr int Step = 16 << 20;   // the heap grows by at least this much
    constexpr int Keep = 256 << 20;  // free memory at the heap's top kept up to this much
    mallopt(M_TOP_PAD, Step);
    mallopt(M_TRIM_THRESHOLD, Keep);
}

} // namespace platform
