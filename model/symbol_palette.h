#pragma once

// What the symbol palette offers: the glyph codes in the order the palette
// shows them (families together: fermatas, accents, bowings, ornaments,
// signs, dynamics, dots, digits, clefs, notes, accidentals, rests), the
// hint of each code, and which cell of the palette's grid a point falls in.

#include <cstdint>
#include <string>
#include <vector>

// The palette's codes in display order, each once; with everyCode all 256
// codes in code order.
std::vector<std::uint8_t> PaletteCodes(bool everyCode);

// The hint of a code: its glyph's name, often followed by advice on the
// command that makes the sign properly; lines are separated by "\n".
// Empty for a code without a hint.
const std::string& SymbolHint(std::uint8_t code);

// The grid of the palette: cells of one size in rows of `columns`, the
// first column 10 pixels from the left edge.
struct TPaletteGrid {
    int cellWidth = 43;
    int cellHeight = 64;
    int columns = 1;
    int count = 0;

    // 1-based index of the cell under (x, y); a point left of the first
    // column counts in the first column. 0 beyond the last cell.
    int IndexAt(int x, int y) const;
    // The cell's left and top edges.
    int CellLeft(int x) const;
    int CellTop(int y) const;
};
