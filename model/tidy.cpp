#include "model/tidy.h"

#include "model/score.h"
#include "model/stave_moves.h"

bool PlaceSystemOnPage(int first, int last, std::uint16_t page, std::int32_t limit, std::int32_t top)
{
    const std::int32_t dy = top - Stave(first).miny;
    for (int n = first; n <= last; ++n) {
        Stave(n).pagen = page;
        MoveStaveBy(n, dy);
    }
    return Stave(last).maxy <= limit;
}
