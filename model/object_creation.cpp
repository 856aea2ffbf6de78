/*
 * Makes the objects that accompany notes and texts, and links existing ones by writing record
 * indexes into them. Tuplet marks start from a set of notes or from the b_rt links that
 * BeamTwoNotes writes, and AddTupletMark appends the number and, where needed, a bracket.
 * AttachChordSymbols threads chord symbols through the spare bytes; NoteChordSymbols and
 * NoteChordSymbolText read that list, so it must be built before they are called. Functions that
 * append while scanning take the object count first, so their loops do not visit their own
 * additions.
 */
#include "model/object_creation.h"
#include "platform/ascii.h"

#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/ratio.h"
#include "model/selection.h"
#include "model/services.h"
#include "model/frame.h"
#include "model/symbols.h"
#include "model/text_objects.h"
#include "model/tuplet_marks.h"
#include "model/utilities.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// The in-text accidentals of the music font.
constexpr char FlatChar = 29;
constexpr char SharpChar = 27;
constexpr int MaxInt = std::numeric_limits<int>::max();

bool IsPlainNote(const TScoreObject& o) { return o.typ == otNote && !o.note.rest; }

struct MarkPoint {
    std::int32_t x;
    std::int32_t y;
};

// Where a tuplet mark would sit over the note's stem end (or above a rest)
// when no stem has been drawn yet.
MarkPoint NoteMarkPoint(const TStave& stave, const TScoreObject& o)
{
    if (o.note.rest)
        return {o.x, o.y - 20};
    const std::int32_t sy = stave.sy;   // a copy: std::max takes references
    // y grows downwards, so a stem going down ends at the larger y. The stave's sy is the other
    // bound: with sy 100, a stem-up note at y 90 and linc 0 gives min(100, 62) = 62, while one at
    // y 150 gives min(100, 122) = 100.
    if (o.note.s != stemUp)
        return {o.x - 5, std::max(sy, o.y + o.note.linc + 28)};
    return {o.x + 5, std::min(sy, o.y - o.note.linc - 28)};
}

bool HasDrawnStem(const TScoreObject& o) { return !o.note.rest && o.note.validated; }

MarkPoint StemEndPoint(const TStave& stave, const TScoreObject& o)
{
    // stemEnd is read only once validated is set; until then, and for rests, the point is
    // estimated from the note's position.
    if (HasDrawnStem(o))
        return {o.note.stemEnd.x, o.note.stemEnd.y};
    return NoteMarkPoint(stave, o);
}

std::int32_t NoteStemEndY(const TStave& stave, const TScoreObject& o) { return StemEndPoint(stave, o).y; }

// The font of a Text piece or a Fulltext.
int OwnFont(const TScoreObject& o) { return *TextFontSlot(o); }

bool IsLyricCandidate(const TScoreObject& o)
{
    return ObjectKind(o.typ).staveText && !IsContinuationPiece(o);
}

} // namespace

bool HasTuplet(std::uint16_t dm)
{
    return !SameFraction(dm, MakeRatio(0, 0)) && !SameFraction(dm, MakeRatio(1, 1));
}

// ---------------------------------------------------------------------------
// Tuplet marks

void AddTupletMark(TStave& stave, const ByteSet& set, int n, int legLength)
{
    const int count = ObjectCount(stave);
    std::vector<int> members;
    for (int i = 1; i <= count; ++i)
        if (set.test(std::size_t(i)) && stave.objects[i].typ == otNote)
            members.push_back(i);
    if (members.empty())
        return;
    // Members were collected in record order, so these are the lowest and highest indexes,
    // whatever their x.
    const int s = members.front();
    const int e = members.back();
    const TScoreObject& first = stave.objects[s];
    const TScoreObject& last = stave.objects[e];

    // The beam chain from the first note; a beam that goes on to another
    // stave gets no mark here.
    ByteSet chain;
    // Each note is marked before its b_rt is followed, so links that form a ring, leave the record
    // or reach something other than a note end the walk. The boup and bodn test comes before the
    // link is read and so also stops at a note with no right-hand link.
    for (int cur = s;;) {
        const TScoreObject& o = stave.objects[cur];
        chain.set(std::size_t(cur));
        if (o.note.boup || o.note.bodn)
            return;
        int next = o.note.b_rt;
        if (next == 0 || next > count || chain.test(std::size_t(next)) || stave.objects[next].typ != otNote)
            break;
        cur = next;
    }
    // The chain may hold notes outside the set, but a single member that is not on it calls for a
    // bracket.
    const bool beamed = std::all_of(members.begin(), members.end(),
                                    [&](int i) { return chain.test(std::size_t(i)); });

    std::int32_t cx = 0;
    std::int32_t cy = 0;
    if (beamed) {
        if (stave.nobj >= AddLimit)
            return;
        MarkPoint a = StemEndPoint(stave, first);
        MarkPoint b = StemEndPoint(stave, last);
        cx = (a.x + b.x) / 2;
        cy = (a.y + b.y) / 2 + (first.note.s == stemUp ? -20 : 15);
    } else {
        // The bracket and its number need two free places. Asking for both now avoids leaving a
        // bracket without its number.
        if (stave.nobj + 2 > AddLimit)
            return;
        // The bracket goes below only when no member has its stem up; a mixed group gets it above.
        // Rests do not count against below, so a group of rests alone is also marked below.
        const bool below = std::all_of(members.begin(), members.end(), [&](int i) {
            const TScoreObject& o = stave.objects[i];
            return o.note.rest || o.note.s == stemDown;
        });
        const std::int32_t xa = first.x - (below ? 12 : 4);
        const std::int32_t xb = last.x + (below ? 4 : 12);
        // A last member standing 16 to the left of the first gives a span of zero, by which the
        // slope would be divided.
        if (xa == xb)
            return;
        auto outer = [&](const TScoreObject& o) {
            const std::int32_t h = NoteStemEndY(stave, o);
            const std::int32_t y = o.y;
            return below ? std::max(y, h) : std::min(y, h);
        };
        const std::int32_t ya = outer(first);
        const std::int32_t yb = outer(last);
        // The bracket takes four fifths of the slant between the outer points. With stems up, x
        // 100 and 200 and outer heights 60 and 40, xa is 96, xb is 212 and the slope is 20 / -116
        // * 0.8, about -0.138. The line then starts at 40, which is 20 above the first point, and
        // rises 16 to end at 24.
        const double slope = double(ya - yb) / double(xa - xb) * 0.8;
        double c = ya - xa * slope + (below ? 20 : -20);
        auto line = [&](std::int32_t x) { return std::int32_t(RoundHalfEven(x * slope + c)); };

        // Lift (or lower) the bracket so that it clears every stem end by 5.
        std::int32_t v = 0;
        for (int i : members) {
            const TScoreObject& o = stave.objects[i];
            std::int32_t h = NoteStemEndY(stave, o);
            std::int32_t l = line(o.x);
            // v keeps the largest shift that a member asks for. Above the notes, a stem end at 30
            // under a line at 33 gives 33 - 30 + 5 = 8, which moves the line to 25, exactly 5
            // clear. Shifting the whole line keeps its slope.
            if (below && l < h + 5)
                v = std::max(v, h + 5 - l);
            else if (!below && h - 5 < l)
                v = std::max(v, l - h + 5);
        }
        // line captured c by reference, so the calls below already use the shifted height.
        c += below ? v : -v;

        TScoreObject* made = AppendObject(stave, AddLimit);
        if (!made)
            return;
        TScoreObject& bracket = *made;
        bracket.typ = otLine;
        bracket.x = std::int16_t(xa);
        bracket.y = line(xa);
        bracket.line.relx = std::int16_t(xb - xa);
        // Taken from two rounded heights, so that y + rely falls exactly on the rounded far end.
        bracket.line.rely = std::int16_t(line(xb) - bracket.y);
        bracket.line.ldep = 1;
        bracket.line.ltyp = 3;
        bracket.line.seg = 0;
        bracket.line.gap = 20;
        bracket.line.leg = std::uint8_t(legLength);
        bracket.line.legdir = below ? 2 : 1;
        bracket.line.wend = 6;
        cx = (xa + xb) / 2;
        cy = bracket.y + bracket.line.rely / 2;
    }

    // The number, its inked box centred on the mark's centre.
    const std::uint8_t code = TupletDigitCode(n);
    const SymbolBox& box = SymbolMetrics(code);
    TScoreObject* number = AppendObject(stave, AddLimit);
    if (!number)
        return;
    number->typ = otSymbolRow;
    number->sy = code;
    // The added 20 and 32 make up for the glyph origin, which lies left of and above the object's
    // position (GlyphHitRects and WidenByGlyph subtract them again). With cx 150 and a box from 2
    // to 10, x is 150 - 6 + 20 = 164.
    number->x = std::int16_t(cx - (box.left + box.right) / 2 + 20);
    number->y = cy - (box.top + box.bottom) / 2 + 32;
}

void AddTupletMarksOnStave(const Score& /*score*/, TStave& stave, int legLength)
{
    const int count = ObjectCount(stave);
    ByteSet done;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        // The scan enters a beam at a plain note that has a right-hand link and a tuplet ratio.
        // Notes already covered by an earlier run are in done, so one beam does not get a mark for
        // each of its notes.
        if (!IsPlainNote(o) || done.test(std::size_t(i)) || o.note.b_rt == 0 || !HasTuplet(o.note.dm))
            continue;
        ByteSet run;
        for (int cur = i; cur != 0 && cur <= count && !run.test(std::size_t(cur))
                          && stave.objects[cur].typ == otNote;
             cur = stave.objects[cur].note.b_rt)
            run.set(std::size_t(cur));
        done |= run;
        // The number shown is the low byte of the ratio of the note where the run was entered; the
        // ratios of the later notes are not compared with it.
        AddTupletMark(stave, run, o.note.dm & 0xFF, legLength);
    }
}

void TupletFromSelection(Score& score, const EditSession& session, int n, int legLength)
{
    if (session.SelectionCount < 1 || session.Selection.size() < 2)
        return;
    // Selection entries count from 1, which is why a size below 2 means that there is none to
    // read.
    const int staveNo = session.Selection[1].stave;
    TStave* stave = StaveAt(score, staveNo);
    if (!stave)
        return;
    ByteSet set;
    // Entries on other staves and entries whose object no longer exists are dropped. The loop is
    // bounded by both the count and the container's size, and the set absorbs duplicates.
    for (int k = 1; k <= session.SelectionCount && std::size_t(k) < session.Selection.size(); ++k)
        if (session.Selection[k].stave == staveNo && ObjectAt(score, staveNo, session.Selection[k].object))
            set.set(session.Selection[k].object);
    MarkTupletGroups(*stave, set, n, legLength);
}

// ---------------------------------------------------------------------------
// Ties and beams

void TieNotesInRecord(TStave& stave, int a, int b)
{
    const int count = ObjectCount(stave);
    if (a < 1 || b < 1 || a > count || b > count)
        return;
    TScoreObject& na = stave.objects[a];
    TScoreObject& nb = stave.objects[b];
    if (!IsPlainNote(na) || !IsPlainNote(nb))
        return;
    // Both ends of the tie are written together, since a reader may come from either side. The
    // indexes fit a byte because both were checked against the object count.
    na.note.t_rt = std::uint8_t(b);
    nb.note.t_lf = std::uint8_t(a);
    // The side of the curve is kept on the right-hand note: p values 1 and 3 give 0, while 0 and 3
    // give 1.
    nb.note.t_ov = (na.note.p >= 1 && nb.note.p >= 1) ? 0 : 1;
}

bool BeamTwoNotes(const Score& /*score*/, TStave& stave, int a, int b)
{
    const int count = ObjectCount(stave);
    if (a < 1 || b < 1 || a > count || b > count)
        return false;
    TScoreObject& na = stave.objects[a];
    TScoreObject& nb = stave.objects[b];
    if (!IsPlainNote(na) || !IsPlainNote(nb))
        return false;
    // One call links one pair, so a beam over three notes takes two calls, (a, b) and then (b, c).
    // Walks along the beam follow b_rt.
    na.note.b_rt = std::uint8_t(b);
    nb.note.b_lf = std::uint8_t(a);
    return true;
}

// ---------------------------------------------------------------------------
// Chord symbols

bool IsChordSymbol(const TScoreObject& object)
{
    if ((object.typ != otPageText && object.typ != otFulltext) || IsContinuationPiece(object))
        return false;
    return ((TextFlagsOf(object) >> tfTransposable) & 1) || (object.typ == otFulltext && object.role == trChordName);
}

void AttachChordSymbols(TStave& stave, const std::array<TFont, FontTableSize>& fonts, const TextMetrics* metrics)
{
    const int count = ObjectCount(stave);
    // Old links must go first: the list below is built by pushing in front of whatever spare
    // holds, and a leftover value would become its tail.
    for (int i = 1; i <= count; ++i)
        stave.objects[i].spare = 0;
    // Each note's symbols, by the height they stand at.
    std::vector<std::pair<int, std::pair<std::int32_t, int>>> attached;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& symbol = stave.objects[i];
        if (!IsChordSymbol(symbol))
            continue;
        // A chord symbol stands centred over its note, as chord names are
        // typed and as the ABC import places them.
        const std::uint8_t* font = TextFontSlot(symbol);
        const int centre =
            symbol.x + (font ? ScoreTextWidth(metrics, fonts[*font], JoinedObjectTextOf(stave, i)) / 2 : 0);
        int best = 0;
        int bestDistance = MaxInt;
        for (int j = 1; j <= count; ++j) {
            const TScoreObject& o = stave.objects[j];
            if (o.typ != otNote)
                continue;
            // The strict comparison leaves a tie with the note that comes first in the record.
            // Without any note best stays 0 and the symbol is not attached.
            int d = std::abs(o.x - centre);
            if (d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        // The height is copied out of the packed record first: the pair's
        // constructor takes a reference, which would stand unaligned.
        const std::int32_t height = symbol.y;
        if (best != 0)
            attached.push_back({best, {height, i}});
    }
    // The note names its highest symbol, each symbol the next one down.
    std::sort(attached.begin(), attached.end());
    // Pairs sort by note, then by y, then by index, and the walk runs backwards, so the smallest y
    // is pushed last and ends at the front. For note 2 with symbol 7 at y 10 and symbol 9 at y 30,
    // 9 is pushed first, then 7, giving 2 -> 7 -> 9 -> 0.
    for (std::size_t k = attached.size(); k-- > 0;) {
        const auto& [note, at] = attached[k];
        // spare is a signed byte that holds an unsigned index: 200 is stored as -56 and comes back
        // as 200 through the uint8_t cast. Reading it without the cast would break links above
        // 127.
        stave.objects[at.second].spare = std::int8_t(std::uint8_t(stave.objects[note].spare));
        stave.objects[note].spare = std::int8_t(std::uint8_t(at.second));
    }
}

// Needs a valid note index and a record on which AttachChordSymbols has run. A link that is 0,
// beyond the count or already seen ends the list, so a ring cannot hang the loop.
std::vector<int> NoteChordSymbols(const TStave& stave, int note)
{
    std::vector<int> symbols;
    const int count = ObjectCount(stave);
    ByteSet seen;
    for (int i = std::uint8_t(stave.objects[note].spare); i >= 1 && i <= count && !seen.test(std::size_t(i));
         i = std::uint8_t(stave.objects[i].spare)) {
        seen.set(std::size_t(i));
        symbols.push_back(i);
    }
    return symbols;
}

std::string NoteChordSymbolText(const TStave& stave, int x)
{
    const int count = ObjectCount(stave);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        // The notes stand in x order; texts anywhere (a title typed before
        // the music comes first).
        if (o.typ == otNote && o.x > x)
            break;
        // A note at x without symbols is passed over rather than ending the search, because
        // another note of the same chord may carry them.
        if (o.typ == otNote && o.x == x && o.spare != 0) {
            std::string text;
            for (int symbol : NoteChordSymbols(stave, i))
                text += "\"" + JoinedObjectTextOf(stave, symbol) + "\"";
            return text;
        }
    }
    return {};
}

namespace {

bool IsNoteLetter(char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); }

// The chord name with its flats and sharps as the music font's signs: "#"
// everywhere; "b" straight after the letter of the root or of the bass note
// (the name's first letter, or one after "/"), or before the figure of an
// altered step ("m7b5", "7(b9)"). Any other "b" is a letter: the bass note
// of "G/b". before is the character the text follows (a chain's piece goes
// on from the one before it), 0 at the name's start.
std::string WithChordNameSigns(std::string text, char before)
{
    bool afterNote = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        const char previous = k > 0 ? text[k - 1] : before;
        // Only the first letter of the name or the one after a slash counts as a note. In "bb7"
        // the first b is therefore kept as the root and the second, straight after it, becomes the
        // flat sign.
        const bool noteLetter = IsNoteLetter(c) && (previous == 0 || previous == '/');
        const bool nextDigit = k + 1 < text.size() && text[k + 1] >= '0' && text[k + 1] <= '9';
        if (c == '#')
            text[k] = SharpChar;
        else if (c == 'b' && !noteLetter && (afterNote || nextDigit))
            text[k] = FlatChar;
        afterNote = noteLetter;
    }
    return text;
}

} // namespace

void ChordSymbolAccidentals(const Score& /*score*/, TStave& stave)
{
    const int count = ObjectCount(stave);
    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = stave.objects[i];
        // Only PageText chains with the Transposable flag are converted; a Fulltext keeps its
        // characters. Continuation pieces are skipped here because the walk from their head
        // reaches them.
        if (o.typ != otPageText || !((o.piece.tatt >> tfTransposable) & 1) || IsContinuationPiece(o))
            continue;
        // The pieces of a chain in order, each going on from the last
        // character of the one before.
        char before = 0;
        ByteSet seen;
        for (int piece = i; piece >= 1 && piece <= count && !seen.test(std::size_t(piece))
                            && stave.objects[piece].typ == otPageText;
             piece = TextLinkOf(stave.objects[piece])) {
            seen.set(std::size_t(piece));
            TScoreObject& p = stave.objects[piece];
            // A copy taken before the signs go in, so that before passes on the character as
            // typed.
            const std::string text = p.piece.text.str();
            p.piece.text = WithChordNameSigns(text, before);
            // An empty piece leaves before alone; if nothing came earlier, the next piece still
            // counts as the start of the name.
            if (!text.empty())
                before = text.back();
        }
    }
}

// ---------------------------------------------------------------------------
// Lyric hyphens

void SeparateLyricHyphens(const Score& score, TStave& stave)
{
    const int count = ObjectCount(stave);
    for (int i = 1; i <= count; ++i) {
        // A text of several pieces is no syllable: its first piece ends
        // where ten letters end, wherever that falls in the words.
        if (!IsLyricCandidate(stave.objects[i]) || TextLinkOf(stave.objects[i]) != 0)
            continue;
        std::string text(TextOf(stave.objects[i]));
        // A lone "-" is already a separate hyphen and stays as it is.
        if (text == "-" || text.empty() || text.back() != '-')
            continue;
        const int font = OwnFont(stave.objects[i]);

        int next = 0;
        for (int j = i + 1; j <= count && next == 0; ++j) {
            const TScoreObject& o = stave.objects[j];
            // The candidate test must come before OwnFont, which dereferences the font slot
            // without checking it. The first match in record order is taken as the next syllable,
            // with up to 3 units of difference in y still counting as the same line.
            if (IsLyricCandidate(o) && OwnFont(o) == font && std::abs(o.y - stave.objects[i].y) <= 3)
                next = j;
        }
        // Tested before the text is changed, so that on a full stave the syllable keeps its own
        // hyphen instead of losing it without a replacement.
        if (stave.nobj >= AddLimit)
            continue;

        text.pop_back();
        SetTextOf(stave.objects[i], text);
        const TScoreObject& syllable = stave.objects[i];
        const TFont& face = score.FontTable[std::size_t(font)];
        const int end = syllable.x + ScoreTextWidth(face, text);
        // The hyphen is centred in the gap: a syllable at 100 with width 30 ends at 130, and with
        // the next one at 170 and a "-" of width 6, x is 150 - 3 = 147. With no next syllable it
        // stands 10 after the end, at 140.
        int x = next != 0 ? (end + stave.objects[next].x) / 2 - ScoreTextWidth(face, "-") / 2 : end + 10;

        const std::int32_t y = syllable.y;
        TScoreObject* hyphen = AppendObject(stave, AddLimit);
        if (!hyphen)
            continue;
        hyphen->typ = otFulltext;
        hyphen->x = std::int16_t(x);
        hyphen->y = y;
        hyphen->fulltext.ffnt = std::uint8_t(font);
        hyphen->fulltext.fstr = "-";
    }
}

// ---------------------------------------------------------------------------
// Score settings and small helpers

void ResetScoreSettings(TScoreSettings& settings)
{
    settings.description.clear();
    settings.title.clear();
    settings.maker.clear();
    settings.textFormat = false;
    settings.savedText = false;
    settings.barnumtype = 0;
    settings.boxedbarnums = false;
    settings.barnumfreq = 5;
    settings.tempo = 120;
    settings.startpage = 1;
    settings.pnpos = 4;
    settings.pnpg1 = true;
    settings.proximity = 0;
    settings.playgracenotes = false;
    settings.playwhat = 0;
    settings.bagpipe = false;
    for (std::string& line : settings.textLines)
        line.clear();
    settings.spin = 0;
}

void SetScoreWindowSettings(TScoreSettings& settings)
{
    settings.neaten1 = 1;
    settings.quartertones = false;
    // The same values that ResetScoreSettings gives these two fields, so the order of the two
    // calls makes no difference to them.
    settings.pnpos = 4;
    settings.startpage = 1;
}

int FindNameTableIndex(const std::string& name, std::span<const std::string> usedFor)
{
    auto lower = [](std::string text) {
        for (char& c : text)
            c = AsciiLower(c);
        return text;
    };
    const std::string wanted = lower(name);
    // At most 16 entries are compared, even if the span is longer. An empty name matches the first
    // entry whose text is empty, and of equal entries the lowest wins.
    for (std::size_t k = 0; k < usedFor.size() && k < 16; ++k)
        if (lower(usedFor[k]) == wanted)
            return int(k) + 1;
    return 0;
}

void ClampPointToRect(const Rect& rect, std::int32_t& x, std::int32_t& y)
{
    // The right and bottom limits are applied last, so in a rectangle whose left exceeds its
    // right, x becomes right.
    x = std::max(x, rect.left);
    x = std::min(x, rect.right);
    y = std::max(y, rect.top);
    y = std::min(y, rect.bottom);
}
