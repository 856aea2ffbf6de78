#include "layout/system_tidy.h"

#include "layout/bar_numbers.h"
#include "layout/neaten.h"
#include "layout/stave_starts.h"
#include "model/block_state.h"
#include "model/blocks.h"
#include "model/fonts.h"
#include "model/object_kinds.h"
#include "model/groups.h"
#include "model/systems.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stave_scans.h"
#include "model/symbols.h"
#include "model/text_objects.h"
#include "model/tidy.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

int CountOf(const TStave& st)
{
    return std::min<int>(st.nobj, MaxObjects);
}

std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

std::vector<int> BarlineXs(const Score& score, int stave)
{
    std::vector<int> xs;
    const TStave& st = score.Stave(stave);
    for (int i = 1; i <= CountOf(st); ++i)
        if (st.objects[i].typ == otBarline)
            xs.push_back(st.objects[i].x);
    return xs;
}

// A text that stands over or under the first music of a system and
// reaches back left of it: a lyric or chord name, or a word such as "rit."
// typed over the first note. Headings stay where they are: an immobile
// text, a title, composer or copyright line, and a text reaching on over
// the first bar line, as a title centred over the system does.
bool StandsOverFirstMusic(const Score& score, int s, int i, long long music, int firstBar)
{
    const TScoreObject& o = score.Stave(s).objects[i];
    if (o.x >= music || !ObjectKind(o.typ).staveText)
        return false;
    const int right = o.x + TextObjectWidth(score, s, i);
    if (right < music)
        return false;
    if (IsSpacedText(score, s, i))
        return true;
    const std::uint8_t flags = TextFlagsOf(o);
    if (flags & ((1u << tfImmobile) | (1u << tfContinuation)))
        return false;
    if (o.role == trTitle || o.role == trAuthor || o.role == trCopyright)
        return false;
    return right < firstBar;
}

int RemoveRestsInRange(Score& score, int stave, int x1, int x2)
{
    int removed = 0;
    TStave& st = score.Stave(stave);
    for (int i = 1; i <= CountOf(st); ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otNote && o.note.rest && o.x >= x1 && o.x <= x2) {
            DeleteObject(score, stave, i);
            ++removed;
        }
    }
    return removed;
}

// A key signature before the stave's first note or accidental: its index,
// else 0.
int LeadingKeysig(const Score& score, int stave)
{
    const TStave& st = score.Stave(stave);
    for (int i = 1; i <= CountOf(st); ++i) {
        const int t = st.objects[i].typ;
        if (t == otNote || t == otAccidental)
            return 0;
        if (t == otKeysig)
            return i;
    }
    return 0;
}

// The x of the first note or accidental of the system's staves; INT_MAX
// when they have none.
int FirstNoteOrAccidentalX(const Score& score, const StaveRange& system)
{
    int x = INT_MAX;
    for (int s = system.first; s <= system.last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= CountOf(st); ++i)
            if (st.objects[i].typ == otNote || st.objects[i].typ == otAccidental) {
                x = std::min<int>(x, st.objects[i].x);
                break;
            }
    }
    return x;
}

// The first key signature before the first bar line of the system moves 30
// pixels right of the first clef, when a clef comes before it.
void PlaceKeysigAfterClef(Score& score, const EditSession& session, int stave, int top)
{
    TStave& st = score.Stave(stave);
    const long long firstBar = FirstBarlineX(score, stave);
    int clef = 0;
    for (int i = 1; i <= CountOf(st) && st.objects[i].x < firstBar; ++i) {
        const int t = st.objects[i].typ;
        if (t == otClef && !clef)
            clef = i;
        else if (t == otKeysig) {
            if (!clef)
                return;
            st.objects[i].x = ClampX(st.objects[clef].x + 30);
            if (stave != top)
                PackStave(score, session, stave, true);
            return;
        }
    }
}

// Walks the start of a stave, its objects in index order up to the first
// bar line, note, accidental or ornament or a second clef, key or time
// signature; visit(kind, index) for the first of each of the three and for
// the music object (kind otNote) and multi-bar rests before it.
template <class Visit>
void WalkStaveStart(const Score& score, int stave, Visit visit)
{
    const TStave& st = score.Stave(stave);
    bool clef = false, key = false, time = false;
    for (int i = 1; i <= CountOf(st); ++i) {
        const TScoreObject& o = st.objects[i];
        switch (o.typ) {
        case otBarline:
        case otNote:
        case otAccidental:
        case otOther:
            visit(otNote, i);
            return;
        case otClef:
            if (clef)
                return;
            clef = true;
            visit(otClef, i);
            break;
        case otKeysig:
            if (key)
                return;
            key = true;
            visit(otKeysig, i);
            break;
        case otTimesig:
            if (time)
                return;
            time = true;
            visit(otTimesig, i);
            break;
        case otSymbolRow:
            if (IsMultiBarRest(o))
                visit(otSymbolRow, i);
            break;
        default:
            break;
        }
    }
}

} // namespace

void AddCentredRest(Score& score, const EditSession& session, int stave, int x, bool temporary)
{
    TStave& st = score.Stave(stave);
    if (TScoreObject* made = AppendObject(st, AddLimit)) {
        TScoreObject& o = *made;
        o.typ = otNote;
        o.x = ClampX(x);
        o.note.p = st.lines == 1 ? -2 : 0;
        o.y = st.sy - StaveGapTable[std::min<int>(st.size, 2)] * o.note.p;
        o.note.d = score.ScoreSettings.fullbarrest;
        o.note.rest = 1;
        o.note.s = stemDown;
        o.note.dm = 0x0101;
        o.sy = NoteSymbol(score.ScoreSettings.fullbarrest, stemDown, 0);
        o.set(oaTemporary, temporary);
    }
    PackStave(score, session, stave, true);
}

int FillEmptyBars(Score& score, const EditSession& session, const XToTimeQuery& times, int first, int last, bool temporary, int& removed)
{
    removed = 0;
    int filled = 0;
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    int done = first - 1;
    const int opening = OpeningMusicSystem(score);
    for (int s = first; s <= last; ++s) {
        const StaveRange system = GetStaveGroup(score, s);
        const bool upbeat = opening != 0 && system.first == opening && StartsWithUpbeat(score, session, times, opening);
        std::vector<int> bars = BarlineXs(score, system.first);
        if (bars.empty())
            break;
        const int firstNote = StaveRangeFirstNoteX(score, system.first, system.last);
        if (firstNote > 0 && firstNote < bars.front())
            bars.insert(bars.begin(), AfterClefX(score, s));
        for (std::size_t k = 0; k + 1 < bars.size(); ++k) {
            if (k == 0 && upbeat)
                continue;
            const int x1 = bars[k];
            const int x2 = bars[k + 1];
            if (!NoNotesInXRange(score, s, s, x1, false, x2))
                continue;
            removed += RemoveRestsInRange(score, s, x1, x2);
            AddCentredRest(score, session, s, (x1 + x2) / 2, temporary);
            ++filled;
        }
        done = s;
    }
    // Staves already filled are put in order even when a later system has
    // no bar lines.
    for (int s = first; s <= done; ++s)
        StaveRefresh(score, session, s);
    return filled;
}

int FillEmptyBarsWithRests(Score& score, const EditSession& session, const XToTimeQuery& times, int first, int last, int& removed)
{
    return FillEmptyBars(score, session, times, first, last, false, removed);
}

int AlignSystemStart(Score& score, EditSession& session, int top, int lineLength)
{
    if (top < 1 || top > score.NStaves || !IsSystemTop(score, top))
        return 0;
    const StaveRange system = GetStaveGroup(score, top);
    const TStave& head = score.Stave(top);

    // How much room the start gets depends on how full the system is.
    int occupied = 0;
    StaveDensity(score, session.Window().PageImageWidth(), system.first, system.last, head.minx, head.maxx, false, occupied);
    const double share = double(occupied) / double(head.maxx - head.minx + 1);
    const int k = share > 0.6 ? 0 : share > 0.4 ? 1 : 2;

    for (int s = system.first; s <= system.last; ++s)
        PlaceKeysigAfterClef(score, session, s, top);

    int CR = 0, KL = 0, KR = 0, TL = 0, TR = 0, ML = 0;
    long long M = MaxInt;
    bool hasKey = false, hasTime = false;
    for (int s = system.first; s <= system.last; ++s)
        WalkStaveStart(score, s, [&](int kind, int i) {
            const int x = score.Stave(s).objects[i].x;
            const int right = ObjectRightEdge(score, s, i, false) - x;
            switch (kind) {
            case otClef:
                CR = std::max(CR, right);
                break;
            case otKeysig:
                hasKey = true;
                KL = std::max(KL, ObjectLeftExtent(score, s, i));
                KR = std::max(KR, right);
                break;
            case otTimesig:
                hasTime = true;
                TL = std::max(TL, ObjectLeftExtent(score, s, i));
                TR = std::max(TR, right);
                break;
            default:
                M = std::min<long long>(M, x);
                ML = std::max(ML, ObjectLeftExtent(score, s, i));
                break;
            }
        });

    // A word that reaches back over the first music goes with it: the
    // music is taken from its left edge, so that the word stays under (or
    // over) its note. So does the bracket of a first-time (or second-time)
    // bar that opens over the first music: its bar is the one whose notes
    // stand under it, and playback leaves out from where it opens.
    if (M != MaxInt) {
        int firstBar = head.maxx;
        for (const int x : BarlineXs(score, system.first))
            if (x > M) {
                firstBar = x;
                break;
            }
        for (int s = system.first; s <= system.last; ++s)
            for (int i = 1; i <= CountOf(score.Stave(s)); ++i) {
                const TScoreObject& o = score.Stave(s).objects[i];
                if (StandsOverFirstMusic(score, s, i, M, firstBar))
                    M = o.x;
                const int bracket = VoltaBracketX(o);
                if (bracket >= 0 && bracket < M && bracket + std::abs(o.line.relx) >= M)
                    M = bracket;
            }
    }

    static constexpr int T1[3] = {18, 24, 32}, T2[3] = {16, 22, 30}, T3[3] = {10, 14, 21}, T4[3] = {14, 18, 22},
                         T5[3] = {5, 7, 9};
    const int C = head.minx + 20;
    int K = 0, T = 0, S = 0;
    if (hasKey) {
        K = C + CR + SpacingGap(ckFirstClef, ckFirstKey, k) + KL;
        S = K + KR + T2[k];
        if (hasTime) {
            T = K + KR + T3[k] + TL;
            S = T + TR + T4[k];
        }
    } else if (hasTime) {
        T = C + CR + T5[k] + TL;
        S = T + TR + T4[k];
    } else {
        S = C + CR + T1[k];
    }
    S += ML;

    // The music from M to the right end is fitted into S..right end:
    // glyphs keep their width, the space between them takes up the change.
    // It moves before the signatures take their places: a signature put
    // right of M (a crowded start opening up) would be carried along with
    // the music and land after the first note.
    int moved = 0;
    if (M != MaxInt) {
        const std::int32_t insertX = session.InsertX;
        bool found = false;
        PrepareCompress(score, session, top, cdRight, int(M) - 1, false, false, lineLength, found);
        session.InsertX = insertX;
        if (found && !session.RigidColumns.empty()) {
            CompressObjects(score, session, system.first, system.last, session.CompressLimitX, cdRight, S);
            moved = 1;
        }
    }

    for (int s = system.first; s <= system.last; ++s)
        WalkStaveStart(score, s, [&](int kind, int i) {
            TScoreObject& o = score.Stave(s).objects[i];
            if (kind == otClef)
                o.x = ClampX(C);
            else if (kind == otKeysig)
                o.x = ClampX(K);
            else if (kind == otTimesig)
                o.x = ClampX(T);
        });
    return moved;
}

int AlignSystemStarts(Score& score, EditSession& session, int a, int b, int lineLength)
{
    if (a < 1 || b > score.NStaves || a > b)
        return 0;
    int count = 0;
    for (int s = GetStaveGroup(score, a).first; s <= GetStaveGroup(score, b).last; ++s)
        if (IsSystemTop(score, s))
            count += AlignSystemStart(score, session, s, lineLength);
    return count;
}

bool InsertKeySignature(Score& score, const EditSession& session, int stave)
{
    if (stave < 1 || stave > score.NStaves)
        return false;
    const StaveRange system = GetStaveGroup(score, stave);
    // The system's key signatures stand at one x: that of one already
    // there, or the gap opened after the clef.
    int x = 0;
    for (int s = system.first; s <= system.last && !x; ++s)
        if (const int i = LeadingKeysig(score, s))
            x = score.Stave(s).objects[i].x;
    if (IsSystemTop(score, stave) && !x) {
        // 20 after the clef, or at the first note when the notes begin
        // sooner (typed straight after the clef): the gap moves that note
        // on, and the key signature comes before it.
        const int afterClef = AfterClefX(score, stave);
        x = std::max(afterClef, std::min(afterClef + 20, FirstNoteOrAccidentalX(score, system)));
        for (int s = system.first; s <= system.last; ++s)
            OpenGapInStave(score, s, x, x + 10);
    }
    if (LeadingKeysig(score, stave))
        return false;
    TStave& st = score.Stave(stave);
    if (!x)
        x = AfterClefX(score, system.first) + 20;
    TScoreObject* made = AppendObject(st, AddLimit);
    if (!made)
        return false;
    TScoreObject& o = *made;
    o.typ = otKeysig;
    o.x = ClampX(x);
    o.y = st.sy;
    o.sy = 44;
    // The key the music is in already, so that it sounds as before.
    o.keysig.ks = std::int8_t(StaveImpliedKey(st));
    PackStave(score, session, stave, true);
    return true;
}

bool AddTimeBar(Score& score, int stave, int x1, int x2, int fontSize, const std::string& fontName, const std::string& text,
                int kind)
{
    if (stave < 1 || stave > score.NStaves)
        return false;
    TStave& st = score.Stave(stave);
    if (st.nobj > AddLimit - 2)
        return false;
    const std::int32_t y = StaveTopAbove(st, x1, x2) - 5;

    TScoreObject* madeLine = AppendObject(st, AddLimit);
    if (!madeLine)
        return false;
    TScoreObject& line = *madeLine;
    line.typ = otLine;
    line.x = ClampX(x1 + 2);
    line.y = y;
    line.line.relx = ClampX(x2 - (x1 + 2));
    line.line.ldep = 1;
    line.line.legdir = 1;
    line.line.leg = 15;
    line.line.wend = kind == tbFirstTime ? 6 : kind == tbSecondTime ? 2 : 0;

    TFont font;
    font.name = fontName;
    font.size = fontSize;
    font.style = 0;
    font.charset = 0;   // ANSI
    const int slot = AddFont(score, font);

    TScoreObject* madeNumber = AppendObject(st, AddLimit);
    if (!madeNumber)
        return false;
    TScoreObject& number = *madeNumber;
    number.typ = otFulltext;
    number.x = ClampX(x1 + 6);
    number.y = y;
    number.role = trRepeatNum;
    number.fulltext.ffnt = std::uint8_t(slot);
    ObjectKind(otFulltext).setText(number, text.substr(0, 80));
    return true;
}
