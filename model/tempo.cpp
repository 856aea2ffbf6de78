/*
 * Reads tempo and loudness out of a score's marks and texts, with some small stave queries and
 * defaults at the end. For the tempo, marks on the top staves of systems come first, then words
 * matched against a loaded list, then a default. For loudness, AssignNoteVelocities gives notes
 * their velocities stave by stave, from top to bottom, because a stave takes its opening level
 * from those above it. It works on helper objects, namely copies of shared dynamics and far ends
 * of hairpins, which are inserted, sorted in by packing and then removed. Object indexes therefore
 * do not hold across these passes.
 */
#include "model/tempo.h"

#include "model/chord_layout.h"
#include "model/groups.h"
#include "model/hairpins.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/packing.h"
#include "model/strings.h"
#include "model/horizontal_measures.h"
#include "model/symbols.h"
#include "model/systems.h"
#include "model/text_objects.h"
#include "model/text_utils.h"
#include "model/utilities.h"
#include "model/score_window.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr int FirstTempoWordId = 6300;
constexpr int FirstInstrumentNameId = 6000;

// Stave 0 is accepted here, so callers that need a real stave also test for numbers below 1. The
// stave returned can be written to although the score is const.
TStave* ScoreStave(const Score& score, int n)
{
    return (n >= 0 && n <= MaxStaves && n <= score.NStaves) ? score.Staves[n].get() : nullptr;
}

// Length in crotchets of a duration code with dots; 0 for an unknown code.
double NoteLength(int d, int dots)
{
    // Codes outside the tables are not errors: an unknown duration makes the length 0, while an
    // unknown number of dots leaves it unchanged.
    const double value = (d >= 0 && d < int(NoteValueFactor.size())) ? NoteValueFactor[std::size_t(d)] : 0;
    const double dot = (dots >= 0 && dots < int(DotFactor.size())) ? DotFactor[std::size_t(dots)] : 1;
    return value * dot;
}

double DotOf(int dots)
{
    return (dots >= 0 && dots < int(DotFactor.size())) ? DotFactor[std::size_t(dots)] : 1;
}

std::string UpperAscii(std::string text)
{
    // Bytes outside a..z stay as they are, whatever the locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Tempo

int TempoValue(const TTempoData& tempo)
{
    // The result is in crotchets a minute: 60 to a note two crotchets long gives 120.
    return int(RoundHalfEven(tempo.tbpm * NoteLength(tempo.tdur, tempo.tdots)));
}

double TempoRatio(const TTempoData& tempo)
{
    const double base = NoteLength(tempo.tdur, tempo.tdots);
    // A mark without a valid base note cannot scale the tempo.
    if (base == 0)
        return 1.0;
    // The second note's length over the first's: lengths 1.5 and 1 give 1.5, which TempoAt
    // multiplies into the tempo found further back.
    return NoteLength(tempo.tdur2, tempo.tdots2) / base;
}

double TempoMarkDelay(const TTempoData& tempo)
{
    // The delay is stored in 24ths of a crotchet, so a tafter of 36 stands for 1.5 crotchets.
    return tempo.tafter / 24.0;
}

bool SetTempoMarkDelay(TTempoData& tempo, double crotchets)
{
    const long steps = std::lround(crotchets * 24);
    // The steps must fit one byte, which allows up to 255 / 24 = 10.625 crotchets. A delay that
    // does not fit is stored as 0 rather than cut to the limit.
    if (steps < 0 || steps > 255) {
        tempo.tafter = 0;
        return false;
    }
    tempo.tafter = std::uint8_t(steps);
    return true;
}

// Searches backwards from x through the top staves of this system and those before it. Relative
// marks met on the way are multiplied together until an absolute mark ends the search: a ratio of
// 1.5 after an undotted mark of 80 gives 120. Relative marks with no absolute one before them give
// 0.
int TempoAt(const Score& score, int stave, int x)
{
    if (!ScoreStave(score, stave) || stave < 1)
        return 0;
    double factor = 1.0;
    int top = GetStaveGroup(score, stave).first;
    bool limitX = true;
    for (;;) {
        const TStave* st = ScoreStave(score, top);
        if (st) {
            for (int i = ObjectCount(*st); i >= 1; --i) {
                const TScoreObject& o = st->objects[i];
                // A mark exactly at x does not count yet. The limit holds for the stave's own
                // system alone; earlier systems are read to their right end.
                if (o.typ != otTempo || (limitX && o.x >= x))
                    continue;
                if (!o.tempo.trel) {
                    const double c = double(RoundHalfEven(o.tempo.tbpm * DotOf(o.tempo.tdots)));
                    return int(RoundHalfEven(c * factor));
                }
                factor *= TempoRatio(o.tempo);
            }
        }
        if (top <= 1)
            return 0;
        // Stave top - 1 is the last stave of the system above, whose first stave carries the marks
        // looked for next.
        top = GetStaveGroup(score, top - 1).first;
        limitX = false;
    }
}

// Looks for a tempo on the top stave of the system in two passes, so an absolute mark wins over a
// tempo word even when the word comes first. Relative marks are passed over, as they give no tempo
// by themselves.
int TempoOfStave(const Score& score, int stave, bool classify)
{
    if (!ScoreStave(score, stave) || stave < 1)
        return 0;
    const int top = GetStaveGroup(score, stave).first;
    const TStave* st = ScoreStave(score, top);
    if (!st)
        return 0;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ == otTempo && !o.tempo.trel)
            return TempoValue(o.tempo);
    }
    // The roles the texts would be given, read without giving them: asking
    // for the tempo changes nothing in the score.
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ != otFulltext)
            continue;
        const std::uint8_t role = classify ? ClassifiedTextRole(score, top, i).role : o.role;
        // A text that was given another role is not tried as a tempo word, even if its wording
        // would match.
        if (role != trNotAllocated && role != trTempoWord)
            continue;
        const int tempo = TempoOfWord(o.fulltext.fstr.str());
        // The word's number counts beats, and the beat length turns it into crotchets: a beat of
        // 1.5 and a word of 80 give 120. A beat length of 0 gives 0, which callers take as no
        // tempo found.
        if (tempo > 0)
            return int(RoundHalfEven(StaveBeatLength(score, top) * tempo));
    }
    return 0;
}

bool ScoreHasTempoMarks(const Score& score, bool classify)
{
    for (int n = 1; n <= score.NStaves;) {
        const StaveRange system = GetStaveGroup(score, n);
        // This loop is needed besides TempoOfStave because relative marks count here too.
        if (const TStave* top = ScoreStave(score, system.first))
            for (int i = 1; i <= ObjectCount(*top); ++i)
                if (top->objects[i].typ == otTempo)
                    return true;
        if (TempoOfStave(score, system.first, classify) != 0)
            return true;
        // Taking the larger of the two makes n grow by at least one, so the loop ends whatever
        // range came back.
        n = std::max<int>(system.last, n) + 1;
    }
    return false;
}

int MarkedStartingTempo(const Score& score, int stave, bool classify)
{
    // With x = 0, marks of the stave's own system count just when they lie left of 0, so this
    // mainly finds what earlier systems left in force.
    int tempo = TempoAt(score, stave, 0);
    if (tempo == 0) {
        // When no system from here on holds music, the given stave itself is asked, raised to 1 if
        // it is lower.
        const int music = OpeningMusicSystem(score, stave);
        tempo = TempoOfStave(score, music != 0 ? music : std::max(stave, 1), classify);
    }
    return tempo != 0 ? tempo : 120;
}

double BeatLengthOfTimeSig(std::uint32_t packedTimeSig)
{
    const int bot = TimeSigBot(packedTimeSig);
    const int onefig = int((packedTimeSig >> 16) & 0xFF);
    const int spec = int((packedTimeSig >> 24) & 0xFF);
    // The sign in the top byte is looked at before any figures: 1 gives a beat of one crotchet, 2
    // a beat of two, and other values give 0.
    if (spec != 0)
        return spec == 1 ? 1.0 : spec == 2 ? 2.0 : 0.0;
    // A signature with a single figure has a beat of four crotchets, whatever its lower figure
    // says.
    if (onefig != 0)
        return 4.0;
    double beat = 0;
    switch (bot) {
    case 1: beat = 4; break;
    case 2: beat = 2; break;
    case 4: beat = 1; break;
    case 8: beat = 0.5; break;
    case 16: beat = 0.25; break;
    case 32: beat = 0.125; break;
    case 64: beat = 0.0625; break;
    default: beat = 0; break;
    }
    // In compound time three of the lower figure's notes make one beat: a lower figure of 8 gives
    // 0.5 * 3 = 1.5 crotchets.
    return IsCompoundTime(packedTimeSig) ? beat * 3 : beat;
}

double StaveBeatLength(const Score& score, int stave)
{
    const TStave* st = ScoreStave(score, stave);
    if (!st)
        return 0;
    // The first time signature in object order decides; later changes on the stave are not
    // considered. Without one the result is 0.
    for (int i = 1; i <= ObjectCount(*st); ++i)
        if (st->objects[i].typ == otTimesig)
            return BeatLengthOfTimeSig(PackTimeSig(st->objects[i].timesig));
    return 0;
}

const std::vector<std::string>& TempoWords()
{
    // The list is loaded on the first call and kept, so strings that change afterwards are not
    // picked up.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> entries;
        // The first empty string ends the list, so the ids must run on without a gap.
        for (int id = FirstTempoWordId;; ++id) {
            std::string entry = LoadStr(id);
            if (entry.empty())
                break;
            entries.push_back(std::move(entry));
        }
        return entries;
    }();
    return words;
}

int TempoOfWord(const std::string& text, const std::vector<std::string>& words)
{
    // Edited texts hold the text space for a blank: "Un peu lent" must match.
    const std::string wanted = UpperAscii(FoldAccents(DecodeTextSpaces(text)));
    // Entries have the form word=number. The first entry whose word matches settles the result,
    // and without a usable number that result is 0, the same as for no match. Accents are folded
    // in the text alone, not in the entries.
    for (const std::string& entry : words) {
        const std::size_t eq = entry.find('=');
        const std::string word =
            UpperAscii(TrimBlanks(eq == std::string::npos ? entry : entry.substr(0, eq), false, true));
        if (word != wanted)
            continue;
        return eq == std::string::npos ? 0 : ShortStrToIntDef(entry.substr(eq + 1), 0);
    }
    return 0;
}

void TestTempoWord()
{
    std::string word;
    if (!InputQuery("programmer test", "Tempoword", word))
        return;
    ShowPlainMessage(word + " has tempo " + std::to_string(TempoOfWord(word)));
}

// ---------------------------------------------------------------------------
// Velocities

int NextLouderVelocity(int velocity, int level)
{
    // A level from -4 to 3 picks its table entry outright, -4 the first and 3 the eighth, without
    // regard to the velocity in force. Other levels mean that no target was set, and the next step
    // up is searched for.
    if (level >= -4 && level <= 3)
        return DynamicLevelVelocities[std::size_t(level + 4)];
    for (std::uint8_t v : DynamicLevelVelocities)
        if (v > velocity)
            return v;
    return DynamicLevelVelocities.back();
}

int NextSofterVelocity(int velocity, int level)
{
    if (level >= -4 && level <= 3)
        return DynamicLevelVelocities[std::size_t(level + 4)];
    // The table is read from its end, so the first smaller value is the nearest one, provided that
    // the table rises. At or below the softest level the first entry is returned.
    for (auto it = DynamicLevelVelocities.rbegin(); it != DynamicLevelVelocities.rend(); ++it)
        if (*it < velocity)
            return *it;
    return DynamicLevelVelocities.front();
}

int AccentBoost(const TNoteData& note, int instrument)
{
    // Plucked, struck and percussive sounds that cannot be accented.
    const bool flat = instrument == 11 || instrument == 17 || instrument == 20 || instrument == 21
                   || instrument == 23 || (instrument >= 90 && instrument <= 104) || instrument == 110
                   || (instrument >= 122 && instrument <= 129);
    if (flat)
        return 0;
    static constexpr int boost[] = {0, 10, 30, 45, 10, 30, 45};
    // The result is an addition to the velocity and may overshoot: 90 with an emp of 3 makes 135,
    // which AssignNoteVelocities cuts to 127. Values past the table add nothing.
    return note.emp < std::size(boost) ? boost[note.emp] : 0;
}

int SymbolVelocity(std::uint8_t code)
{
    // The table is indexed by a whole byte without a range test, which this assertion makes valid
    // at compile time.
    static_assert(SymbolCount > std::numeric_limits<std::uint8_t>::max(), "every code has a row");
    return DynamicsVelocityTable[code];
}

bool IsDynamicMark(const TScoreObject& object)
{
    // A symbol counts as a dynamic when its table velocity is above 0, so a table entry of 0 means
    // the symbol has no effect on loudness.
    return object.typ == otSymbolRow && SymbolVelocity(object.sy) > 0;
}

bool IsNoteOrDynamicObject(const TScoreObject& object)
{
    return object.typ == otNote || object.typ == otHairpin || object.typ == otHairpinend
        || IsDynamicMark(object);
}

bool IsDynamicCarrier(const TScoreObject& object)
{
    // Hairpin ends are left out: they are helpers for the walk over one stave and must not be
    // copied to others.
    return IsDynamicMark(object) || object.typ == otHairpin;
}

namespace {

bool IsLevel(int level)
{
    return level >= -4 && level <= 3;
}

int LevelVelocity(int level)
{
    return DynamicLevelVelocities[std::size_t(level + 4)];
}

// The x-range of a hairpin, whichever way it opens.
void HairpinRange(const TScoreObject& o, int& lo, int& hi)
{
    // The width is signed, so a hairpin at x = 200 with width -50 covers 150 to 200.
    lo = std::min(int(o.x), o.x + o.hairpin.hwid);
    hi = std::max(int(o.x), o.x + o.hairpin.hwid);
}

// A Hairpinend keeps the hairpin's record with the far end's x, the width
// -hwid, and in `deep` whether it closes a crescendo.
bool IsCrescendoEnd(const TScoreObject& o)
{
    return o.hairpin.deep != 0;
}

} // namespace

// Finds the level a stave starts with from the nearest stave above of the same name, reading its
// objects from the end so that the last one with a level decides. Notes count once their velocity
// is set, so staves above should already have been through AssignNoteVelocities.
int DynamicInForceBefore(const Score& score, int s, int fallback)
{
    const TStave* own = ScoreStave(score, s);
    if (!own)
        return fallback;
    const std::string name = UpperTrim(own->sname.str());
    for (int t = s - 1; t >= 1; --t) {
        const TStave* st = ScoreStave(score, t);
        if (!st || UpperTrim(st->sname.str()) != name)
            continue;
        for (int i = ObjectCount(*st); i >= 1; --i) {
            const TScoreObject& o = st->objects[i];
            if (o.typ == otNote && o.note.velocitySet)
                return o.note.velocity;
            if (IsDynamicMark(o))
                return SymbolVelocity(o.sy);
            if (o.typ == otHairpin && IsLevel(o.hairpin.hvol))
                return LevelVelocity(o.hairpin.hvol);
        }
        // The search stops at the nearest stave of that name, even when it holds nothing that sets
        // a level.
        return fallback;
    }
    return fallback;
}

// Gives hairpins of non-zero width a second object at their other end, so that a walk in x order
// meets both ends. A hairpin at 100 with width 60 gets an end at 160 with width -60 and deep 1;
// one at 300 with width -80 gets an end at 220 with width 80 and deep 0. The result tells the
// caller whether there is anything to remove.
int AddHairpinEnds(Score& score, const EditSession& session, int s)
{
    TStave* st = ScoreStave(score, s);
    if (!st)
        return 0;
    int added = 0;
    // The count is taken before ends are appended, so the loop does not run on into them.
    const int count = ObjectCount(*st);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ != otHairpin || o.hairpin.hwid == 0)
            continue;
        TScoreObject end = o;
        end.typ = otHairpinend;
        // x is a 16-bit field, so a sum beyond its range is held at the limit instead of wrapping
        // round.
        end.x = std::int16_t(std::clamp(o.x + o.hairpin.hwid, -32768, 32767));
        end.hairpin.hwid = std::int16_t(-o.hairpin.hwid);
        end.hairpin.deep = o.hairpin.hwid > 0 ? 1 : 0;
        if (!AppendObject(*st, end, AddLimit))
            break;
        ++added;
    }
    // Packing sorts the appended ends in among the notes, which the velocity walk depends on. It
    // also changes object indexes.
    if (added > 0)
        PackStave(score, session, s, true);
    return added;
}

void RemoveHairpinEnds(Score& score, const EditSession& session, int s)
{
    TStave* st = ScoreStave(score, s);
    if (!st)
        return;
    bool removed = false;
    // All hairpin ends on the stave go, whichever call added them; packing waits until the loop is
    // over so that the indexes stay put.
    for (int i = 1; i <= ObjectCount(*st); ++i)
        if (st->objects[i].typ == otHairpinend) {
            ClearObject(st->objects[i]);
            removed = true;
        }
    if (removed)
        PackStave(score, session, s, true);
}

bool StaveIsBraced(const Score& score, int s)
{
    const TStave* st = ScoreStave(score, s);
    if (!st)
        return false;
    if (st->brace)
        return true;
    // The flag on a stave ties it to the one below, so the lower stave is recognised by its
    // neighbour's flag. The first test keeps the top stave of a system from being tied to the
    // system above.
    return s > GetStaveGroup(score, s).first && ScoreStave(score, s - 1) && score.Stave(s - 1).brace;
}

bool HairpinOverlaps(const Score& score, int t, const TScoreObject& hairpin)
{
    const TStave* st = ScoreStave(score, t);
    if (!st)
        return false;
    int lo = 0, hi = 0;
    HairpinRange(hairpin, lo, hi);
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ != otHairpin)
            continue;
        int olo = 0, ohi = 0;
        HairpinRange(o, olo, ohi);
        // Touching ends count as an overlap: 100 to 160 and 160 to 200 overlap at 160.
        if (olo <= hi && lo <= ohi)
            return true;
    }
    return false;
}

bool CopyDynamicToStave(const Score& score, int s, int i, int t)
{
    TStave* from = ScoreStave(score, s);
    TStave* to = ScoreStave(score, t);
    if (!from || !to || i < 1 || i > ObjectCount(*from))
        return false;
    TScoreObject copy = from->objects[i];
    // The object keeps its distance from its stave: y 130 on a stave at 100 becomes 330 on a stave
    // at 300. The temporary mark is what lets RemoveTemporaryObjects find the copy later.
    copy.y += to->sy - from->sy;
    copy.set(oaTemporary);
    return AppendObject(*to, copy, AddLimit) != nullptr;
}

int CopyDynamicsToGroup(const Score& score, int s, int i, StaveRange group)
{
    const TStave* st = ScoreStave(score, s);
    if (!st || i < 1 || i > ObjectCount(*st))
        return 0;
    const TScoreObject o = st->objects[i];
    int copies = 0;
    for (int t = group.first; t <= group.last; ++t) {
        if (t == s || !ScoreStave(score, t))
            continue;
        // A stave's own hairpin takes precedence over a shared one in the same place. Symbols are
        // copied without such a test.
        if (o.typ == otHairpin && HairpinOverlaps(score, t, o))
            continue;
        if (CopyDynamicToStave(score, s, i, t))
            ++copies;
    }
    return copies;
}

// Spreads dynamics over the staves they apply to: a global one over its whole system, another one
// over its brace group if its stave is braced. The result counts the copies made, so the caller
// knows whether to clear them away.
int CopyGlobalDynamics(Score& score, const EditSession& session, int first, int last)
{
    int copies = 0;
    std::vector<bool> touched(std::size_t(MaxStaves) + 1, false);
    for (int s = std::max(first, 1); s <= last; ++s) {
        TStave* st = ScoreStave(score, s);
        if (!st)
            continue;
        const bool braced = StaveIsBraced(score, s);
        const int count = ObjectCount(*st);
        for (int i = 1; i <= count; ++i) {
            const TScoreObject& o = st->objects[i];
            // Copies land on staves this loop may still reach. Skipping temporary objects keeps a
            // copy from being spread again.
            if (!IsDynamicCarrier(o) || o.has(oaTemporary))
                continue;
            StaveRange group;
            if (o.has(oaGlobal))
                group = GetStaveGroup(score, s);
            else if (braced)
                group = GetBraceGroup(score, s);
            else
                continue;
            const int made = CopyDynamicsToGroup(score, s, i, group);
            if (made > 0) {
                copies += made;
                // Staves are just noted here and packed after all copying, because packing now
                // would move the objects that i is stepping through.
                for (int t = group.first; t <= group.last; ++t)
                    touched[std::size_t(t)] = true;
            }
        }
    }
    // The copies were appended; packing puts them in x order among the notes.
    for (int t = 1; t <= score.NStaves; ++t)
        if (touched[std::size_t(t)])
            PackStave(score, session, t, true);
    return copies;
}

// Clears whatever is marked temporary in the range, not just copied dynamics, so temporary bar
// lines go as well. Stave 0 is included when first allows it.
void RemoveTemporaryObjects(Score& score, const EditSession& session, int first, int last)
{
    for (int s = std::max(first, 0); s <= last; ++s) {
        TStave* st = ScoreStave(score, s);
        if (!st)
            continue;
        bool removed = false;
        for (int i = 1; i <= ObjectCount(*st); ++i)
            if (st->objects[i].typ != otNothing && st->objects[i].has(oaTemporary)) {
                ClearObject(st->objects[i]);
                removed = true;
            }
        if (removed)
            PackStave(score, session, s, true);
    }
}

// Gives the notes of the staves their velocities. Shared dynamics are spread first; then, for a
// stave at a time, hairpin ends are added, the objects walked in packed order and the ends
// removed. During the walk cur holds the steady level, while g, f, k and b describe an open ramp:
// its start x, starting velocity, slope and target.
int AssignNoteVelocities(Score& score, const EditSession& session, int first, int last)
{
    const int copies = CopyGlobalDynamics(score, session, first, last);
    constexpr int None = INT_MAX;
    // Where a hairpin drawn over a system break goes on (the stave and x of
    // its second piece): the velocity its first piece reached at the break
    // and the one it is going to, so that the two play as one ramp.
    struct GoingOn {
        double from = 0;
        int to = 0;
    };
    // Entries are written while a stave is walked and read when the walk reaches the stave they
    // name, which works because staves are taken in rising order.
    std::map<std::pair<int, int>, GoingOn> goingOn;
    for (int s = std::max(first, 1); s <= last; ++s) {
        TStave* st = ScoreStave(score, s);
        if (!st)
            continue;
        for (int i = 1; i <= ObjectCount(*st); ++i)
            if (st->objects[i].typ == otNote)
                st->objects[i].note.velocitySet = 0;

        // A stave with no level to take over from above starts at 90.
        int cur = DynamicInForceBefore(score, s, 90);
        const int ends = AddHairpinEnds(score, session, s);

        // With g at the largest int no note lies right of it, so notes take the steady level until
        // a ramp opens.
        int g = None;
        double f = 0;
        double k = 0;
        int b = cur;   // no ramp yet: a closing end leaves the level alone
        HairpinPiece next;   // where the ramp goes on in the next system
        const auto give = [&](TScoreObject& n) {
            // A note right of the ramp's start is placed on a straight line: from 60 to 90 over a
            // width of 60 the slope is 0.5, so a note 30 past the start gets 75.
            int velocity = n.x <= g ? cur : int(RoundHalfEven((n.x - g) * k + f));
            velocity += AccentBoost(n.note, st->midiU);
            n.note.velocity = std::uint8_t(std::clamp(velocity, 0, 127));
            n.note.velocitySet = 1;
        };
        // A ramp from where the hairpin at `index` opens (at x) over its
        // width (and that of its second piece in the next system), from the
        // level in force or from where its first piece left off.
        const auto startRamp = [&](int index, int x, int width, bool louder, int level) {
            const TScoreObject& h = st->objects[index];
            g = x;
            if (const auto was = goingOn.find({s, int(h.x)}); was != goingOn.end()) {
                f = was->second.from;
                b = was->second.to;
            } else {
                f = cur;
                b = louder ? NextLouderVelocity(cur, level) : NextSofterVelocity(cur, level);
            }
            next = HairpinGoesOnIn(score, s, index);
            // The second piece's width is counted in, so the slope covers the whole hairpin. From
            // 60 to 90 over pieces of 100 and 50 the slope is 0.2: the first piece ends at 80, and
            // the second goes on from there to 90.
            if (next.stave != 0)
                width += std::abs(score.Stave(next.stave).objects[next.index].hairpin.hwid);
            // A ramp without width stays flat, which also avoids a division by zero.
            k = width != 0 ? (b - f) / width : 0;
        };
        // The ramp closes at x: the level it reached goes on.
        const auto endRamp = [&](int x) {
            if (g != None && next.stave != 0) {
                const double reached = (x - g) * k + f;
                // The key is the second piece's own stave and x, the same pair startRamp looks up.
                // The unrounded level is stored, so rounding does not make a step at the break.
                goingOn[{next.stave, int(score.Stave(next.stave).objects[next.index].x)}] = {reached, b};
                cur = int(RoundHalfEven(reached));
            } else {
                cur = b;
            }
            g = None;
            f = 0;
            k = 0;
            next = {};
        };
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            TScoreObject& o = st->objects[i];
            if (o.typ == otNote) {
                give(o);
            } else if (IsDynamicMark(o)) {
                cur = SymbolVelocity(o.sy);
                // A mark written under a note head is packed after the note
                // when its x lies right of the note's (or level with it,
                // below the stave): it acts from that note all the same.
                for (int j = i - 1; j >= 1; --j) {
                    TScoreObject& n = st->objects[j];
                    // Notes before an earlier mark or hairpin object belong to that one, so the
                    // search back ends there. A note found on the way is given its velocity a
                    // second time, replacing the first.
                    if (n.typ != otNote && IsNoteOrDynamicObject(n))
                        break;
                    if (n.typ == otNote && HeadCoversX(n, o.x))
                        give(n);
                }
            } else if (o.typ == otHairpin && o.hairpin.hwid > 0) {
                // A note at the point still sounds at the level before it.
                startRamp(i, o.x, o.hairpin.hwid, true, o.hairpin.hvol);
            } else if (o.typ == otHairpin || (o.typ == otHairpinend && IsCrescendoEnd(o))) {
                // Both cases are right-hand ends: the point of a diminuendo, whose own record lies
                // there, and the far end of a crescendo.
                endRamp(o.x);
            } else if (o.typ == otHairpinend) {
                // A diminuendo opens at its left end: its own record lies
                // at its point.
                int hairpin = 0;
                // The matching hairpin has the opposite width and lies at this end's x plus its
                // width: an end at 220 with width 80 belongs to a hairpin at 300 with width -80.
                // Its index is needed to find a piece in the next system.
                for (int j = 1; j <= ObjectCount(*st) && hairpin == 0; ++j)
                    if (const TScoreObject& h = st->objects[j];
                        h.typ == otHairpin && h.hairpin.hwid == -o.hairpin.hwid && h.x == o.x + o.hairpin.hwid)
                        hairpin = j;
                if (hairpin != 0) {
                    startRamp(hairpin, o.x, o.hairpin.hwid, false, o.hairpin.hvol);
                } else {
                    // Without its hairpin the end still opens a ramp from its own width and level,
                    // but one that is not carried over a system break.
                    g = o.x;
                    f = cur;
                    b = NextSofterVelocity(cur, o.hairpin.hvol);
                    k = o.hairpin.hwid != 0 ? double(b - cur) / o.hairpin.hwid : 0;
                    next = {};
                }
            }
        }
        // The ends come off before the next stave is handled, so they are never left for later
        // code to mistake for parts of the score.
        if (ends > 0)
            RemoveHairpinEnds(score, session, s);
    }
    if (copies > 0)
        RemoveTemporaryObjects(score, session, first, last);
    return 0;
}

// ---------------------------------------------------------------------------
// Play range and staves

bool PlayRangeHasBarsRest(Score& score, std::uint16_t page, int stave, int kind)
{
    // The stave must exist for every kind, even for those that go on to look at another part of
    // the score.
    if (!ScoreStave(score, stave))
        return false;
    StaveRange range{std::uint16_t(stave), std::uint16_t(stave)};
    // The kind chooses the staves searched: 0 the stave alone, 1 its brace group, 2 its system, 3
    // the system of the page's first stave and 4 the first system of the score. The page matters
    // for kind 3 alone.
    switch (kind) {
    case 0:
        break;
    case 1:
        range = GetBraceGroup2(score, stave);
        break;
    case 2:
        range = GetStaveGroup(score, stave);
        break;
    case 3: {
        const int top = firststaveonpage(score, page);
        if (!ScoreStave(score, top) || top < 1)
            return false;
        range = GetStaveGroup(score, top);
        break;
    }
    case 4:
        if (score.NStaves < 1)
            return false;
        range = GetStaveGroup(score, 1);
        break;
    default:
        return false;
    }
    for (int s = range.first; s <= range.last; ++s) {
        const TStave* st = ScoreStave(score, s);
        if (!st)
            continue;
        for (int i = 1; i <= ObjectCount(*st); ++i)
            if (IsMultiBarRest(st->objects[i]))
                return true;
    }
    return false;
}

bool GotoStaveObject(const Score& score, const EditSession& session, int stave, int i)
{
    if (stave < 1 || !ScoreStave(score, stave))
        return false;
    // The window moves to the stave before the object number is checked, so false can also mean
    // that the stave was reached but not the object.
    session.Window().GotoStave(stave, true);
    if (i < 1 || i > ObjectCount(score.Stave(stave)))
        return false;
    session.Window().PointAtObject(stave, i);
    return true;
}

int NoteWithin(const Score& score, int stave, int i, int d)
{
    const TStave* st = ScoreStave(score, stave);
    if (!st || i < 1 || i > ObjectCount(*st))
        return 0;
    // The distance limits the right side: from an object at 100 with d = 8, a note up to 108
    // qualifies. The first in object order is returned, not the nearest.
    const int limit = st->objects[i].x + d;
    for (int j = 1; j <= ObjectCount(*st); ++j) {
        const TScoreObject& o = st->objects[j];
        if (j != i && o.typ == otNote && (o.note.nsize == 0 || o.note.rest) && o.x <= limit)
            return j;
    }
    return 0;
}

int FirstDotsInSet(const Score& /*score*/, const TStave& stave, const ByteSet& set)
{
    // The set holds object numbers, and its lowest member on the stave decides. The type is not
    // checked, so the members should be notes.
    for (int i = 1; i <= ObjectCount(stave); ++i)
        if (set.test(std::size_t(i)))
            return stave.objects[i].note.dots;
    return 0;
}

void SetStaveNoPitchFlag(const Score& score, int stave)
{
    TStave* st = ScoreStave(score, stave);
    if (!st || stave < 1)
        return;
    // The clef kind is in the low byte of the value, so the rest is masked off before comparing. A
    // stave of one line is unpitched whatever its clef.
    const int clef = int(GetStaveClef(score, stave) & 0xFF);
    st->unpitched = st->lines == 1 || clef == ckPercussion1 || clef == ckPercussion2;
}

void SetAllNoPitchFlags(const Score& score)
{
    for (int s = 1; s <= score.NStaves; ++s)
        SetStaveNoPitchFlag(score, s);
}

std::string InstrumentName(int n)
{
    return LoadStr(FirstInstrumentNameId + n);
}

int StaveNumberInSystem(const Score& score, int stave)
{
    // Counting starts at 1: stave 7 in a system that begins at stave 5 is number 3.
    return stave - GetStaveGroup(score, stave).first + 1;
}

namespace {
// The pointer is borrowed and not deleted here, so the object must stay alive until another one or
// null is set.
StaveSizeQuestion* g_staveSizeQuestion = nullptr;
} // namespace

void SetStaveSizeQuestion(StaveSizeQuestion* question)
{
    g_staveSizeQuestion = question;
}

double AskStaveSize(double size, std::uint8_t measureUnits, std::uint8_t userLevel, std::uint8_t terminology)
{
    if (userLevel <= 1 || !g_staveSizeQuestion)
        return size;
    // The question works on a copy, so a refused answer leaves the size as it was even if the copy
    // was changed.
    double chosen = size;
    return g_staveSizeQuestion->Ask(measureUnits, terminology, chosen) ? chosen : size;
}

void InitScoreSettingDefaults(TScoreSettings& settings, std::uint8_t spacing)
{
    // Just these fields are set; the others in the record keep what they held.
    settings.proximity = 5;
    settings.fullbarrest = 1;
    settings.pnpos = 4;
    settings.spacing = spacing;
    settings.pulse = 3;
    settings.tempo = 120;
    settings.barnumfreq = 5;
    settings.barnumtype = 0;
}
