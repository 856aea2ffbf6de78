#pragma once

// Commands on finished text objects (Text, Headertext, Footertext and
// Fulltext): the style and the font of the focus text or of every selected
// text, centring the focus text across the page, what the text attributes
// dialog presets and what its answers write, and the facts the text
// information window shows.
//
// The commands act on "the texts in hand": with fewer than two selected
// objects the focus object, else every selected text. Each one that changes
// the score runs in one edit transaction (undo record first, modified mark,
// one repaint); one that finds nothing to change writes nothing.

#include "model/score.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace textcmd {

// The alignment byte's "No change" (the role's is trNoChange, 11).
constexpr std::uint8_t AlignNoChange = 3;
constexpr std::uint8_t AlignNothing = 4;
// "Left", "Centre" ("Center" in the American wording), "Right", "No change",
// "Nothing" by alignment byte; the number for any other byte.
std::string AlignmentName(int align, std::uint8_t terminology);
// The role's name (TextRoleNames); the number for a byte beyond them.
std::string RoleName(int role);

// (stave, object) pairs of the texts in hand, in selection order; heads
// only (a continuation piece is never in hand).
struct TTextRef {
    int stave = 0;
    int object = 0;
};
std::vector<TTextRef> TextsInHand(const Score& score, const EditSession& session);

// Flips style bit 0 (bold), 1 (italic) or 2 (underline) of the font of
// every text in hand; false when there is none.
bool ToggleTextStyle(Score& score, EditSession& session, int bit);

// Every text in hand takes the font through the score's font table. A part
// marked keep stays as the text's own font has it (the font dialog could
// not offer a part on which the texts differ).
struct TFontParts {
    bool face = false;
    bool size = false;
    bool style = false;
};
bool SetTextsFont(Score& score, EditSession& session, const TFont& font, TFontParts keep = {});

// T on the focus text: flips the transposable flag (bit value 4) of a page
// text or full text in one edit; headers, footers and other objects are
// left alone. False when nothing changed.
bool ToggleFocusTextTransposable(Score& score, EditSession& session);

// The focus text (a text head) centred across a page image of that width:
// x = (width - the width of its whole text) / 2. False when the focus
// object is no text.
bool CentreFocusText(Score& score, EditSession& session, int pageWidth);

// What the text attributes dialog shows before the user changes anything:
// the flags common to the texts in hand (1 yes, 0 no, 2 when they differ),
// their common role (trNoChange when they differ) and alignment
// (AlignNoChange when they differ), one line per text (its whole text,
// hard spaces shown as blanks, "_" after a full text with an extender) and
// the font of the first one.
struct TTextAttributePresets {
    int global = 2;
    int immobile = 2;
    int transposable = 2;
    int boxed = 2;
    int role = 11;
    int align = AlignNoChange;
    std::vector<std::string> lines;
    std::optional<TFont> font;
};
TTextAttributePresets TextAttributePresets(Score& score, const EditSession& session);

// The dialog's answers: per flag 1 set, 0 clear, 2 leave alone; the role
// and alignment bytes are written only when they are not "No change"; the
// font only when given. Line i is the text of the i-th text in hand; a text
// without a line keeps its text.
struct TTextAttributeAnswers {
    std::vector<std::string> lines;
    int global = 2;
    int immobile = 2;
    int transposable = 2;
    int boxed = 2;
    int role = 11;
    int align = AlignNoChange;
    std::optional<TFont> font;
};
// Writes the answers into the texts in hand; false when none was changed.
bool ApplyTextAttributes(Score& score, EditSession& session, const TTextAttributeAnswers& answers);

// What the text information window shows of one text object.
struct TTextFacts {
    std::string text;          // the whole text, Windows-1252 as stored
    std::string fontName;      // "Arial (BI)"
    int fontSize = 0;
    std::string attributes;    // "Global, Boxed", "(none)"
    int role = 0;
    std::string alignment;
    int objectCount = 1;       // the pieces its chain needs
};
TTextFacts TextFacts(Score& score, int stave, int object, std::uint8_t terminology);

} // namespace textcmd
