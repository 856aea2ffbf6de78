#pragma once

// Text entry: typing free text onto the current stave (or header and footer
// text onto the page stave), and the two sub-modes that put words under the
// notes (lyrics) or over them (chord names). What is typed stays provisional
// until it is stored as text objects: Enter, Ctrl+Enter, the complete
// command, a save, or the end of a lyric or chord-name word. Abandoning the
// text or leaving text mode any other way throws it away.
//
// The provisional text is held in the score's own character set (Windows
// code page 1252, model/cp1252.h) with the in-text codes 27, 28, 29 (sharp,
// natural, flat) and 30 (hard space); a typed character the code page lacks
// is refused with a message, never stored as something else.
//
// The caret is the bottom-right corner of the provisional text: the text is
// shown with its right edge at caret.x and its bottom at caret.y, and the
// next character goes there. Lyrics and chord names stay centred on their
// note while they are typed.
//
// Everything here is the window's state and rules; the window shows the
// provisional text, the attach line and the caret through TextEntryView.
// Stored text goes into the score in one EditTransaction per store (undo
// record first, modified flag, one repaint).

#include "model/geometry_utils.h"
#include "model/score.h"
#include "window/text_entry_state.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameSettings;
struct TEditState;

// What text entry asks of the window that shows it.
class TextEntryView {
public:
    virtual ~TextEntryView() = default;
    // The provisional text, its frame or the attach line changed; the view
    // shows them as its editing state's text entry now holds them.
    virtual void TypedTextChanged() = 0;
    // The caret moved: the view scrolls so that it shows and moves the
    // mouse pointer onto it.
    virtual void FollowCaret(const Point& caret) = 0;
    // The font of the text being typed changed (a tool bar shows it).
    virtual void TypedFontChanged() {}
    // Where typed text may stand, in page-image pixels: the page, or the
    // header or footer strip while one is edited.
    virtual Rect TextArea() const = 0;
    // The editing state of the window that shows it, whose text entry
    // (its text member) is what is typed there.
    virtual TEditState& Edit() = 0;
};

constexpr int TypedTextCapacity = 255;
// Characters per piece of a stored word: full texts on score staves, header
// and footer texts on the page stave.
constexpr int FullTextPieceLength = 80;
constexpr int PageTextPieceLength = 10;

// Text mode starts: the entry state is emptied and the caret, the attach
// point and the line's left end are put at the point. The font is the
// settings' default text font.
void BeginTextEntry(TEditState& edit, const Point& caret, TTextPlace place, const FrameSettings& settings);
// The stave the typed text goes to: the current stave, or the page stave.
int TypedTextStave(const TEditState& edit, const EditSession& session);
// Text mode ends: the provisional text and the sub-modes are dropped.
void EndTextEntry(TEditState& edit);

// ---------------------------------------------------------------------------
// Typing

// The character a Space types: 30 (the hard space) or 32 (a word break). In
// plain text Ctrl+Space gives the hard space, or the plain space when the
// hard-space setting (hardSpaceOn) swaps the two, and boxed text has only
// hard spaces; in the sub-modes Space ends the word and Ctrl+Space is the
// hard space.
char SpaceCharacter(const TEditState& edit, bool ctrl, bool hardSpaceOn);

// Types one character of the code page (32..255 or an in-text code 27..30):
// appended (up to the buffer's capacity) and the caret moved. In the
// sub-modes a word-ending Space (and "-" in lyrics) stores the word and
// moves the caret to the next note; "_" in lyrics draws the extender to the
// next note. False when nothing was typed.
bool TypeTextCharacter(Score& score, EditSession& session, TextEntryView& view, unsigned char c);
// A character as the keyboard gives it: typed when the code page has it,
// else refused with a message that names it. False when refused or not
// typed.
bool TypeUnicodeCharacter(Score& score, EditSession& session, TextEntryView& view, char32_t c);
// The message a character the code page lacks is refused with.
std::string UnmappableCharacterMessage(char32_t c);
// Removes the last character; nothing when the buffer is empty.
void TypedBackspace(EditSession& session, TextEntryView& view);

// Stores the provisional text into the current stave (one object chain per
// word) and, with complete, leaves text mode. A text that does not fit the
// stave is refused whole with message 103 and stays provisional; false
// then. Does not empty the buffer: the callers do.
bool StoreTypedText(Score& score, EditSession& session, TextEntryView& view, bool complete);
// Ctrl+Enter: stores the line and starts the next one below it (the next
// verse starts under the line's first note again).
void NewTypedLine(Score& score, EditSession& session, TextEntryView& view);
// Centres the provisional text across the page.
void CentreTypedText(EditSession& session, TextEntryView& view);

// The lyric and chord-name sub-modes: the caret goes under (over) the first
// note of the current stave, below the lowest (above the highest) note.
void StartLyrics(const Score& score, EditSession& session, TextEntryView& view);
void StartChordNames(const Score& score, EditSession& session, TextEntryView& view);

// A press of the left button (or a drag with it held): the provisional text
// moves so that its caret is at the point.
void MoveTypedTextTo(EditSession& session, TextEntryView& view, const Point& point);
// The current stave changed under the text being typed: a lyric or
// chord-name line goes on as a run of its own, begun where the caret is
// (the words stored so far belong to the stave left).
void BeginTypedRunHere(TEditState& edit);
// Page Up or Page Down made stave `to` current in place of `from` while text
// is typed against a stave: the text in hand goes with it, the same distance
// from the new stave, and lyrics or chord names go on from its first note.
void CarryTypedTextToStave(const Score& score, EditSession& session, TextEntryView& view, int from, int to);
// The vertical arrows: the caret, the attach point and the words stored in
// the current lyric or chord-name line move down by dy (the stored words in
// one edit of the stave).
void MoveTypedTextBy(Score& score, EditSession& session, TextEntryView& view, int dy);

// x of the first note of the stave, in object order, whose x is greater
// than x + 10 (a rest counts only when skipRests is false); x + 10 when
// there is none.
int NextNoteX(const Score& score, int stave, int x, bool skipRests);

// ---------------------------------------------------------------------------
// The text being typed, as the text tool bar sets it. Changes of the font
// keep the text's left edge where it is (the caret moves by the change of
// width).

const TFont& TypedTextFont(const TEditState& edit);
void SetTypedTextFont(EditSession& session, TextEntryView& view, const TFont& font);
void SetTypedTextSize(EditSession& session, TextEntryView& view, int size);
// The size one step smaller or larger; never 2 or less.
void StepTypedTextSize(EditSession& session, TextEntryView& view, int step);
// TFontStyle bits.
void SetTypedTextStyle(EditSession& session, TextEntryView& view, std::uint8_t style);
void ToggleTypedTextStyle(EditSession& session, TextEntryView& view, std::uint8_t styleBit);
// TTextFlags bits of the text being typed (Boxed shows a frame).
std::uint8_t TypedTextFlags(const TEditState& edit);
void SetTypedTextFlags(TextEntryView& view, std::uint8_t flags);
void ToggleTypedTextFlag(TextEntryView& view, std::uint8_t flagBit);
// The role and alignment the stored objects take.
std::uint8_t TypedTextRole(const TEditState& edit);
void SetTypedTextRole(TEditState& edit, std::uint8_t role);
std::uint8_t TypedTextAlignment(const TEditState& edit);
void SetTypedTextAlignment(TEditState& edit, std::uint8_t align);
