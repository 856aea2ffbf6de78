#pragma once

// What each editing mode (EditMode) stands for, apart from the window that
// switches between them: the pointer shape it shows and whether text can be
// typed in it.

#include <Qt>

#include <cstdint>

// The pointer shape of each mode as a cursor number: 0 normal, -1 none,
// -3 cross, -11 hourglass; positive numbers are the program's own cursors
// (1 pencil, 2 text, 3 block target, 4 curve, 5 block rectangle, 9 compress,
// 12 stave pick, 15 header, 16 flat hand, 18 selection, 19 stave move,
// 20 footer).
int ModeCursorNumber(std::uint8_t mode);
// The Qt shape that stands for a cursor number.
Qt::CursorShape CursorShapeFor(int cursorNumber);

// Music, header and footer: the modes in which text can be typed.
constexpr bool IsTextCapableMode(std::uint8_t mode) { return mode == 1 || mode == 20 || mode == 21; }
