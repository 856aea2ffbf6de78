#pragma once

// The working area: the band of the page the pointer is kept in while a
// beginner or standard user edits, so that a click meant for one stave does
// not land on another. It runs from the middle line of the stave above the
// first stave of the band to that of the stave below its last stave; a band
// that starts at the top of its page is open upwards, one that ends at the
// bottom of its page open downwards. Experienced users (UserLevel 3 and
// above), the header and footer modes and stave 0 have no limits. Positions
// are page-image pixels.

#include <optional>

struct EditSession;
struct Score;

struct WorkingAreaLimits {
    std::optional<int> top;      // none: open upwards
    std::optional<int> bottom;   // none: open downwards

    bool Open() const { return !top && !bottom; }
    bool Contains(int y) const { return (!top || y >= *top) && (!bottom || y <= *bottom); }
    // The nearest y within the band.
    int Clamp(int y) const;
    bool operator==(const WorkingAreaLimits&) const = default;
};

// The limits for editing staves first..last at the user level in the
// editing mode; open both ways where there are none. A stave that has no
// page yet has the score paginated first.
WorkingAreaLimits WorkingAreaFor(Score& score, EditSession& session, int first, int last, int userLevel, int mode);

// What the status line says when the band holds a click or the pointer back
// (short enough to show whole beside the page field).
inline constexpr const char* PointingKeptNearText =
    "At this user level the pointer keeps to the current stave and its neighbours: click a neighbour first, or "
    "use Page Up and Page Down; level 3 (User menu) lifts the limit.";
