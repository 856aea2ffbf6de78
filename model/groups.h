#pragma once

// Systems, brace and bar-line groups and pages have no records of their own:
// they are runs of consecutive staves joined by a flag (join, brace, bthru)
// or sharing a page number. These walks recover them.

#include "model/score.h"
#include "model/services.h"

#include <cstdint>

struct StaveRange {
    std::uint16_t first = 1;
    std::uint16_t last = 1;
    bool operator==(const StaveRange&) const = default;
};

StaveRange GetStaveGroup(const Score& score, int n);           // the system holding stave n
StaveRange GetBraceGroup(const Score& score, int n);           // the run joined by `brace`
inline StaveRange GetBraceGroup2(const Score& score, int n) { return GetBraceGroup(score, n); }
StaveRange GetBarlineGroup(const Score& score, int n);         // the run joined by `bthru`
int StavesInSystem(const Score& score, int n);
std::uint16_t SystemTopOf(const Score& score, int n);
std::uint16_t SystemBottomOf(const Score& score, int n);
bool IsSystemTop(const Score& score, int n);
bool IsFirstStaveOfSystem(const Score& score, int n);
bool IsGroupStart(const Score& score, int n, bool brace);
// The brace group (braces) or bar-line group (bars) of stave n within its
// system; stave n alone when neither is asked for.
StaveRange GetJoinedStaveRange(const Score& score, int n, bool bars, bool braces);

bool IsPageTop(const Score& score, int n);
bool IsPageBottom(const Score& score, int n);
// Page numbers are 16-bit: a large score has more than 255 pages.
std::uint16_t firststaveonpage(Score& score, std::uint16_t page);
std::uint16_t laststaveonpage(const Score& score, std::uint16_t page);
int CountStavesOnPage(Score& score, std::uint16_t page);

// Fills the page record from the printer's page, in inches.
void PageDataFromPrinter(Tpagedata& metrics, TPageRecord& page);
