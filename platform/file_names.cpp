#include "platform/file_names.h"

#include <algorithm>

namespace platform {

std::string FileNameWithin(const std::string& stem, const std::string& ending)
{
    if (ending.size() > LongestFileName)
        return {};
    std::size_t keep = std::min(stem.size(), LongestFileName - ending.size());
    // Back over the continuation bytes (10xxxxxx) of a character that the
    // cut would split.
    if (keep < stem.size())
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
    return stem.substr(0, keep) + ending;
}

} // namespace platform
