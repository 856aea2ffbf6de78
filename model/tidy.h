#pragma once

// Routines that repair and neaten stave contents in bulk.

#include <cstdint>

// Gives staves first..last the page number and moves them all so that the
// upper extent of stave first lands at top. True when the lower extent of
// stave last then lies at or above limit.
bool PlaceSystemOnPage(int first, int last, std::uint16_t page, std::int32_t limit, std::int32_t top);
