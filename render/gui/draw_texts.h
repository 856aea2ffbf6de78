#pragma once

// The text objects on the page: page texts, header and footer texts and
// full texts, each with the pieces of its chain joined and a lyric's
// extender line after it; the old simple text; tempo marks; the automatic
// page number; and the explanation page of the header and footer modes.
// Every letter goes through DrawScoreText (render/gui/score_text.h).
//
// InstallTextDrawers puts the drawers into the object dispatcher and the
// page drawing; InstallStaveDrawers calls it.

#include "model/colours.h"
#include "model/records.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <string_view>

class DrawSurface;
struct FrameSettings;

void InstallTextDrawers();

// A text with its top-left corner at page point (x, y) in the font of slot
// fontSlot, followed, when extender >= 1, by the extender line: from just
// after the text (trailing blanks, hyphens and underscores left out) to x +
// extender, through the middle of the font's full stop (of the text drawn
// 5/8 high on a small stave), as thick as its underscore.
void DrawTextWithExtender(const Score& score, const DrawSurface& surface, std::string_view text, int fontSlot, int extender,
                          bool small, bool direct, Colour colour, int x, int y);

// Text object `index` of stave `stave` (a head of types 16, 20, 21 or 22)
// at page point (x, y): its chain joined, its fields filled with those of
// printed page `page` when it is a page-level text or a text of the first
// stave drawn for print or preview, a frame around it when Boxed. A
// continuation piece draws nothing.
void DrawTextObject(const Score& score, const DrawSurface& surface, int stave, int index, int x, int y, Colour colour, bool direct,
                    bool small, int page);

// The point size a font of the font table prints at: on a screen of other
// than 96 pixels per inch, round(size x ppi / 96) - 1.
int PrintFontSize(int size, int screenPixelsPerInch);

// The automatic page number of page index `page` on an image of the given
// size, in Arial 12 at the scale, in the colour.
void DrawPageNumber(const Score& score, int page, int width, int height, int scale, QImage& canvas, Colour colour,
                    const ProgramOptions& options);

// The explanation page of the header and footer modes on the page image:
// the music area in grey between the header and footer bands, and six lines
// of explanation centred in it, on the settings' paper colour.
void DrawHeaderFooterPage(const Score& score, const FrameSettings& settings, QImage& image);

// The tempo mark of a tempo object at page point (x, y): the note, "=",
// and the beats per minute or the second note.
void DrawTempoMark(const DrawSurface& surface, const TTempoData& tempo, int x, int y, bool direct, Colour colour);
