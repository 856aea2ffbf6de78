/*
 * Scans ranges of staves for notes, applies the bagpipe conventions to a whole score, writes
 * objects out as text and handles "no change" entries in lists of choices. The range scans go
 * through one helper that clamps the range and skips missing staves, so their callers need not
 * check either. The style change opens its own edit, while the routine that alters a stave's last
 * note does not. The dump is built in layers: one object's lines serve both the whole-stave dump
 * and the report window.
 */
#include "model/stave_scans.h"
#include "platform/ascii.h"

#include "model/horizontal_measures.h"
#include "model/geometry_utils.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/object_access.h"
#include "model/primitives.h"
#include "model/report_window.h"
#include "model/symbols.h"
#include "model/edit_transaction.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// Stave numbers of first..last that exist, clamped to the score (a Score or
// a const Score).
template <typename S, typename F>
void ForEachStave(S& score, int first, int last, F f)
{
    // Starting at 1 keeps the page-level stave 0 out of every scan, even when a caller passes 0.
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    for (int n = first; n <= last; ++n)
        if (score.Staves[n])
            f(n, score.Stave(n));
}

} // namespace

// ---------------------------------------------------------------------------
// Counting and finding notes

int CountNoteObjects(const Score& score, int first, int last)
{
    // Rests count here, since they are note objects with the rest flag set; the comparison adds 1
    // or 0.
    int count = 0;
    ForEachStave(score, first, last, [&](int, const TStave& s) {
        for (int i = 1; i <= ObjectCount(s); ++i)
            count += s.objects[i].typ == otNote;
    });
    return count;
}

// Counts like CountNoteObjects but leaves rests out.
int CountNotes(const Score& score, int first, int last)
{
    int count = 0;
    ForEachStave(score, first, last, [&](int, const TStave& s) {
        for (int i = 1; i <= ObjectCount(s); ++i)
            count += s.objects[i].typ == otNote && !s.objects[i].note.rest;
    });
    return count;
}

// Takes the first note object of each stave in the system, rests included, and returns the
// smallest x: first notes at 120 and 95 give 95. MaxInt means that no stave has a note or that the
// stave does not exist.
int SystemFirstNoteX(const Score& score, int stave)
{
    int result = MaxInt;
    if (!StaveExists(score, stave))
        return result;
    const StaveRange system = GetStaveGroup(score, stave);
    ForEachStave(score, system.first, system.last, [&](int, const TStave& s) {
        for (int i = 1; i <= ObjectCount(s); ++i) {
            if (s.objects[i].typ == otNote) {
                result = std::min<int>(result, s.objects[i].x);
                break;
            }
        }
    });
    return result;
}

// Falls back on the start of the music of the system's staves when there is no note to measure
// from. A stave that does not exist still gives MaxInt, so callers have to expect that value.
int SystemMusicStartX(Score& score, int stave)
{
    const int x = SystemFirstNoteX(score, stave);
    if (x != MaxInt || !StaveExists(score, stave))
        return x;
    const StaveRange system = GetStaveGroup(score, stave);
    return StavesMusicStart(score, system.first, system.last);
}

// Both ends belong to the range, so an object exactly at x1 or x2 counts. Note the order of the
// parameters: withRests stands between the two x values.
bool NoNotesInXRange(const Score& score, int first, int last, int x1, bool withRests, int x2)
{
    bool none = true;
    ForEachStave(score, first, last, [&](int, const TStave& s) {
        // The helper cannot be stopped early, so once something is found the test of `none` makes
        // the loops of the remaining staves end at once.
        for (int i = 1; i <= ObjectCount(s) && none; ++i) {
            const TScoreObject& o = s.objects[i];
            // Stopping here relies on the objects being in ascending x order by index.
            if (o.x > x2)
                break;
            if (o.x < x1)
                continue;
            // A multi-bar rest fills the range whatever withRests says; an ordinary rest does so
            // only when withRests is set.
            if ((o.typ == otNote && (withRests || !o.note.rest)) || IsMultiBarRest(o))
                none = false;
        }
    });
    return none;
}

int CountSetMembers(const TObjectSet& set)
{
    int count = 0;
    // Objects are numbered from 1, so bit 0 names no object and is left out of the count.
    for (int i = 1; i <= 255; ++i)
        count += set.test(std::size_t(i));
    return count;
}

// Mode 0 looks for a note beamed on to the right, any other mode for one beamed back to the left.
// Returns the lowest such index in the set, or 0 when there is none.
int FirstBeamedInSet(const Score& score, int stave, int mode, const TObjectSet& set)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        if (!set.test(std::size_t(i)) || s.objects[i].typ != otNote)
            continue;
        const TNoteData& n = s.objects[i].note;
        if ((mode == 0 ? n.b_rt : n.b_lf) != 0)
            return i;
    }
    return 0;
}

// Acts only when the very last object of the stave is a note with a pitch; a rest or any other
// object there leaves the stave unchanged.
void SetLastNoteExtreme(Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return;
    TStave& s = score.Stave(stave);
    const int last = ObjectCount(s);
    if (last < 1)
        return;
    TScoreObject& o = s.objects[last];
    if (o.typ != otNote || o.note.rest)
        return;
    // The pitch goes to the end of the range opposite the stem: -127 for a stem up, 127 otherwise.
    // It is set before the chord at this x and stem direction is gathered.
    o.note.p = o.note.s != stemUp ? 127 : -127;
    GatherChordBeams(score, stave, o.x, o.note.s);
}

// ---------------------------------------------------------------------------
// Great Highland bagpipe style

int StaveImpliedKey(const TStave& stave) { return stave.pipeStyle == BagpipePipeStyle ? 2 : 0; }

// Each switch works by itself. `remove` is applied after the others, so it wins wherever both
// write the same field, but it does not turn stems or note lengths back. Returns whether the score
// has any note other than a rest, not whether something changed.
bool SetGhbStyle(Score& score, EditSession& session, bool graceStemsUp, bool graceThreeBeams, bool largeStemsDown, bool impliedKeySig,
                 bool transposeUp, bool bagpipeSound, bool ghbTemperament, bool remove)
{
    // Every stave is saved for undo as one step; the page shows the style.
    EditTransaction edit(score, session, score.NStaves > 0 ? UndoScope::Staves(1, score.NStaves) : UndoScope::None());
    edit.ChangedPage();

    if (ghbTemperament)
        score.ScoreSettings.temperament = BagpipeTemperament;
    if (remove)
        score.ScoreSettings.temperament = 0;
    // The pipes' style is not kept stave by stave in the score file: the
    // file keeps the score's bagpipe switch, and opening the score gives
    // every stave the style as the switch says. Staves that take the
    // implied key signature make the score bagpipe music; removing the
    // conventions makes it plain music again.
    if (impliedKeySig)
        score.ScoreSettings.bagpipe = true;
    if (remove)
        score.ScoreSettings.bagpipe = false;

    bool anyNote = false;
    ForEachStave(score, 1, score.NStaves, [&](int, TStave& s) {
        if (transposeUp)
            s.xpose = 1;
        if (impliedKeySig)
            s.pipeStyle = BagpipePipeStyle;
        if (bagpipeSound) {
            s.midiU = BagpipeInstrument;
            s.midiD = BagpipeInstrument;
        }
        if (remove) {
            s.xpose = 0;
            s.pipeStyle = 0;
            s.midiU = 0;
            s.midiD = 0;
        }
        for (int i = 1; i <= ObjectCount(s); ++i) {
            TScoreObject& o = s.objects[i];
            if (o.typ != otNote || o.note.rest)
                continue;
            anyNote = true;
            TNoteData& n = o.note;
            // Notes of size 1 take the grace-note settings and notes of size 0 the large-note one;
            // other sizes keep their stems and lengths.
            if (n.nsize == 1) {
                if (graceStemsUp)
                    n.s = stemUp;
                if (graceThreeBeams)
                    n.d = durDemisemiquaver;
            } else if (n.nsize == 0 && largeStemsDown) {
                n.s = stemDown;
            }
        }
    });
    // The stems turned: every stave's extents are taken again.
    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s])
            StaveRefresh(score, session, s);
    return anyNote;
}

// ---------------------------------------------------------------------------
// Programmer's object dump

namespace {

std::string TrueFalse(std::uint8_t b)
{
    return b ? "True" : "False";
}

std::string TF(std::uint8_t b)
{
    return b ? "T" : "F";
}

// The name of `index` in a fixed list; empty beyond it.
template <std::size_t N>
std::string NameOf(const char* const (&names)[N], int index)
{
    // The range check lets a stored value outside the list print as nothing, where indexing with
    // it would read past the array.
    return index >= 0 && std::size_t(index) < N ? names[index] : "";
}

std::string Num(long long v)
{
    return std::to_string(v);
}

Point ToPoint(const TPoint32& p)
{
    return Point{p.x, p.y};
}

} // namespace

// Gives an empty list when the object does not exist, which the callers take as nothing to show.
std::vector<std::string> ObjectDumpLines(const Score& score, int stave, int index, std::uint8_t terminology)
{
    const TScoreObject* o = ObjectPtr(score, stave, index);
    if (!o)
        return {};
    static const char* const stems[] = {"Stem up", "Stem down", "No stem", "Automatic stem"};
    static const char* const sizes[] = {"Normal", "Small", "Style 3", "Style 4", "X-headed", "Acciacc"};
    static const char* const shorten[] = {"No", "Yes", "??"};
    static const char* const staccato[] = {"None", ".", "'", ". Tail", "' tail"};
    static const char* const emphasis[] = {"None", "Bar", ">", "Marcato", "BarTail", "> Ttail", "MarcatoTail"};
    static const char* const heads[] = {"Normal", "Cross",  "Diamond",  "White",   "None",
                                        "slash",  "Circle", "Square",   "Xcircle", "Triangle",
                                        "Delta",  "Shape11", "Shape12", "Shape13", "Shape14"};

    const TNoteData& n = o->note;
    std::vector<std::string> lines;
    lines.push_back("Stv " + Num(stave) + " obj " + Num(index));
    lines.push_back("Position=" + PointToStr(Point{o->x, o->y}));
    lines.push_back(std::string(DurationName(n.d, terminology)) + "   pitch " + Num(n.p) + "  dots:" + Num(n.dots));
    lines.push_back(NameOf(stems, n.s));
    lines.push_back("Rest=" + TrueFalse(n.rest));
    lines.push_back("Size " + NameOf(sizes, n.nsize));
    lines.push_back("Cue size=" + TrueFalse(n.cue));
    lines.push_back("Length incr=" + Num(n.linc) + " noshorten=" + shorten[std::min<int>(n.xautosh, 2)]);
    lines.push_back("Beam back to: " + Num(n.b_lf) + "   Up=" + TF(n.b_bup) + " Down=" + TF(n.b_bdn));
    lines.push_back("Beam on to: " + Num(n.b_rt) + "   Up=" + TF(n.boup) + " Down=" + TF(n.bodn));
    lines.push_back("Single beam=" + TrueFalse(n.singleb) + "   Flat=" + TrueFalse(n.flatb));
    lines.push_back("Stacc = " + NameOf(staccato, n.stac));
    lines.push_back("Emphasis=" + NameOf(emphasis, n.emp));
    lines.push_back("Tie left = " + Num(n.t_lf) + "   right=" + Num(n.t_rt) + " over=" + TrueFalse(n.t_ov));
    lines.push_back("Head=" + NameOf(heads, n.head));
    lines.push_back("Tremulobars = " + Num(n.tbars) + " Beam/stem: " + TF(n.btrem) + "/" + TF(n.strem));
    // The two numbers are packed in one field, the first in the low byte: 0x0302 prints as 2/3.
    lines.push_back("Dur mod = " + Num(n.dm & 0xFF) + "/" + Num(n.dm >> 8));
    lines.push_back("");
    lines.push_back("Showtail=" + TrueFalse(n.showTail));
    lines.push_back("Wrongside=" + TrueFalse(n.wrongSide));
    lines.push_back("Stemstart=" + PointToStr(ToPoint(n.stemStart)));
    lines.push_back("Stemend  =" + PointToStr(ToPoint(n.stemEnd)));
    lines.push_back("Headposx =" + Num(n.headX));
    lines.push_back("Leftlim  =" + Num(n.leftLimit));
    lines.push_back("Rightlim =" + Num(n.rightLimit));
    lines.push_back("Validated=" + TrueFalse(n.validated));
    // The stored velocity means something only while its flag is set, so the number is left out
    // otherwise.
    lines.push_back(n.velocitySet ? "Velocity = " + Num(n.velocity) : "Velocity not valid");
    // The note record's spare word is the bar field.
    lines.push_back("Spare1=" + Num(n.bar));
    lines.push_back("Spare=" + Num(o->spare));
    return lines;
}

// Joins the lines of objects 1 to the last in index order. Stave 0 is accepted here, unlike in the
// range scans.
std::vector<std::string> ObjectDumpLines(const Score& score, int stave, std::uint8_t terminology)
{
    std::vector<std::string> lines;
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave])
        return lines;
    for (int i = 1; i <= ObjectCount(score.Stave(stave)); ++i) {
        std::vector<std::string> one = ObjectDumpLines(score, stave, i, terminology);
        lines.insert(lines.end(), one.begin(), one.end());
    }
    return lines;
}

void ObjectDump(const Score& score, const EditSession& session)
{
    // Selection entries are read from index 1, so the vector must hold at least two elements
    // before the first one can be taken.
    if (session.SelectionCount < 1 || session.Selection.size() < 2)
        return;
    // Only the first selected object is reported, however many are selected.
    const TSelectionEntry entry = session.Selection[1];
    const std::vector<std::string> lines = ObjectDumpLines(score, entry.stave, entry.object, session.Window().Options().Terminology);
    if (lines.empty())
        return;
    ReportWindow& report = Report();
    report.Clear("Note attributes");
    for (const std::string& line : lines)
        report.AddLine(line);
    report.ShowModal();
}

// ---------------------------------------------------------------------------
// "No change" choices

bool IsNoChangeCaption(std::string_view caption)
{
    // Only ASCII letters are kept, in lower case, so spaces, brackets and punctuation do not
    // matter: "(No change)" matches, "No changes" does not.
    std::string letters;
    for (char c : caption) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            letters += AsciiLower(c);
    }
    return letters == "nochange";
}

bool RemoveNoChangeItem(std::vector<std::string>& items, int& columns)
{
    // Finds the first matching entry only; a second one would stay in the list.
    const auto it = std::find_if(items.begin(), items.end(),
                                 [](const std::string& item) { return IsNoChangeCaption(item); });
    const bool found = it != items.end();
    if (found)
        items.erase(it);
    // There should not be more columns than items: four items in four columns become three in
    // three. This runs even when nothing was removed, never raises the count, and gives 0 for an
    // empty list.
    if (int(items.size()) < columns)
        columns = int(items.size());
    return found;
}
