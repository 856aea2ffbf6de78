#include "window/gui/mode_table.h"

#include <array>

namespace {
namespace mode_table_detail {

// Cursor numbers by mode.
constexpr std::array<std::int16_t, 24> ModeCursors = {0,  0, -3, 5, 18, 5,  0,  2, -1, 1,  4,   1,
                                                      -3, 19, 12, 3, 3,  9, 16, 0, 15, 20, -11, -11};

} // namespace mode_table_detail
} // namespace

int ModeCursorNumber(std::uint8_t mode)
{
    return mode < mode_table_detail::ModeCursors.size() ? mode_table_detail::ModeCursors[mode] : 0;
}

Qt::CursorShape CursorShapeFor(int cursorNumber)
{
    switch (cursorNumber) {
    case -1: return Qt::BlankCursor;
    case -3: return Qt::CrossCursor;       // the block cursor takes the cross's place
    case -11: return Qt::WaitCursor;
    case 1: return Qt::CrossCursor;        // pencil: lines and hairpins
    case 2: return Qt::IBeamCursor;        // text
    case 3: return Qt::DragCopyCursor;     // block target
    case 4: return Qt::CrossCursor;        // curve
    case 5: return Qt::CrossCursor;        // block rectangle being dragged
    case 9: return Qt::SplitHCursor;       // compress pick
    case 12: return Qt::PointingHandCursor; // stave or insertion pick
    case 15: return Qt::UpArrowCursor;     // header
    case 16: return Qt::OpenHandCursor;    // the transient hand
    case 18: return Qt::SizeAllCursor;     // several objects selected
    case 19: return Qt::SizeVerCursor;     // staves dragged
    case 20: return Qt::UpArrowCursor;     // footer
    default: return Qt::ArrowCursor;
    }
}
