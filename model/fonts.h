#pragma once

// The score's font table: entering a font, replacing one font by another
// throughout the score, the set of slots in use, the measured marks of a
// font (the full stop's centre and the underscore's thickness, which place
// lyric extenders and dotted leaders), and the wording of lengths.
//
// Slot 0 is the bar-number font and is never given out; slot 1 is the
// fallback when the table is full.

#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>

struct FrameSettings;

// Rebuilds FontsInUse: slot 0 and the font of every text head (continuation
// pieces take their font from the head) on staves 0..NStaves.
void CollectUsedFonts(Score& score);

// The slot of an equal font (SameFont), or a new slot after the highest
// one in use holding a copy of the font. With every slot 1..255 in use and
// none equal: the warning "Too many fonts used in this document. Standard
// font chosen." and slot 1.
int AddFont(Score& score, const TFont& font);

// Every text of staves 0..NStaves in the old font's slot takes the new
// font's slot (both through AddFont); the page shown is redrawn when one of
// them lies on it. Does nothing while no score window exists.
void ReplaceFontInScore(Score& score, EditSession& session, const FrameSettings& settings, const TFont& oldFont,
                        const TFont& newFont);

// ---------------------------------------------------------------------------
// Favourite fonts (FavouriteFonts, model/frame.h)

// The first favourite font, slot 1 to 16, whose used-for text contains the
// word, ignoring case; a slot without a font (size 0) is passed over. False,
// and the font left alone, when none does.
bool FindFavouriteFont(const FrameSettings& settings, const std::string& word, TFont& font);

// The first favourite font whose used-for text is the name, ignoring case,
// else the font given.
TFont FavouriteFontNamed(const FrameSettings& settings, const std::string& name, const TFont& otherwise);

// The fonts an imported tune's title and composer lines take: the favourite
// fonts used for "Title" and "Composer", else Times New Roman at 24 and 12
// points, regular.
TFont ImportTitleFont(const FrameSettings& settings);
TFont ImportComposerFont(const FrameSettings& settings);

// ---------------------------------------------------------------------------
// Measured marks

// Per slot: the full stop's vertical centre and the underscore's thickness
// at screen size, then the same two at the threefold print size. 0 means
// not measured yet.
struct TFontMarks {
    std::int32_t dotCentre1 = 0;
    std::int32_t ruleThickness1 = 0;
    std::int32_t dotCentre3 = 0;
    std::int32_t ruleThickness3 = 0;
    bool operator==(const TFontMarks&) const = default;
};
extern std::array<TFontMarks, FontTableSize> FontMarkCache;

// Forgets every measured value; whoever changes the font table calls it
// (reading a score, compacting or merging the table, the frame).
void ClearFontMarkCache();

// Kind 1 asks for the screen size, kind 3 for the print size. A value not
// yet measured measures the slot's font and caches all four values.
int FontDotCentre(const Score& score, int slot, int kind);
int FontRuleThickness(const Score& score, int slot, int kind);

// First and last rows holding ink when the character is drawn at the top
// left of a 32 x 64 bitmap (times the scale) with the font at its point
// size times the scale; -1 when nothing is drawn.
struct TGlyphRows {
    int first1 = -1;
    int last1 = -1;
    int first3 = -1;
    int last3 = -1;
    bool operator==(const TGlyphRows&) const = default;
};
TGlyphRows MeasureGlyphRows(const TFont& font, char c);

// The full stop and the underscore of the font measured at both scales:
// centre (first + last) / 2, thickness last - first + 1.
TFontMarks MeasureFontMarks(const TFont& font);

// shortened: the text without its trailing underscores, keeping at least
// one character; width: the canvas width of the whole text, underscores
// included.
void MeasureTextWithoutUnderscores(const TFont& font, const std::string& text, int& width,
                                   std::string& shortened);

// "3 crotchets", "3½ crotchets", "1.300 crotchets" ("quarter notes" in the
// American wording).
std::string FormatMeasurement(double crotchets, std::uint8_t terminology);
