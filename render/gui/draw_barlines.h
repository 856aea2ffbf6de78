#pragma once

// Bar lines. A bar-line object lives on the first stave of its system and is
// drawn across the whole system: its own segment on every stave (thin and
// thick lines, repeat dots or a symbol), the joins across the gaps between
// staves whose bthru flag ties them together, and the bar number above the
// stave. On screen the first stave's segment carries the asked colour and the
// rest of the system is greyed; print is black.

#include "model/colours.h"
#include "model/records.h"

#include <cstdint>

class DrawSurface;

// The grey of the segments and joins below the first stave on screen.
constexpr Colour BarlineOtherStavesColour = 0xC0C0C0;

// Bar top and bottom in stave gaps from the stave's y, by line count 1..5
// (counts outside that range are taken as the nearest one).
int BarlineTop(int lines);
int BarlineBottom(int lines);

// The whole bar line; nothing unless `stave` is the first of its system.
void DrawBarline(const Score& score, const DrawSurface& surface, std::uint16_t stave, const TBarlineData& bar, int x, bool direct,
                 Colour colour);

// The part of one style on one stave; x is the object's x.
void DrawBarlineSegment(const Score& score, const DrawSurface& surface, std::uint16_t stave, std::uint8_t style, int x, Colour colour,
                        bool direct);

// A vertical band `width` pixels wide from x over the stave's bar height,
// made of one-pixel lines (horizontal ones when it is wider than tall).
// The rows match the stave lines' rows on screen and in print.
void DrawBarBand(const Score& score, const DrawSurface& surface, std::uint16_t stave, int x, int width, bool direct, Colour colour);

// The print form of a thin bar line at page x (black).
void PrintBarlineBand(const Score& score, const DrawSurface& surface, std::uint16_t stave, int x, int width = 3);

// The bar number over the bar line on one stave of its system.
void DrawBarNumber(const Score& score, const DrawSurface& surface, std::uint16_t stave, int x, const TBarlineData& bar, bool direct,
                   Colour colour);

// Registers the bar-line drawer with the object dispatcher.
void InstallBarlineDrawers();
