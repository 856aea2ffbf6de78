/*
 * Turns the kernel's memory text into byte counts and a load percentage, and takes heap totals
 * from the C library. MemoryStatusInfo only fetches the text for ParseMemInfo, so an unreadable
 * file gives the all-zero status.
 */
#include "platform/memory_status.h"

#include <malloc.h>

#include <fstream>
#include <sstream>

namespace platform {

MemoryStatus ParseMemInfo(const std::string& text)
{
    std::uint64_t total = 0, available = 0, free = 0, swap = 0;
    // A flag, since a reported 0 is a real value and must not bring in MemFree.
    bool haveAvailable = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kb = 0;
        if (!(fields >> name >> kb))
            continue;
        if (name == "MemTotal:")
            total = kb * 1024;
        else if (name == "MemAvailable:") {
            available = kb * 1024;
            haveAvailable = true;
        } else if (name == "MemFree:")
            free = kb * 1024;
        else if (name == "SwapTotal:")
            swap = kb * 1024;
    }
    MemoryStatus status;
    if (total == 0)
        return status;
    if (!haveAvailable)
        available = free;
    // Keeps the unsigned subtraction below from wrapping round.
    if (available > total)
        available = total;
    status.totalPhysical = total;
    status.availablePhysical = available;
    status.totalPageFile = total + swap;
    // Multiplied before dividing, or the fraction would be cut to 0: 16 total with 4 available
    // gives 1200 / 16 = 75.
    status.loadPercent = int((total - available) * 100 / total);
    return status;
}

MemoryStatus MemoryStatusInfo()
{
    std::ifstream in("/proc/meminfo");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMemInfo(text.str());
}

} // namespace platform

platform::HeapUse platform::ProcessHeapUse()
{
    // The fields are size_t; those of the older mallinfo are int and wrap on large heaps.
    const struct mallinfo2 info = mallinfo2();
    HeapUse use;
    // The C library counts only the blocks mapped on their own; the bytes
    // are those of every block in use, in the arenas and mapped.
    use.blocks = static_cast<long long>(info.hblks);
    use.bytes = static_cast<long long>(info.uordblks + info.hblkhd);
    return use;
}
