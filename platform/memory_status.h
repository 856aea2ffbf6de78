#pragma once

// The machine's memory, as the score files' headers describe it.

#include <cstdint>
#include <string>

namespace platform {

struct MemoryStatus {
    int loadPercent = 0;                // physical memory in use
    std::uint64_t totalPhysical = 0;    // bytes
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalPageFile = 0;    // physical memory plus swap: what may be committed
};

// From a text in the /proc/meminfo form ("MemTotal:  16318412 kB" ...);
// all zero when it holds no MemTotal.
MemoryStatus ParseMemInfo(const std::string& text);
// This machine's, from /proc/meminfo.
MemoryStatus MemoryStatusInfo();

// This process's heap: the bytes of the blocks it has handed out, and of
// those blocks the ones mapped on their own (the only ones the C library
// counts).
struct HeapUse {
    long long blocks = 0;
    long long bytes = 0;
};
HeapUse ProcessHeapUse();

} // namespace platform
