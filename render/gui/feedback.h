#pragma once

// Editing feedback: the transient marks the score window shows on its page
// image while the user edits - the ghost of the pending object, the stave
// caret, the attach line, the focus object and the selection in highlight
// colours, the object moved in stave-edit mode, the anchors of curves, the
// question marks on bars that failed the bar-length check, and the page
// miniature of the print preview. Marks go on the screen page image only
// (never in print mode). Most are drawn by XOR (direct), so the same call
// draws and removes a mark: callers pair the two calls and hide a mark
// before they change what it depends on.
//
// The marks show the score and editing session the score window hands them
// and draw on its page image (TFeedbackWindowHooks); without them they draw
// nothing. The stave caret is on the page image of that session's window
// (a TPageImage, handed over with the hooks): where a mark takes it off and
// puts it back, it does so through the ShowStaveCursor of the window the
// page image belongs to.

#include "model/colours.h"
#include "model/records.h"
#include "render/gui/surface.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct Score;
struct EditSession;
class TPageImage;

// The preview's pixels per inch (set by the preview set-up of the score
// window).
extern double PreviewPixelsPerInch;

// What the marks need of the score window beyond ScoreWindow; the window
// installs them when it is made. Empty ones do nothing.
struct TFeedbackWindowHooks {
    // Scrolls until a page point is in view (the caret's point).
    std::function<void(int x, int y)> scrollToPoint;
    // The page image the marks draw on: the window's ScreenSurface, none
    // while a print run draws.
    std::function<std::optional<DrawSurface>()> screenSurface;
    // The score the window shows and its editing session.
    Score* score = nullptr;
    EditSession* session = nullptr;
    // The window's page image: the marks redraw staves through it and take
    // its caret off and put it back.
    TPageImage* window = nullptr;
};
void SetFeedbackWindowHooks(TFeedbackWindowHooks hooks);
const TFeedbackWindowHooks& FeedbackWindowHooks();

// Header and footer editing (modes 20 and 21) show no caret.
bool CaretHiddenMode(std::uint8_t mode);

// ---------------------------------------------------------------------------
// The pending object

// The pending-object flag (ObjectPending): while an object is being placed
// its reserved slot holds the ghost's copy, so the ghost leaves the objects
// near it alone; without it (the symbol tool) they are erased and redrawn
// with the ghost.
bool PendingKeepsNeighbours();

// Draws (show, in PutativeColour) or erases (PaperColour) the ghost of a
// pending object at its place on the current stave; the caret is taken off
// for the duration, neighbours and stave lines are restored afterwards. A
// note is drawn with the chord at the insertion point as the stave holds it,
// its reserved slot (the stave's last) holding the ghost already
// (PendingNoteIntoSlot, window/placing.h). Writes nothing into the score.
void DrawToolObject(const TScoreObject& ghost, bool show, bool direct);

// ---------------------------------------------------------------------------
// The stave caret

// The caret's shape (the settings' CursorShape) by XOR in CursorColour with
// pen width CursorThickness, centred on the page point (x, y), drawn onto an image
// whose pixel (0, 0) stands for the page point `origin`: the score window
// lays it over the page image as it shows it, so that nothing drawn under
// the caret can leave a trace of it.
void DrawStaveCaretOn(const FrameSettings& settings, QImage& image, QPoint origin, int x, int y);
// Every pixel the caret at (x, y) can touch.
QRect StaveCaretRect(const FrameSettings& settings, int x, int y);
// One of the three caret shapes (0 I-bar, 1 box, 2 corners), 28 x 50,
// centred on (x, y) of any image, for the options dialog's sample.
void DrawCursorStyleSample(QImage& canvas, int x, int y, Colour colour, int width, int style);

// ---------------------------------------------------------------------------
// Attach lines

// The XOR line from the stave's centre line to (x, y) that shows where an
// object attaches; drawn twice it is gone.
void DrawAttachLine(int stave, int x, int y, int width);
void DrawAttachLineToPoint(int stave, QPoint point);
// A line from the stave's centre line to each freely placed object that
// belongs to the stave (texts, lines, curves, symbols, ornaments, hairpins,
// shapes, slurs, tempo marks), so the user sees where each is attached;
// drawn twice they are gone.
void DrawAttachmentStrings(int stave);

// ---------------------------------------------------------------------------
// Focus and selection

// DrawFocusObject(colour, erase, direct off).
void DrawFocusHighlight(Colour colour, bool erase);
// The focus object (FocusStave, FocusObject) in a colour, or erased; a
// focus on another page is dropped (both -1) and nothing is drawn.
void DrawFocusObject(Colour colour, bool erase, bool direct);
// Selection entry i (1-based) through DrawObject, without neighbour redraw;
// nothing when i exceeds SelectionCount.
void DrawSelectionItem(int i, Colour colour, bool direct);
// Every entry of the selection.
void DrawSelection(Colour colour, bool direct);

// ---------------------------------------------------------------------------
// Stave edit

// Object `index` of the current stave while it is moved in stave-edit mode
// (6); nothing in other modes.
void DrawMovingObject(int index, Colour colour, bool direct);

// ---------------------------------------------------------------------------
// Redraws

// Clears and redraws the staves of the page that reach into yTop..yBottom,
// or the whole page when none does.
void RedrawPageBand(int page, int yTop, int yBottom);
// The anchor marks of every curve point of the stave, in AnchorColour.
void RedrawCurveAnchors(int stave);

// ---------------------------------------------------------------------------
// Bad bars

// A question mark in WarningColour over the bars firstBar..lastBar of the
// stave's system (counted by the bar lines of the system's first stave),
// covering the staves joined to it by braces or bar lines. spanStaves
// enlarges the mark with the number of staves covered. entry is the
// problem list's entry the mark stands for.
void DrawBadBarMark(int stave, int firstBar, int lastBar, bool spanStaves, int entry);
// "?" in Times New Roman at `size` points centred in the box of any image.
void DrawCentredQuestionMark(QImage& canvas, int left, int top, int right, int bottom, Colour colour,
                             int size, const ProgramOptions& options);
// The same on the page image.
void DrawQuestionMarkOnPage(int left, int top, int right, int bottom, Colour colour, int size);

// ---------------------------------------------------------------------------
// Print preview

// A miniature of a page of the score in the preview image at
// PreviewPixelsPerInch: with the music, the active window's page as it
// prints (DrawPrintedPagePicture), header and footer bands and page number
// included, shrunk into the area between the margins; without it,
// only the staves' lines in blue with their ends marked in red; on the
// settings' paper colour. gutterLeft puts the gutter on the left.
void DrawPagePreview(const Score& score, const FrameSettings& settings, int page, QImage& image, bool gutterLeft,
                     bool withMusic);

// Fills a whole image with a colour; a rectangle of an image with white.
void ClearImage(QImage& image, Colour colour);
void ClearRectWhite(QImage& canvas, const QRect& rect);
