#include "window/text_entry.h"

#include "model/cp1252.h"
#include "model/edit_transaction.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/score_window.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "window/edit_state.h"
#include "window/status_texts.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

namespace {

constexpr char WordBreak = ' ';
// Lyrics with an extender start this far left of their note.
constexpr int ExtenderLead = 5;

int Width(const TTextEntry& s, std::string_view text) { return ScoreTextWidth(s.font, text); }

int Height(const TTextEntry& s, std::string_view text) { return TextHeightIn(s.font, text); }

// The height of the buffer's line, or of "M" while it is empty.
int LineHeight(const TTextEntry& s) { return Height(s, s.buffer.empty() ? std::string_view("M") : std::string_view(s.buffer)); }

bool SubMode(const TTextEntry& s) { return s.lyrics || s.chords; }

// The stave takes text: a score stave, or the page stave of header and
// footer texts.
bool TakesText(const Score& score, int stave) { return stave >= 0 && stave <= score.NStaves && score.Staves[stave] != nullptr; }

void KeepCount(TEditState& edit) { edit.typedCount = std::int32_t(edit.text.buffer.size()); }

// The provisional line is kept between the top and the foot of the area it
// may stand in: a line placed above or below moves back inside with its
// attach point and its line's left end. (Across, the line is put inside
// when it is stored: while it is typed it grows from where it began.)
void KeepInArea(TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    const Rect area = view.TextArea();
    const int h = LineHeight(s);
    if (h > area.bottom - area.top)
        return;
    int dy = 0;
    if (s.caret.y - h < area.top)
        dy = area.top + h - s.caret.y;
    else if (s.caret.y > area.bottom)
        dy = area.bottom - s.caret.y;
    for (Point* p : {&s.caret, &s.attach, &s.anchor})
        MovePoint(*p, 0, dy);
}

// Where a typed line of width w whose right end is at x starts when it is
// stored: on the page, against the side it crossed; a line wider than the
// page from its left edge.
int StoredLineStart(const TextEntryView& view, int x, int w)
{
    const Rect area = view.TextArea();
    if (w <= area.right - area.left)
        return std::clamp(x - w, area.left, area.right - w);
    return std::max(x - w, area.left);
}

// The least size of the typed text's font.
constexpr int LeastTypedTextSize = 3;

// A line of plain text is never wider than the area it stands in: made
// larger, or typed on past the area's width, its font comes down to the
// largest size at which it fits (not below the least size), its left edge
// kept. What is stored, shown and printed is then the same whole line.
// True when the font came down.
bool FitLineToArea(TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    if (SubMode(s) || s.buffer.empty())
        return false;
    const Rect area = view.TextArea();
    const int room = area.right - area.left;
    const int before = Width(s, s.buffer);
    if (room <= 0 || before <= room || s.font.size <= LeastTypedTextSize)
        return false;
    while (s.font.size > LeastTypedTextSize && Width(s, s.buffer) > room)
        --s.font.size;
    const int dx = Width(s, s.buffer) - before;
    s.caret.x += dx;
    s.attach.x += dx;
    view.TypedFontChanged();
    return true;
}

void Follow(EditSession& session, TextEntryView& view)
{
    FitLineToArea(view);
    KeepInArea(view);
    session.InsertX = view.Edit().text.caret.x;
    view.TypedTextChanged();
    view.FollowCaret(view.Edit().text.caret);
}

// ---------------------------------------------------------------------------
// Storing

// The words of a typed line: where each starts in the buffer, its text, and
// the x it goes to (the line's left end plus the width of what came before
// it, except that spaces before the first word count for nothing).
struct TypedWord {
    std::string text;
    int x = 0;
};

std::vector<TypedWord> SplitWords(const TTextEntry& s, const std::string& line, int x0)
{
    std::vector<TypedWord> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t start = line.find_first_not_of(WordBreak, pos);
        if (start == std::string::npos)
            break;
        std::size_t end = line.find(WordBreak, start);
        if (end == std::string::npos)
            end = line.size();
        std::size_t next = line.find_first_not_of(WordBreak, end);
        if (next == std::string::npos)
            next = line.size();
        words.push_back({line.substr(start, end - start), x0});
        x0 += Width(s, std::string_view(line).substr(pos, next - pos));
        pos = next;
    }
    return words;
}

int PieceLength(int stave) { return stave == 0 ? PageTextPieceLength : FullTextPieceLength; }

int PiecesOf(const std::string& word, int pieceLength)
{
    return int((word.size() + std::size_t(pieceLength) - 1) / std::size_t(pieceLength));
}

// Writes the word into slots nobj + 1 onwards, one piece each; returns the
// head's object number. The caller has checked the room for every piece.
int StoreWord(const TTextEntry& s, Score& score, int stave, const TypedWord& word, std::uint8_t font)
{
    TStave& st = score.Stave(stave);
    const bool page = stave == 0;
    const int length = PieceLength(stave);
    const std::uint8_t type = page ? (s.place == TTextPlace::Header ? otHeadertext : otFootertext) : otFulltext;
    const std::uint8_t flags = std::uint8_t((page ? s.flags | (1u << tfGlobal) : s.flags) & ~ContinuationFlag);
    const int head = st.nobj + 1;
    for (std::size_t at = 0; at < word.text.size(); at += std::size_t(length)) {
        const bool first = at == 0;
        const bool more = at + std::size_t(length) < word.text.size();
        // A slot past the count may hold an old object's bytes: every piece
        // starts blank, so none takes an extender or a link it never had.
        TScoreObject* made = AppendObject(st, AddLimit);
        if (!made)
            break;
        const int k = st.nobj;
        TScoreObject& o = *made;
        o.typ = type;
        o.sy = 254;
        o.x = std::int16_t(first ? word.x : 0);
        o.y = first ? s.caret.y - Height(s, s.buffer) : 0;
        const std::uint8_t attributes = std::uint8_t(first ? flags : flags | ContinuationFlag);
        const std::string piece = word.text.substr(at, std::size_t(length));
        const std::uint8_t link = std::uint8_t(more ? k + 1 : 0);
        if (page) {
            o.piece.font = font;
            o.piece.link = link;
            o.piece.tatt = attributes;
            o.piece.text.assign(piece);
        } else {
            o.fulltext.ffnt = font;
            o.fulltext.flink = link;
            o.fulltext.fatt = attributes;
            o.fulltext.fstr.assign(piece);
            o.role = s.role;
            o.align = s.align;
        }
        o.gaset = TextFlagsAsObjectFlags(attributes);
    }
    return head;
}

std::string OwnText(const TScoreObject& o)
{
    return std::string(TextOf(o));
}

void SetOwnText(TScoreObject& o, const std::string& text)
{
    SetTextOf(o, text);
}

bool IsHyphenObject(const TScoreObject& o)
{
    return (o.typ == otText || o.typ == otFulltext) && OwnText(o) == "-";
}

// A syllable typed as "lo-" followed by "ve" becomes "lo", a stand-alone
// "-" centred in the gap, and "ve": each syllable of the line that ends in
// "-" gives its hyphen up to an object of its own once a later syllable is
// stored. The line's heads are walked in the order they were stored.
void SplitHyphens(TTextEntry& s, Score& score, int stave)
{
    TStave& st = score.Stave(stave);
    std::vector<int> hyphens;
    for (int i : s.session)
        if (IsHyphenObject(st.objects[i]))
            hyphens.push_back(i);
    const int dash = Width(s, "-");
    const std::vector<int> syllables = [&] {
        std::vector<int> list;
        for (int i : s.session)
            if (std::find(hyphens.begin(), hyphens.end(), i) == hyphens.end())
                list.push_back(i);
        return list;
    }();
    int prev = 0;
    int prevEnd = 0;
    for (int i : syllables) {
        TScoreObject* made = prev != 0 ? AppendObject(st, st.objects[prev], AddLimit) : nullptr;
        if (made) {
            const int h = st.nobj;
            TScoreObject& hyphen = *made;
            SetOwnText(hyphen, "-");
            if (std::uint8_t* link = TextBytesOf(hyphen).link)
                *link = 0;
            hyphen.x = std::int16_t((prevEnd + st.objects[i].x - dash) / 2);
            s.session.push_back(h);
            // The hyphen is the last character of the syllable's last piece.
            const std::vector<int> chain = TextChainOf(st, prev);
            TScoreObject& last = st.objects[chain.back()];
            std::string text = OwnText(last);
            if (!text.empty())
                text.pop_back();
            SetOwnText(last, text);
        }
        const std::string t = JoinedObjectText(score, stave, i);
        if (t != "-" && !t.empty() && t.back() == '-') {
            prev = i;
            prevEnd = Width(s, t) + st.objects[i].x - dash;
        } else {
            prev = 0;
        }
    }
}

// What finds a stored head again once packing has moved it.
struct HeadKey {
    std::uint8_t typ;
    std::int16_t x;
    std::int32_t y;
    std::uint8_t role;
    std::string text;
};

HeadKey KeyOf(const TScoreObject& o) { return {o.typ, o.x, o.y, o.role, OwnText(o)}; }

bool Matches(const HeadKey& k, const TScoreObject& o)
{
    return o.typ == k.typ && o.x == k.x && o.y == k.y && o.role == k.role && !IsContinuationPiece(o)
           && OwnText(o) == k.text;
}

// The line's heads after packing renumbered the stave.
void FindSessionAgain(TTextEntry& s, const Score& score, int stave, const std::vector<HeadKey>& keys)
{
    const TStave& st = score.Stave(stave);
    std::vector<int> found;
    for (const HeadKey& key : keys) {
        for (int i = 1; i <= st.nobj; ++i) {
            if (Matches(key, st.objects[i]) && std::find(found.begin(), found.end(), i) == found.end()) {
                found.push_back(i);
                break;
            }
        }
    }
    s.session = std::move(found);
}

void LeaveTextMode(const EditSession& session)
{
    const std::uint8_t back = (session.PrevEditMode == emHeader || session.PrevEditMode == emFooter) ? session.PrevEditMode : std::uint8_t(emMusic);
    session.Window().SetMode(back);
}

const char* const LyricGuidance = "Lyrics: Space goes on to the next note, - ends a syllable, _ holds it over the notes "
                                  "after; Ctrl+Enter starts the next verse under the first note; Enter stores the lyrics "
                                  "and returns to music mode.";
const char* const ChordGuidance = "Chord names: Space goes on to the next note (the line from the stave shows which); "
                                  "Ctrl+Enter starts a new line of them; Enter stores them and returns to music mode.";

const char* const NothingToTakeBack = "Nothing typed to take back: Backspace removes letters not yet stored. To remove a "
                                     "stored word, press Enter, point at the word and press Delete.";

std::string NoNoteFollows(const TTextEntry& s)
{
    return std::string("No note follows on this stave in this system: a click ") + (s.chords ? "over" : "under")
           + " the stave in the next system (or Page Down to it) goes on there; Enter stores the "
           + (s.chords ? "chord names." : "lyrics.");
}

// The status line says how the words go on: after the stave's last note
// of the system, that a click takes them to the next system; once a note
// follows again, the sub-mode's keys as it said them first.
void TellWhereWordsGoOn(TEditState& edit, bool noteFollows)
{
    const TTextEntry& s = edit.text;
    if (!SubMode(s))
        return;
    if (!noteFollows)
        ShowGuidance(edit, NoNoteFollows(s));
    else if (edit.guidance == NoNoteFollows(s))
        ShowGuidance(edit, s.chords ? ChordGuidance : LyricGuidance);
}

// Ends the current word of a sub-mode: stored, and the caret on to the
// next note. The next note is the one after the note the word stands under
// (its attachment point), so a syllable wider than the gap between two notes
// overlaps its neighbour instead of pushing every later syllable a note
// further on; a word with an extender moves on from the extender's end,
// past the notes it holds over. False when the stave refused the word.
bool EndWord(Score& score, EditSession& session, TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    const bool extended = s.lyrics && !s.buffer.empty() && s.buffer.back() == '_';
    const int from = extended ? (s.heldTo != 0 ? s.heldTo : s.caret.x) : s.attach.x;
    if (!StoreTypedText(score, session, view, false))
        return false;
    s.caret.x = NextNoteX(score, session.CurStave, from, true);
    s.anchor.x = s.caret.x;
    s.buffer.clear();
    s.runWidth = 0;
    s.attach = s.caret;
    KeepCount(view.Edit());
    Follow(session, view);
    TellWhereWordsGoOn(view.Edit(), s.caret.x != from + 10);
    return true;
}

// "_" in lyrics: underscores up to the next note. Each "_" holds the line
// over one note more, counted from the syllable's own note rather than from
// where its letters end: where the notes stand closer than the syllable is
// wide, the letters already reach past the next note.
void ExtendLyricToNextNote(TEditState& edit, const Score& score, const EditSession& session)
{
    TTextEntry& s = edit.text;
    const int a = s.attach.x - ExtenderLead;
    const int from = s.heldTo != 0 ? s.heldTo : s.attach.x;
    const int c = NextNoteX(score, session.CurStave, from, true);
    TellWhereWordsGoOn(edit, c != from + 10);
    if (c == from + 10)
        return;
    s.heldTo = c;
    const int underscore = Width(s, "_");
    while (Width(s, s.buffer) <= c - a && int(s.buffer.size()) < TypedTextCapacity && underscore > 0) {
        s.buffer.push_back('_');
        s.caret.x += underscore;
    }
    s.runWidth = Width(s, s.buffer);
    s.caret.x = s.attach.x - ExtenderLead + s.runWidth;
}

// The lowest (or highest) y of the stave's sounding notes, starting from
// two gaps below (above) the centre line.
int NoteLimit(const Score& score, int stave, bool lowest)
{
    const TStave& st = score.Stave(stave);
    int limit = lowest ? st.sy + 2 * StaveGapTable[0] : st.sy - 2 * StaveGapTable[0];
    for (int i = 1; i <= st.nobj; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ != otNote || o.note.rest)
            continue;
        const int y = o.y;   // a copy: std::max takes references, the record is packed
        limit = lowest ? std::max(limit, y) : std::min(limit, y);
    }
    return limit;
}

void StartLine(const Score& score, EditSession& session, TextEntryView& view, int y)
{
    TTextEntry& s = view.Edit().text;
    const int x = NextNoteX(score, session.CurStave, 0, true);
    s.anchor = Point{x - Width(s, s.buffer) / 2, y};
    s.caret = s.anchor;
    s.attach = s.caret;
    KeepInArea(view);
    s.lineStartX = s.caret.x;
    view.TypedFontChanged();
    Follow(session, view);
    Frame().ShowModeText();
}

// A change of the font keeps the text's left edge: the caret moves by the
// change of width.
template <typename Change> void ChangeFont(EditSession& session, TextEntryView& view, Change change)
{
    TTextEntry& s = view.Edit().text;
    const int before = Width(s, s.buffer);
    change(s.font);
    const int dx = Width(s, s.buffer) - before;
    s.caret.x += dx;
    s.attach.x += dx;
    if (s.lyrics)
        s.lyricFont = s.font;
    else if (s.chords)
        s.chordFont = s.font;
    view.TypedFontChanged();
    Follow(session, view);
}

} // namespace


int TypedTextStave(const TEditState& edit, const EditSession& session) { return edit.text.place == TTextPlace::Stave ? int(session.CurStave) : 0; }

void BeginTextEntry(TEditState& edit, const Point& caret, TTextPlace place, const FrameSettings& settings)
{
    TTextEntry& s = edit.text;
    // The window's first text mode finds the two fonts among the favourite
    // fonts (one used for "lyric...", one for "chord..."); later ones keep
    // what the user made of them.
    const auto firstFont = [&settings](const TFont& kept, const char* word) {
        if (!kept.name.empty())
            return kept;
        TFont font = settings.DefaultTextFont;
        FindFavouriteFont(settings, word, font);
        return font;
    };
    const TFont lyricFont = firstFont(s.lyricFont, "lyric");
    const TFont chordFont = firstFont(s.chordFont, "chord");
    s = TTextEntry{};
    s.font = settings.DefaultTextFont;
    s.lyricFont = lyricFont;
    s.chordFont = chordFont;
    s.caret = caret;
    s.attach = caret;
    s.anchor = caret;
    s.place = place;
    edit.chordMode = false;
    KeepCount(edit);
    // The text begins at the caret on the stave's top line, wherever the
    // last click in music mode was: the status line says how to put it
    // elsewhere.
    if (place == TTextPlace::Stave)
        ShowGuidance(edit, "Text mode: the text starts at the caret, on the stave's top line. Click where it should "
                           "stand, then type it; Enter stores it, Esc abandons it.");
}

void EndTextEntry(TEditState& edit)
{
    TTextEntry& s = edit.text;
    s.buffer.clear();
    s.runWidth = 0;
    s.session.clear();
    s.lyrics = false;
    s.chords = false;
    edit.chordMode = false;
    KeepCount(edit);
}

// ---------------------------------------------------------------------------
// Typing

char SpaceCharacter(const TEditState& edit, bool ctrl, bool hardSpaceOn)
{
    const TTextEntry& s = edit.text;
    if (SubMode(s))
        return ctrl ? TextSpace : WordBreak;
    if (s.flags & (1u << tfBoxed))
        return TextSpace;
    return (ctrl != hardSpaceOn) ? TextSpace : WordBreak;
}

bool TypeTextCharacter(Score& score, EditSession& session, TextEntryView& view, unsigned char c)
{
    TTextEntry& s = view.Edit().text;
    const bool wordEnd = SubMode(s) && (c == WordBreak || (s.lyrics && c == '-'));
    if (c != WordBreak || !wordEnd) {
        if (int(s.buffer.size()) >= TypedTextCapacity)
            return false;
    }
    if (s.buffer.empty()) {
        s.attach = s.caret;
        s.heldTo = 0;
    }
    // A word the stave refuses stays typed as it was.
    const Point caretBefore = s.caret;
    const int runBefore = s.runWidth;
    const std::string one(1, char(c));
    const int w = Width(s, one);
    if (c != WordBreak || !wordEnd)
        s.buffer.push_back(char(c));
    s.runWidth += w;
    if (!SubMode(s)) {
        s.caret.x += w;
    } else if (s.lyrics && c == '-') {
        s.caret.x += w;
    } else if (s.lyrics && c == '_') {
        ExtendLyricToNextNote(view.Edit(), score, session);
    } else if (s.lyrics && wordEnd && !s.buffer.empty() && s.buffer.back() == '_') {
        // A syllable with an extender starts at its note and the caret
        // stands at the extender's end: the Space that ends it moves
        // neither.
    } else {
        s.caret.x = s.attach.x + s.runWidth / 2;
    }
    KeepCount(view.Edit());
    Follow(session, view);
    if (wordEnd && !EndWord(score, session, view) && c == WordBreak) {
        s.caret = caretBefore;
        s.runWidth = runBefore;
        Follow(session, view);
    }
    return true;
}

std::string UnmappableCharacterMessage(char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    return std::string("The character ") + code
           + " cannot be typed into a score: score texts hold only the characters of the Windows-1252 "
             "character set (the Western European letters and signs).\n\nThe character was not added.";
}

bool TypeUnicodeCharacter(Score& score, EditSession& session, TextEntryView& view, char32_t c)
{
    const int byte = UnicodeToCp1252(c);
    if (byte < 0) {
        ErrorBox(UnmappableCharacterMessage(c));
        return false;
    }
    // Control characters (and the code page's five unused bytes, which
    // stand for them) are no text.
    if (byte < 32 || (byte >= 0x7F && byte <= 0x9F && Cp1252ToUnicode(std::uint8_t(byte)) == char32_t(byte)))
        return false;
    return TypeTextCharacter(score, session, view, std::uint8_t(byte));
}

void TypedBackspace(EditSession& session, TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    if (s.buffer.empty()) {
        // The words already stored are objects of the stave now; say so
        // rather than let the key go without a word.
        ShowGuidance(view.Edit(), NothingToTakeBack);
        return;
    }
    const int w = Width(s, s.buffer.substr(s.buffer.size() - 1));
    s.runWidth -= w;
    s.buffer.pop_back();
    if (!SubMode(s))
        s.caret.x -= w;
    else if (!s.buffer.empty() && s.buffer.back() == '_')
        s.caret.x = s.attach.x + s.runWidth - ExtenderLead;
    else
        s.caret.x = s.attach.x + s.runWidth / 2;
    // A line taken back short of the note it held holds none counted: the
    // Space after it moves on from where the line ends.
    if (s.buffer.empty() || s.buffer.back() != '_' || s.caret.x < s.heldTo)
        s.heldTo = 0;
    KeepCount(view.Edit());
    Follow(session, view);
}

bool StoreTypedText(Score& score, EditSession& session, TextEntryView& view, bool complete)
{
    TTextEntry& s = view.Edit().text;
    const int stave = TypedTextStave(view.Edit(), session);
    if (!s.buffer.empty() && TakesText(score, stave)) {
        // Packing drops what lies far left of the page: a line moved off
        // the page's left edge is stored from the edge, and one that ran
        // past the right edge ends there.
        const int x0 = StoredLineStart(view, s.caret.x, Width(s, s.buffer));
        const std::vector<TypedWord> words = SplitWords(s, s.buffer, x0);
        int pieces = 0;
        for (const TypedWord& w : words)
            pieces += PiecesOf(w.text, PieceLength(stave));
        if (score.Stave(stave).nobj + pieces > AddLimit) {
            // Never a part of the text: the stave keeps what it had and the
            // text stays typed, for the user to shorten or abandon.
            if (MessageBoxes* boxes = GetMessageBoxes())
                boxes->Show(MessageKind::Warning, "Warning",
                            LoadStr(kMsgStaveTooFullForText) + "\n\nNothing was stored: the text is still being typed.");
            return false;
        }
        std::vector<HeadKey> keys;
        try {
            EditTransaction edit(score, session, UndoScope::Stave(stave));
            const std::uint8_t font = std::uint8_t(AddFont(score, s.font));
            for (const TypedWord& w : words) {
                const int head = StoreWord(s, score, stave, w, font);
                if (SubMode(s))
                    s.session.push_back(head);
            }
            if (s.lyrics)
                SplitHyphens(s, score, stave);
            if (s.lyrics && stave != 0)
                ConvertTextUnderscores(score, stave, AllTextRoles);
            for (int i : s.session)
                keys.push_back(KeyOf(score.Stave(stave).objects[i]));
            edit.Changed(stave);
            edit.Commit();
        } catch (const std::system_error& error) {
            ErrorBox(error.what());
            return false;
        }
        FindSessionAgain(s, score, stave, keys);
    } else {
        // Storing nothing still counts as an edit of the score: an edit
        // that saves and repaints nothing, only marks it modified.
        EditTransaction(score, session, UndoScope::None()).Commit();
    }
    if (complete) {
        const char* words = s.lyrics ? "lyrics" : s.chords ? "chord names" : nullptr;
        LeaveTextMode(session);
        // Letters are notes again: said where the user looks while typing
        // on, so that a verse typed after Enter does not become music unseen.
        if (words)
            ShowGuidance(view.Edit(), std::string("The ") + words
                         + " are stored: back in music mode, where letters type notes. Ctrl+Enter, not Enter, starts "
                           "a new line of them.");
    }
    view.TypedTextChanged();
    return true;
}

void NewTypedLine(Score& score, EditSession& session, TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    if (!StoreTypedText(score, session, view, false))
        return;
    const int h = LineHeight(s);
    s.anchor.y += h;
    s.caret.y += h;
    if (SubMode(s)) {
        s.anchor.x = s.lineStartX;
        s.caret.x = s.lineStartX;
    } else {
        const int w = Width(s, s.buffer);
        s.anchor.x -= w;
        s.caret.x -= w;
    }
    s.attach = s.caret;
    s.buffer.clear();
    s.runWidth = 0;
    s.session.clear();
    KeepCount(view.Edit());
    Follow(session, view);
}

void CentreTypedText(EditSession& session, TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    const int w = Width(s, s.buffer);
    const int x = w + (session.Window().PageImageWidth() - w) / 2;
    s.attach.x += x - s.caret.x;
    s.caret.x = x;
    Follow(session, view);
}

void StartLyrics(const Score& score, EditSession& session, TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    if (!StaveExists(score, session.CurStave) || TypedTextStave(view.Edit(), session) == 0)
        return;
    s.lyrics = true;
    s.chords = false;
    view.Edit().chordMode = false;
    s.role = trLyrics;
    s.font = s.lyricFont;
    const int lowest = NoteLimit(score, session.CurStave, true);
    StartLine(score, session, view, lowest + 20 + LineHeight(s) + Height(s, s.buffer));
    ShowGuidance(view.Edit(), LyricGuidance);
}

void StartChordNames(const Score& score, EditSession& session, TextEntryView& view)
{
    TTextEntry& s = view.Edit().text;
    if (!StaveExists(score, session.CurStave) || TypedTextStave(view.Edit(), session) == 0)
        return;
    s.chords = true;
    s.lyrics = false;
    view.Edit().chordMode = true;
    s.role = trChordName;
    s.font = s.chordFont;
    s.flags |= std::uint8_t(1u << tfTransposable);
    // The caret is the foot of the line: the names stand on it, 20 pixels
    // over the highest note, so that on a lower stave of a system they keep
    // to their own stave and clear of the one above.
    const int highest = NoteLimit(score, session.CurStave, false);
    StartLine(score, session, view, highest - 20);
    ShowGuidance(view.Edit(), ChordGuidance);
}

void MoveTypedTextTo(EditSession& session, TextEntryView& view, const Point& point)
{
    TTextEntry& s = view.Edit().text;
    s.attach.x += point.x - s.caret.x;
    s.attach.y += point.y - s.caret.y;
    s.caret = point;
    s.anchor = Point{point.x - s.runWidth, point.y};
    KeepInArea(view);
    KeepCount(view.Edit());
    session.InsertX = s.caret.x;
    view.TypedTextChanged();
    // The words go on where the click took them.
    TellWhereWordsGoOn(view.Edit(), true);
}

void BeginTypedRunHere(TEditState& edit)
{
    TTextEntry& s = edit.text;
    s.session.clear();
    s.lineStartX = s.caret.x;
}

void CarryTypedTextToStave(const Score& score, EditSession& session, TextEntryView& view, int from, int to)
{
    TTextEntry& s = view.Edit().text;
    if (s.place != TTextPlace::Stave || from == to || !StaveExists(score, from) || !StaveExists(score, to))
        return;
    Point point = s.caret;
    point.y += score.Stave(to).sy - score.Stave(from).sy;
    if (SubMode(s)) {
        const int first = NextNoteX(score, to, 0, true);
        if (first != 10) {
            point.x += first - s.attach.x;
            s.heldTo = 0;
        }
    }
    MoveTypedTextTo(session, view, point);
    BeginTypedRunHere(view.Edit());
    Follow(session, view);
}

void MoveTypedTextBy(Score& score, EditSession& session, TextEntryView& view, int dy)
{
    TTextEntry& s = view.Edit().text;
    const int stave = TypedTextStave(view.Edit(), session);
    // Never off the top or the foot of the area.
    const Rect area = view.TextArea();
    const int h = LineHeight(s);
    if (h <= area.bottom - area.top)
        dy = std::clamp(dy, std::min(0, area.top + h - s.caret.y), std::max(0, area.bottom - s.caret.y));
    if (dy == 0)
        return;
    if (!s.session.empty() && TakesText(score, stave)) {
        std::vector<HeadKey> keys;
        try {
            EditTransaction edit(score, session, UndoScope::Stave(stave));
            TStave& st = score.Stave(stave);
            for (int i : s.session) {
                if (i >= 1 && i <= st.nobj)
                    st.objects[i].y += dy;
                keys.push_back(KeyOf(st.objects[i]));
            }
            edit.Changed(stave);
            edit.Commit();
        } catch (const std::system_error& error) {
            ErrorBox(error.what());
            return;
        }
        FindSessionAgain(s, score, stave, keys);
    }
    s.caret.y += dy;
    s.attach.y += dy;
    s.anchor.y += dy;
    Follow(session, view);
}

int NextNoteX(const Score& score, int stave, int x, bool skipRests)
{
    if (!StaveExists(score, stave))
        return x + 10;
    const TStave& st = score.Stave(stave);
    for (int i = 1; i <= st.nobj; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otNote && (!skipRests || !o.note.rest) && o.x > x + 10)
            return o.x;
    }
    return x + 10;
}

// ---------------------------------------------------------------------------
// The text being typed

const TFont& TypedTextFont(const TEditState& edit) { return edit.text.font; }

void SetTypedTextFont(EditSession& session, TextEntryView& view, const TFont& font)
{
    ChangeFont(session, view, [&](TFont& f) { f = font; });
}

void SetTypedTextSize(EditSession& session, TextEntryView& view, int size)
{
    ChangeFont(session, view, [&](TFont& f) { f.size = size; });
}

void StepTypedTextSize(EditSession& session, TextEntryView& view, int step)
{
    if (view.Edit().text.font.size + step < LeastTypedTextSize)
        return;
    SetTypedTextSize(session, view, view.Edit().text.font.size + step);
}

void SetTypedTextStyle(EditSession& session, TextEntryView& view, std::uint8_t style)
{
    ChangeFont(session, view, [&](TFont& f) { f.style = style; });
}

void ToggleTypedTextStyle(EditSession& session, TextEntryView& view, std::uint8_t styleBit)
{
    SetTypedTextStyle(session, view, std::uint8_t(view.Edit().text.font.style ^ styleBit));
}

std::uint8_t TypedTextFlags(const TEditState& edit) { return edit.text.flags; }

void SetTypedTextFlags(TextEntryView& view, std::uint8_t flags)
{
    view.Edit().text.flags = std::uint8_t(flags & ~ContinuationFlag);
    view.TypedTextChanged();
}

void ToggleTypedTextFlag(TextEntryView& view, std::uint8_t flagBit)
{
    SetTypedTextFlags(view, std::uint8_t(view.Edit().text.flags ^ flagBit));
}

std::uint8_t TypedTextRole(const TEditState& edit) { return edit.text.role; }
void SetTypedTextRole(TEditState& edit, std::uint8_t role) { edit.text.role = role; }
std::uint8_t TypedTextAlignment(const TEditState& edit) { return edit.text.align; }
void SetTypedTextAlignment(TEditState& edit, std::uint8_t align) { edit.text.align = align; }
