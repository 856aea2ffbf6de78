#pragma once

// Vertical placement: which page every stave lies on and where.
//
// Pagination keeps the distances the user gave between systems. It first
// stacks the whole score into one long column on page 1 (unless it already
// lies that way), then cuts the column system by system: a system that ends
// within the page length stays on the current page, any other opens the next
// page, shifted so that its top extent lies 25 pixels below the top of the
// music area. Strong repagination instead puts a fixed gap between systems.
//
// Every run ends by refreshing the page count, the system list and the page
// shown (UpdatePageCount, model/systems.h).

#include "model/edit_transaction.h"
#include "model/score.h"

#include <cstdint>
#include <utility>
#include <vector>

// Lays every stave out on page 1 as one long column: staves that shared a
// page keep their distances, each later page is hung 10 pixels below the
// lower extent of the stave before it.
void StackStavesOnOnePage(Score& score);

// What pagination reads of a stave.
struct StaveColumnEntry {
    std::int32_t sy = 0;
    std::int32_t miny = 0;
    std::int32_t maxy = 0;
    std::uint16_t pagen = 0;
    bool join = false;
    bool pagebreak = false;
};
// Those of staves 1..NStaves (entry 0 is not used).
std::vector<StaveColumnEntry> StaveColumn(const Score& score);

// The column as stacking leaves it: the same staves on page 1, moved as
// StackStavesOnOnePage moves them.
std::vector<StaveColumnEntry> StackedColumn(const std::vector<StaveColumnEntry>& staves);

// Where pagination puts each stave of a column (index 1 on), without
// moving anything: its y on its page and the page.
struct PagePlan {
    std::vector<std::int32_t> y;
    std::vector<std::uint16_t> page;
    std::uint16_t pageCount = 0;
    std::vector<std::pair<int, int>> tooTall;   // (system, page) of systems taller than a page
};
PagePlan PlanPages(const std::vector<StaveColumnEntry>& staves, std::int32_t pageLength);

// Whether every stave lies on the page and at the y that pagination into
// pages of pageLength pixels would give it (it has been paginated since it
// last moved).
bool LiesAsPaginated(const Score& score, std::int32_t pageLength);

// Cuts the score into pages of pageLength pixels; returns the page count.
// The window is shown the current stave's page.
std::int32_t PaginateSystems(Score& score, EditSession& session, std::int32_t pageLength);
// The same as part of an edit: the whole score is named to the edit first
// (its undo record), and the page is repainted when the edit commits.
std::int32_t PaginateSystems(Score& score, EditSession& session, EditTransaction& edit, std::int32_t pageLength);

// PaginateSystems with the score window's page length, as one edit.
std::int32_t PaginateActive(Score& score, EditSession& session);

// Repaginates with gap pixels between systems, as part of an edit: every
// stave is named to the edit (its undo record) before any moves, and the
// page is repainted when the edit commits. A page break after a system
// opens the next page, as in pagination. A gap of 0 or less asks the
// user. Returns the page count, 0 when the user cancels, 1 for a score of
// one stave; in those two cases nothing is done and the edit is left as it
// was.
std::int32_t StrongRepaginate(Score& score, EditTransaction& edit, std::int32_t gap);
