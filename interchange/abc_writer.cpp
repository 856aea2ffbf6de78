#include "interchange/abc_writer.h"

#include "interchange/abc_import.h"
#include "interchange/abc_music_line.h"
#include "model/cp1252.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/musical_state.h"
#include "model/object_creation.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/ratio.h"
#include "model/score.h"
#include "model/services.h"
#include "model/stave_scans.h"
#include "model/symbols.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "model/text_replace.h"
#include "model/time_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <set>

namespace {
namespace abc_writer_detail {

// A music line is continued on the next line of text, at a bar line, once
// it is this long.
constexpr std::size_t LineWidth = 76;

// The in-text accidentals of the music font in chord symbols.
constexpr char FontFlat = 29;
constexpr char FontSharp = 27;

bool IsMusic(const TScoreObject& o) { return ObjectKind(o.typ).endsOpening; }

bool IsPitchedNote(const TScoreObject& o) { return o.typ == otNote && !o.note.rest; }

int TimeSigNumerator(std::uint32_t packed) { return int(packed & 0xFF); }
int TimeSigDenominator(std::uint32_t packed) { return int((packed >> 8) & 0xFF); }
int TimeSigKind(std::uint32_t packed) { return int(packed >> 24); }

// The clef names of inline clef fields by clef kind.
const char* ClefName(int clef)
{
    switch (clef) {
    case ckBass: return "bass";
    case ckAlto: return "alto";
    case ckTenor: return "tenor";
    case ckNone: return "none";
    case ckPercussion1:
    case ckPercussion2: return "perc";
    default: return "treble";
    }
}

// Staves without a clef, and those with none or a percussion clef, read
// their positions as the treble clef does.
int PitchClef(int clef) { return clef == ckBass || clef == ckAlto || clef == ckTenor ? clef : ckTreble; }

// The note at stave position p under the clef: its letter, upper case from
// middle C up to the B above, lower case the octave above that, with an
// apostrophe for each octave higher still and a comma for each octave
// below middle C. A stave that sounds whole octaves from where it is written
// (an octave clef) is named where it sounds.
std::string NoteName(int p, int clef, int octaves)
{
    const int c = PitchClef(clef);
    const int pitch = int(std::lround(NoteMidiPitch(p, c, 0, -1, 0))) + 12 * octaves;
    const int octave = (pitch >= 0 ? pitch / 12 : (pitch - 11) / 12) - 5;
    std::string name(1, NoteLetter(c, p));
    if (octave >= 1) {
        name[0] = char(name[0] - 'A' + 'a');
        name.append(std::size_t(octave - 1), '\'');
    } else if (octave < 0) {
        name.append(std::size_t(-octave), ',');
    }
    return name;
}

// A length of num / den units: "" for one unit, "2", "/", "/4", "3/4" ...
std::string FractionText(long long num, long long den)
{
    const long long g = std::gcd(num, den);
    num /= g;
    den /= g;
    if (num == 1 && den == 2)
        return "/";
    if (num == 1 && den > 1)
        return "/" + std::to_string(den);
    if (den == 1 && num != 1)
        return std::to_string(num);
    if (den != 1)
        return std::to_string(num) + "/" + std::to_string(den);
    return {};
}

// The length of a note as a multiple of the unit note length: "" for one
// unit, "2", "/", "/4", "3/4" ...; with unitOnly the unit itself (the first
// note of a broken-rhythm pair).
std::string LengthText(const TNoteData& note, int unitCode, bool unitOnly)
{
    std::string text;
    if (!unitOnly) {
        // 2^(unit - duration) x (2^(dots + 1) - 1) / 2^dots, as num / den.
        const int dots = std::min<int>(note.dots, 3);
        long long num = (1LL << (dots + 1)) - 1;
        long long den = 1LL << dots;
        // A damaged file can hold any byte as the duration: past the
        // shortest value it is written as the shortest.
        const int shift = unitCode - std::min<int>(note.d, DurationCount - 1);
        if (shift >= 0)
            num <<= shift;
        else
            den <<= -shift;
        text = FractionText(num, den);
    }
    return text;
}

// Invisible rests lasting a length in crotchets, each a note value readers
// can set (a unit doubled or halved some times, dotted or not): "x6 x/" for
// six and a half units. What no such values add up to (a tuplet's share)
// ends the rests as it is.
std::string InvisibleRestsText(double crotchets, int unitCode)
{
    double units = std::ldexp(crotchets, unitCode - durCrotchet);
    std::string text;
    for (int k = 6; k >= -6 && units > 1e-6;) {
        const long long num = k >= 0 ? 1LL << k : 1;
        const long long den = k >= 0 ? 1 : 1LL << -k;
        const double value = std::ldexp(1.0, k);
        if (units + 1e-6 >= 1.5 * value) {
            text += " x" + FractionText(3 * num, 2 * den);
            units -= 1.5 * value;
        } else if (units + 1e-6 >= value) {
            text += " x" + FractionText(num, den);
            units -= value;
        } else {
            --k;
        }
    }
    if (units > 1e-6) {
        for (long long den = 1; den <= 4096; ++den) {
            const double num = units * double(den);
            if (std::abs(num - std::round(num)) < 1e-6 || den == 4096) {
                text += " x" + FractionText(std::max(1LL, std::llround(num)), den);
                break;
            }
        }
    }
    return text;
}

// The crotchets of a bar in the meter.
double BarCrotchets(std::uint32_t packed)
{
    const int num = TimeSigNumerator(packed);
    const int den = TimeSigDenominator(packed);
    if (TimeSigKind(packed) != 0 || num == 0 || den == 0)
        return 4.0;
    return 4.0 * num / den;
}

const char* BrokenMarkText(int mark)
{
    static const char* const texts[7] = {"<<<", "<<", "<", "", ">", ">>", ">>>"};
    return mark >= -3 && mark <= 3 ? texts[mark + 3] : "";
}

std::string BarLineText(int kind)
{
    switch (kind) {
    case blNormal:
    case blDotted:
    case blHalf: return " |";
    case blDouble:
    case blDoubleDotted: return " ||";
    case blRepeatStart: return " |:";
    case blRepeatEnd: return " :|";
    case blRepeatBoth: return " ::";
    case blFinal: return " |]";
    default: return "";
    }
}

const char* AccidentalText(int type)
{
    switch (type) {
    case -2: return "__";
    case -1: return "_";
    case 0: return "=";
    case 1: return "^";
    case 2: return "^^";
    // Quarter tones, as abc2midi reads them.
    case 3: return "^/";
    case -3: return "_/";
    case 4: return "^3/2";
    case -4: return "_3/2";
    default: return "";
    }
}

// The chord symbol text with the music font's flat and sharp back as "b"
// and "#".
std::string PlainChordSymbol(std::string text)
{
    for (char& c : text) {
        if (c == FontFlat)
            c = 'b';
        else if (c == FontSharp)
            c = '#';
    }
    return text;
}

// The q a reader takes for a tuplet "(p" written without one, where every
// reader takes the same whatever the meter: 3 for 2, 4 and 8, 2 for 3 and
// 6. For 5, 7 and 9 readers differ on which meters count as compound, so q
// is always written; 0 here.
int FixedDefaultTupletQ(int p)
{
    const int simple = AbcDefaultTupletSpan(p, 2);
    return simple == AbcDefaultTupletSpan(p, 3) ? simple : 0;
}

// What lasts from one stave to the next while the tune is written: the key,
// meter and clef the reader has in force, and where the first-time and
// second-time bars stand (a bracket after the repeat end that closed a
// first-time bar is the second-time bar, as playback takes it).
struct TuneState {
    int unitCode = durQuaver;
    int key = 0;
    std::uint32_t meter = PackTimeSig(4, 4);
    int clef = ckTreble;
    int clefOctave = 0;   // -1 an 8 below the clef, 1 above
    bool firstTimeOpen = false;
    bool firstTimeClosed = false;
};

// One object of a stave as the writer meets it: the stave's own (index > 0)
// or a bar line of its system's top stave (index 0).
struct StreamItem {
    const TScoreObject* object;
    int index;
};

// The font table of a source without one.
const std::array<TFont, FontTableSize>& NoFonts()
{
    static const std::array<TFont, FontTableSize> fonts{};
    return fonts;
}

// One stave written as a music line.
class StaveWriter {
public:
    // barsFrom: the top stave of the stave's system when that is another
    // stave; the bar lines and first-time and second-time brackets of a
    // system stand on its top stave and hold for every stave of it, as
    // playback takes them. barTargets: when given, the crotchets each bar of
    // the line is to last (the longest of the system's staves), a shorter
    // bar being filled with an invisible rest, so that voices keep together.
    StaveWriter(const TStave& stave, const TStave* barsFrom, TuneState& tune, const AbcScoreSource& score,
                const std::vector<double>* barTargets = nullptr)
        : tune_(tune), barTargets_(barTargets)
    {
        // A copy: chord symbols are attached to their notes in scratch bytes.
        stave_ = std::make_unique<TStave>(stave);
        AttachChordSymbols(*stave_, score.fonts ? *score.fonts : NoFonts(), score.metrics);
        if (stave.xpose % 12 == 0)
            octaves_ = stave.xpose / 12;
        BuildStream(barsFrom);
        marks_.assign(ObjectSlots, 0);
        brokenSecond_.assign(ObjectSlots, false);
        slurEnds_.assign(ObjectSlots, 0);
        MarkBrokenRhythm();
        MarkWholeBarRests(score.fullBarRest);
    }

    // The crotchets each bar of the written line lasts, the part after its
    // last bar line included.
    const std::vector<double>& BarLengths() const { return barLengths_; }

    // The music line, cut into lines of text at bar lines once long; every
    // line but the last ends in a backslash.
    std::vector<std::string> Write()
    {
        for (const StreamItem& item : stream_) {
            const TScoreObject& o = *item.object;
            const int i = item.index;
            switch (o.typ) {
            case otClef:
                Flush();
                staveClef_ = o.clef.clef;
                staveClefOctave_ = ClefOctaveSemitones(o.clef) / 12;
                WriteClefIfChanged();
                break;
            case otKeysig:
                Flush();
                if (o.keysig.ks != tune_.key && AbcKeyName(o.keysig.ks).size()) {
                    CloseGrace();
                    line_ += " [K:" + AbcKeyName(o.keysig.ks) + "]";
                    tune_.key = o.keysig.ks;
                }
                break;
            case otTimesig: {
                Flush();
                const std::uint32_t meter = PackTimeSig(o.timesig);
                if (!SameTimeSigOrKind(meter, tune_.meter)) {
                    CloseGrace();
                    line_ += " [M:" + AbcMeterText(meter) + "]";
                    tune_.meter = meter;
                }
                break;
            }
            case otBarline:
                Flush();
                CloseGrace();
                EndBar();
                accidentals_.clear();
                line_ += BarLineText(o.barline.btyp);
                breaks_.push_back(line_.size());
                if (o.barline.btyp == blRepeatEnd || o.barline.btyp == blRepeatBoth) {
                    tune_.firstTimeClosed = tune_.firstTimeOpen;
                    tune_.firstTimeOpen = false;
                }
                break;
            case otLine:
                if (VoltaBracketX(o) >= 0) {
                    Flush();
                    CloseGrace();
                    WriteEnding();
                }
                break;
            case otNote:
                if (o.note.rest) {
                    Flush();
                    WriteRest(i);
                } else {
                    if (!chord_.empty() && o.x > chordX_)
                        Flush();
                    chord_.emplace(int(o.note.p), i);
                    chordX_ = o.x;
                    last_ = i;
                    if (o.note.b_lf != 0)
                        beamed_ = true;
                }
                break;
            case otSymbolRow:
                if (o.sy == SymMultiBarRest) {
                    Flush();
                    WriteBarsOfRest(i, o.row.spare);
                }
                break;
            case otAccidental:
                Flush();
                accidentals_[int(o.accidental.ap)] = AccidentalText(o.accidental.atyp);
                lastAccidental_ = AccidentalText(o.accidental.atyp);
                break;
            default:
                break;
            }
        }
        Flush();
        CloseGrace();
        EndBar();
        return Lines();
    }

private:
    // Broken rhythm: a note alone at its x, beamed on to a partner alone at
    // its x with no rest between them, where one is a dotted unit note and the other shortened by as
    // many steps as there are dots, is written "A>B" (or "A<B").
    void MarkBrokenRhythm()
    {
        const TStave& s = *stave_;
        const int u = tune_.unitCode;
        int previousX = INT32_MIN;
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& a = s.objects[i];
            if (!IsPitchedNote(a))
                continue;
            const bool newX = a.x != previousX;
            previousX = a.x;
            const int j = a.note.b_rt;
            if (!newX || marks_[std::size_t(i)] != 0 || j == 0 || j > ObjectCount(s) || a.note.boup || a.note.bodn)
                continue;
            const TScoreObject& b = s.objects[j];
            if (!IsPitchedNote(b) || j <= i || a.note.nsize != 0 || b.note.nsize != 0
                || NotesAtXOf(s, a.x).count() != 1 || NotesAtXOf(s, b.x).count() != 1 || RestBetween(i, j))
                continue;
            int r = 0;
            if (a.note.d == u && a.note.dots >= 1 && a.note.dots <= 3 && b.note.dots == 0
                && b.note.d == u + a.note.dots)
                r = a.note.dots;
            else if (a.note.d != u && b.note.d == u && b.note.dots >= 1 && b.note.dots <= 3 && a.note.dots == 0
                     && a.note.d == u + b.note.dots)
                r = -b.note.dots;
            if (r == 0)
                continue;
            marks_[std::size_t(i)] = r;
            marks_[std::size_t(j)] = -r;
            brokenSecond_[std::size_t(j)] = true;
        }
    }

    // A rest stands between the objects i and j: a beam may reach over it,
    // a broken rhythm may not (it would change the rest).
    bool RestBetween(int i, int j) const
    {
        for (int k = i + 1; k < j; ++k)
            if (stave_->objects[k].typ == otNote && stave_->objects[k].note.rest)
                return true;
        return false;
    }

    // The stave's objects with the bar lines of its system's top stave
    // merged in by x, but for those the stave has one of its own near; and,
    // on a stave without brackets of its own, the top stave's first-time and
    // second-time brackets before the first note or rest at or right of
    // where each begins.
    void BuildStream(const TStave* barsFrom)
    {
        const TStave& s = *stave_;
        std::vector<const TScoreObject*> bars;
        std::vector<const TScoreObject*> brackets;
        const auto hasBrackets = [](const TStave& t) {
            for (int i = 1; i <= ObjectCount(t); ++i)
                if (VoltaBracketX(t.objects[i]) >= 0)
                    return true;
            return false;
        };
        if (barsFrom) {
            const bool ownBrackets = hasBrackets(s);
            for (int i = 1; i <= ObjectCount(*barsFrom); ++i) {
                const TScoreObject& o = barsFrom->objects[i];
                if (o.typ == otBarline && NoBarlineNear(s, o.x))
                    bars.push_back(&o);
                else if (!ownBrackets && VoltaBracketX(o) >= 0)
                    brackets.push_back(&o);
            }
        }
        std::size_t next = 0;
        for (int i = 1; i <= ObjectCount(s); ++i) {
            while (next < bars.size() && bars[next]->x < s.objects[i].x)
                stream_.push_back({bars[next++], 0});
            stream_.push_back({&s.objects[i], i});
        }
        while (next < bars.size())
            stream_.push_back({bars[next++], 0});
        std::size_t at = 0;
        for (const TScoreObject* bracket : brackets) {
            const int x = VoltaBracketX(*bracket);
            while (at < stream_.size()
                   && !((stream_[at].object->typ == otNote
                         || (stream_[at].object->typ == otSymbolRow && stream_[at].object->sy == SymMultiBarRest))
                        && stream_[at].object->x >= x))
                ++at;
            stream_.insert(stream_.begin() + std::ptrdiff_t(at), {bracket, 0});
            ++at;
        }
    }

    // The end of a bar: filled to its target with an invisible rest when
    // the line has targets, and its length kept.
    void EndBar()
    {
        if (barTargets_ && barLengths_.size() < barTargets_->size()) {
            const double missing = (*barTargets_)[barLengths_.size()] - barLength_;
            if (missing > 1e-6) {
                line_ += InvisibleRestsText(missing, tune_.unitCode);
                barLength_ += missing;
            }
        }
        barLengths_.push_back(barLength_);
        barLength_ = 0;
    }

    // "[1" or "[2" at the bracket of a first-time or second-time bar.
    void WriteEnding()
    {
        if (tune_.firstTimeClosed) {
            tune_.firstTimeClosed = false;
            line_ += line_.empty() || line_.back() == '|' || line_.back() == ':' ? "[2" : " [2";
        } else {
            tune_.firstTimeOpen = true;
            line_ += line_.empty() || line_.back() == '|' || line_.back() == ':' ? "[1" : " [1";
        }
    }

    // The tie or slur a note starts: a tie link to a note of the same
    // position ties them (as playback holds them as one note); to another
    // position later on the stave it is a slur, written "(" here and ")"
    // after the note it ends on. "-" for a tie, "(" for a slur, else "".
    std::string TieOrSlurStart(int k)
    {
        const TScoreObject& o = stave_->objects[k];
        const int partner = o.note.t_rt;
        if (partner == 0)
            return {};
        if (partner == CrossSystemTie)
            return "-";
        if (partner > ObjectCount(*stave_) || stave_->objects[partner].typ != otNote
            || stave_->objects[partner].note.rest)
            return {};
        const TScoreObject& end = stave_->objects[partner];
        if (end.note.p == o.note.p)
            return "-";
        if (partner <= k || end.x <= o.x)
            return {};
        ++slurEnds_[std::size_t(partner)];
        return "(";
    }

    // The ")" of the slurs that end on the objects.
    std::string SlurEnds(const std::vector<int>& objects) const
    {
        int ends = 0;
        for (int k : objects)
            ends += slurEnds_[std::size_t(k)];
        return std::string(std::size_t(ends), ')');
    }

    // An octave clef is written as ABC writes it ("treble-8"): the notes
    // are named where they stand and sound an octave from there.
    void WriteClefIfChanged()
    {
        if (staveClef_ == tune_.clef && staveClefOctave_ == tune_.clefOctave)
            return;
        CloseGrace();
        line_ += std::string(" [K:clef=") + ClefName(staveClef_)
               + (staveClefOctave_ < 0 ? "-8" : staveClefOctave_ > 0 ? "+8" : "") + "]";
        tune_.clef = staveClef_;
        tune_.clefOctave = staveClefOctave_;
    }

    void CloseGrace()
    {
        if (inGrace_)
            line_ += "}";
        inGrace_ = false;
    }

    // What comes before a note, a chord or a rest: the clef field when the
    // reader's clef is not the stave's, the blank (none after a note it is
    // beamed to), the chord symbol, the tuplet mark and the grace braces.
    void WriteLead(int o, bool beamed)
    {
        const TScoreObject& n = stave_->objects[o];
        const bool grace = !n.note.rest && n.note.nsize != 0;
        if (!grace || !inGrace_)
            WriteClefIfChanged();
        // A ratio without its second number times the notes as written.
        const bool tupletStarts = tupletCountdown_ == 0 && RatioFirst(n.note.dm) != 0 && RatioSecond(n.note.dm) != 0
                                  && !SameFraction(n.note.dm, kDefaultRatio);
        // A grace group is written close to the note it leads to.
        const bool closed = inGrace_ && !grace;
        if (closed)
            CloseGrace();
        if (!beamed && !closed && !(grace && inGrace_) && !line_.empty())
            line_ += " ";
        if (!grace)
            line_ += PlainChordSymbol(NoteChordSymbolText(*stave_, n.x));
        if (tupletStarts)
            line_ += TupletText(o);
        if (grace && !inGrace_) {
            line_ += "{";
            inGrace_ = true;
        }
    }

    // The end of a note, chord or rest: a tuplet counts it.
    void EndEvent()
    {
        if (tupletCountdown_ > 0)
            --tupletCountdown_;
    }

    void WriteRest(int o)
    {
        if (wholeBarRests_[std::size_t(o)]) {
            WriteBarsOfRest(o, 1);
            return;
        }
        const TScoreObject& r = stave_->objects[o];
        CloseGrace();
        WriteLead(o, false);
        line_ += r.has(oaInvisible) ? "x" : "z";
        line_ += LengthText(r.note, tune_.unitCode, false);
        barLength_ += NoteLength(r.note);
        line_ += SlurEnds({o});
        EndEvent();
    }

    // "Z", or "Z" and the count for more than one bar: rests as long as
    // their bars in any meter.
    void WriteBarsOfRest(int o, int bars)
    {
        CloseGrace();
        WriteClefIfChanged();
        if (!line_.empty())
            line_ += " ";
        line_ += PlainChordSymbol(NoteChordSymbolText(*stave_, stave_->objects[o].x));
        line_ += bars > 1 ? "Z" + std::to_string(bars) : "Z";
        barLength_ += bars * BarCrotchets(tune_.meter);
        EndEvent();
    }

    // A rest of the score's full-bar value alone in its bar (the only note
    // or rest between two bar lines, the second there) lasts the whole bar,
    // as it plays.
    void MarkWholeBarRests(int fullBarRest)
    {
        wholeBarRests_.assign(ObjectSlots, false);
        int notes = 0;
        int rest = 0;
        for (const StreamItem& item : stream_) {
            const TScoreObject& o = *item.object;
            const int i = item.index;
            if (o.typ == otNote) {
                ++notes;
                if (o.note.rest && o.note.d == fullBarRest && o.note.dots == 0)
                    rest = i;
            } else if (o.typ == otSymbolRow && o.sy == SymMultiBarRest) {
                notes += 2;   // the bar holds its own count of bars
            } else if (o.typ == otBarline) {
                if (notes == 1 && rest != 0)
                    wholeBarRests_[std::size_t(rest)] = true;
                notes = 0;
                rest = 0;
            }
        }
    }

    // The accidental for a note at position p: the one written for that
    // position, else, for a single note, the last one met.
    std::string TakeAccidental(int p, bool single)
    {
        auto found = accidentals_.find(p);
        if (found != accidentals_.end())
            return found->second;
        return single ? lastAccidental_ : std::string();
    }

    // The notes collected at one x: a note, or a chord whose notes each
    // have their own length and tie.
    void Flush()
    {
        if (chord_.empty())
            return;
        WriteLead(last_, beamed_);
        // A chord lasts as long as its first note, as readers play it; grace
        // notes take no time of the bar.
        if (stave_->objects[last_].note.nsize == 0)
            barLength_ += NoteLength(stave_->objects[chord_.begin()->second].note);
        const bool second = brokenSecond_[std::size_t(last_)];
        std::vector<int> members;
        std::map<int, std::string> tieOf;
        for (const auto& [p, k] : chord_) {
            members.push_back(k);
            const std::string start = TieOrSlurStart(k);
            if (start == "(")
                line_ += start;
            else
                tieOf[p] = start;
        }
        if (chord_.size() == 1) {
            const auto [p, k] = *chord_.begin();
            const int mark = marks_[std::size_t(last_)];
            line_ += TakeAccidental(p, true) + NoteName(p, staveClef_, octaves_);
            if (!second)
                line_ += LengthText(stave_->objects[k].note, tune_.unitCode, mark != 0);
            line_ += tieOf[p];
            if (!second)
                line_ += BrokenMarkText(mark);
        } else {
            line_ += "[";
            for (const auto& [p, k] : chord_) {
                line_ += TakeAccidental(p, false) + NoteName(p, staveClef_, octaves_);
                line_ += LengthText(stave_->objects[k].note, tune_.unitCode, false) + tieOf[p];
            }
            line_ += "]";
        }
        line_ += SlurEnds(members);
        chord_.clear();
        accidentals_.clear();
        lastAccidental_.clear();
        beamed_ = false;
        EndEvent();
    }

    // "(p", "(p:q" or "(p:q:r" for the tuplet that starts at object a, and
    // the count of its notes and rests.
    std::string TupletText(int a)
    {
        const TStave& s = *stave_;
        const PackedRatio ratio = ReduceFraction(s.objects[a].note.dm);
        const int p = RatioFirst(ratio);
        const int q = RatioSecond(ratio);
        int count = 1;
        int lastX = s.objects[a].x;
        for (int i = a + 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ != otNote)
                continue;
            if (ReduceFraction(o.note.dm) != ratio)
                break;
            if (o.x > lastX)
                ++count;
            lastX = o.x;
        }
        std::string text = "(" + std::to_string(p);
        if (count != p)
            text += ":" + std::to_string(q) + ":" + std::to_string(count);
        else if (q != FixedDefaultTupletQ(p))
            text += ":" + std::to_string(q);
        tupletCountdown_ = count;
        return text;
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::string current;
        std::size_t start = 0;
        std::vector<std::size_t> cuts = breaks_;
        cuts.push_back(line_.size());
        for (std::size_t cut : cuts) {
            if (cut < start)
                continue;
            const std::string piece = line_.substr(start, cut - start);
            if (!current.empty() && current.size() + piece.size() > LineWidth) {
                lines.push_back(current + " \\");
                current = piece;
            } else {
                current += piece;
            }
            start = cut;
        }
        lines.push_back(current);
        // Every line of text starts with its music, not a blank.
        for (std::string& line : lines)
            line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
        return lines;
    }

    TuneState& tune_;
    const std::vector<double>* barTargets_;
    double barLength_ = 0;
    std::vector<double> barLengths_;
    std::unique_ptr<TStave> stave_;
    int octaves_ = 0;   // whole octaves the stave sounds from where it is written
    std::vector<int> marks_;
    std::vector<bool> brokenSecond_;
    std::vector<bool> wholeBarRests_;
    std::string line_;
    std::vector<std::size_t> breaks_;
    std::vector<StreamItem> stream_;
    std::vector<int> slurEnds_;
    std::map<int, int> chord_;   // position to object
    int chordX_ = 0;
    int last_ = 0;
    bool beamed_ = false;
    bool inGrace_ = false;
    int tupletCountdown_ = 0;
    int staveClef_ = ckTreble;
    int staveClefOctave_ = 0;
    std::map<int, std::string> accidentals_;
    std::string lastAccidental_;
};

// The object of the type that stands before the stave's first music; null
// when none does.
const TScoreObject* OpeningObject(const TStave& s, int type)
{
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (IsMusic(o))
            break;
        if (o.typ == type)
            return &o;
    }
    return nullptr;
}

std::uint32_t OpeningTimeSig(const TStave& s)
{
    const TScoreObject* o = OpeningObject(s, otTimesig);
    return o ? PackTimeSig(o->timesig) : PackTimeSig(4, 4);
}

int OpeningKey(const TStave& s)
{
    const TScoreObject* o = OpeningObject(s, otKeysig);
    return o ? o->keysig.ks : 0;
}

int OpeningClef(const TStave& s)
{
    const TScoreObject* o = OpeningObject(s, otClef);
    return o ? int(o->clef.clef) : int(ckTreble);
}

bool HoldsNotesOrRests(const TStave& s)
{
    for (int i = 1; i <= ObjectCount(s); ++i)
        if (s.objects[i].typ == otNote || (s.objects[i].typ == otSymbolRow && s.objects[i].sy == SymMultiBarRest))
            return true;
    return false;
}

// The stave the tune's header describes: the first that holds notes or
// rests, else the first.
const TStave* HeaderStave(const AbcScoreSource& score)
{
    const TStave* first = nullptr;
    for (const TStave* s : score.staves) {
        if (!s)
            continue;
        if (HoldsNotesOrRests(*s))
            return s;
        first = first ? first : s;
    }
    return first;
}

// The systems of the score: runs of staves (indexes into the source) that
// share a top stave.
std::vector<std::vector<std::size_t>> SystemsOf(const AbcScoreSource& score)
{
    std::vector<std::vector<std::size_t>> systems;
    std::size_t currentTop = SIZE_MAX;
    for (std::size_t n = 0; n < score.staves.size(); ++n) {
        if (!score.staves[n])
            continue;
        const std::size_t top = n < score.systemTops.size() ? score.systemTops[n] : n;
        if (systems.empty() || top != currentTop)
            systems.emplace_back();
        currentTop = top;
        systems.back().push_back(n);
    }
    return systems;
}

// The %%score line of the voices, from the staves of a system that has them
// all: braced staves in braces, a bar line between staves whose bar lines
// are drawn through; empty when the system has neither.
std::string ScoreDirective(const AbcScoreSource& score, const std::vector<std::size_t>& system)
{
    std::string text;
    bool grouped = false;
    bool inBrace = false;
    for (std::size_t k = 0; k < system.size(); ++k) {
        const TStave& s = *score.staves[system[k]];
        const bool last = k + 1 == system.size();
        if (!inBrace && s.brace && !last) {
            text += "{";
            inBrace = true;
            grouped = true;
        }
        text += std::to_string(k + 1);
        if (inBrace && (!s.brace || last)) {
            text += "}";
            inBrace = false;
        }
        if (!last) {
            grouped = grouped || s.bthru;
            text += s.bthru ? " | " : " ";
        }
    }
    return grouped ? "%%score " + text : std::string();
}

} // namespace abc_writer_detail
} // namespace

using namespace abc_writer_detail;

std::string AbcKeyName(int key)
{
    static const char* const names[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                          "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
    return key >= -7 && key <= 7 ? names[key + 7] : "";
}

std::string AbcMeterText(std::uint32_t packed)
{
    switch (TimeSigKind(packed)) {
    case 1: return "C";
    case 2: return "C|";
    case 0: return std::to_string(TimeSigNumerator(packed)) + "/" + std::to_string(TimeSigDenominator(packed));
    default: return "";
    }
}

int DefaultAbcUnitLength(std::uint32_t packed)
{
    const int num = TimeSigNumerator(packed);
    const int den = TimeSigDenominator(packed);
    if (TimeSigKind(packed) != 0 || num == 0 || den == 0 || 4 * num >= 3 * den)
        return durQuaver;
    return durSemiquaver;
}

int UnitLengthCodeOfText(const std::string& text)
{
    if (text == "1/2")
        return durMinim;
    if (text == "1/4")
        return durCrotchet;
    if (text == "1/16")
        return durSemiquaver;
    if (text == "1/32")
        return durDemisemiquaver;
    return durQuaver;
}

std::uint32_t AbcFirstTimeSig(const AbcScoreSource& score)
{
    const TStave* s = HeaderStave(score);
    return s ? OpeningTimeSig(*s) : PackTimeSig(4, 4);
}

int AbcFirstKey(const AbcScoreSource& score)
{
    const TStave* s = HeaderStave(score);
    return s ? OpeningKey(*s) : 0;
}

bool AbcPipeMusic(const AbcScoreSource& score)
{
    const TStave* s = HeaderStave(score);
    return score.bagpipe || (s && s->pipeStyle == BagpipePipeStyle);
}

namespace {

// A field line: "%" starts a comment in ABC, so a text's own "%" is written
// "\%", which readers take back as "%".
std::string FieldLine(char field, std::string text)
{
    ReplaceAll(text, "%", "\\%");
    return std::string(1, field) + ":" + text;
}

// A score of several staves a system: each stave position of the systems is
// a voice of its own, V:1 the top staves, V:2 the next ..., declared with the
// clef each starts in, and each system is written as one line of every voice
// in turn, so readers play the staves of a system together and set them as
// one system. A system without a stave at some position gives that voice
// invisible rests for its bars, and every bar of a voice is filled to the
// length of the system's longest, as playback times the staves of a system
// together.
void WriteVoices(const AbcScoreSource& score, const std::vector<std::vector<std::size_t>>& systems,
                 const std::vector<std::size_t>& fullest, const TuneState& start, std::vector<std::string>& lines)
{
    const std::size_t voices = fullest.size();
    const std::string directive = ScoreDirective(score, fullest);
    if (!directive.empty())
        lines.push_back(directive);
    std::vector<TuneState> states(voices, start);
    for (std::size_t k = 0; k < voices; ++k) {
        for (const std::vector<std::size_t>& system : systems)
            if (k < system.size()) {
                states[k].clef = OpeningClef(*score.staves[system[k]]);
                break;
            }
        lines.push_back("V:" + std::to_string(k + 1) + " clef=" + ClefName(states[k].clef));
    }
    const auto empty = std::make_unique<TStave>();
    InitStave(*empty);
    for (const std::vector<std::size_t>& system : systems) {
        const TStave* top = score.staves[system.front()];
        const auto staveOf = [&](std::size_t k) { return k < system.size() ? score.staves[system[k]] : empty.get(); };
        // The bars of the system last as long as their longest stave.
        std::vector<double> targets;
        for (std::size_t k = 0; k < voices; ++k) {
            TuneState trial = states[k];
            StaveWriter writer(*staveOf(k), k == 0 ? nullptr : top, trial, score);
            writer.Write();
            const std::vector<double>& lengths = writer.BarLengths();
            targets.resize(std::max(targets.size(), lengths.size()), 0.0);
            for (std::size_t b = 0; b < lengths.size(); ++b)
                targets[b] = std::max(targets[b], lengths[b]);
        }
        for (std::size_t k = 0; k < voices; ++k) {
            std::vector<std::string> music =
                StaveWriter(*staveOf(k), k == 0 ? nullptr : top, states[k], score, &targets).Write();
            if (music.size() == 1 && music.front().empty())
                continue;
            music.front() = "[V:" + std::to_string(k + 1) + "] " + music.front();
            for (std::string& line : music)
                if (!line.empty())
                    lines.push_back(std::move(line));
        }
    }
}

} // namespace

std::vector<std::string> WriteAbcTune(const AbcScoreSource& score, const AbcTuneFields& fields)
{
    std::vector<std::string> lines;
    lines.push_back("X:" + std::to_string(fields.number));
    if (!fields.title.empty())
        lines.push_back(FieldLine('T', fields.title));
    if (!fields.composer.empty())
        lines.push_back(FieldLine('C', fields.composer));
    // The stored texts by their place in "TCGZAORDBF", in the order written.
    for (int k : {4, 3, 2, 5, 6, 7, 8, 9}) {
        const std::string& text = score.headerTexts[std::size_t(k)];
        if (!text.empty())
            lines.push_back(FieldLine("TCGZAORDBF"[k], text));
    }
    const std::uint32_t meter = AbcFirstTimeSig(score);
    lines.push_back("M:" + AbcMeterText(meter));
    const int unit = UnitLengthCodeOfText(fields.unitLength);
    if (unit != DefaultAbcUnitLength(meter))
        lines.push_back("L:1/" + std::to_string(1 << (unit - 1)));
    if (fields.withTempo && score.tempo > 0)
        lines.push_back("Q:1/4=" + std::to_string(score.tempo));
    lines.push_back("K:" + fields.key);

    TuneState tune;
    tune.unitCode = unit;
    tune.key = AbcFirstKey(score);
    tune.meter = meter;
    const std::vector<std::vector<std::size_t>> systems = SystemsOf(score);
    std::size_t voices = 0;
    const std::vector<std::size_t>* fullest = nullptr;
    for (const std::vector<std::size_t>& system : systems)
        if (system.size() > voices) {
            voices = system.size();
            fullest = &system;
        }
    if (voices <= 1) {
        for (const std::vector<std::size_t>& system : systems)
            // An empty line would end the tune.
            for (std::string& line : StaveWriter(*score.staves[system.front()], nullptr, tune, score).Write())
                if (!line.empty())
                    lines.push_back(std::move(line));
    } else {
        WriteVoices(score, systems, *fullest, tune, lines);
    }
    lines.push_back(" ");
    lines.push_back("%%abc-creator Scorvane 6 " + score.versionText);
    // The score's texts are in the program's code page, with codes of its
    // own for the signs and hard spaces they hold; the tune has the
    // characters they stand for, in UTF-8, and says so when it holds more
    // than ASCII.
    bool ascii = true;
    for (std::string& line : lines) {
        line = ScoreTextToUtf8(line);
        ascii = ascii && std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; });
    }
    if (!ascii)
        lines.insert(lines.begin() + 1, "%%abc-charset utf-8");
    return lines;
}

AbcScoreSource AbcSourceOfScore(const Score& score, const FrameSettings& frame)
{
    AbcScoreSource source;
    std::map<int, std::size_t> indexOf;
    for (int n = 1; n <= score.NStaves; ++n) {
        if (!score.Staves[n])
            continue;
        indexOf[n] = source.staves.size();
        source.staves.push_back(score.Staves[n].get());
        const auto top = indexOf.find(SystemTopOf(score, n));
        source.systemTops.push_back(top != indexOf.end() ? top->second : indexOf[n]);
    }
    source.fullBarRest = score.ScoreSettings.fullbarrest;
    source.headerTexts = score.ScoreSettings.ABCHeaderTextFields;
    source.fonts = &score.FontTable;
    source.metrics = GetTextMetrics();
    source.bagpipe = score.ScoreSettings.bagpipe;
    // As playback plays it: the fixed tempo, else the first tempo mark.
    if (score.ScoreSettings.tempo > 0) {
        source.tempo = score.ScoreSettings.tempo;
    } else {
        for (const TStave* s : source.staves) {
            for (int i = 1; i <= ObjectCount(*s) && source.tempo == 0; ++i) {
                const TScoreObject& o = s->objects[i];
                if (o.typ == otTempo && !o.tempo.trel)
                    source.tempo = TempoValue(o.tempo);
            }
            if (source.tempo != 0)
                break;
        }
    }
    source.versionText = frame.InternalVersionText.empty()
                             ? "Internal version : " + VersionToText(std::uint64_t(ProgramFileVersion(frame)))
                             : frame.InternalVersionText;
    return source;
}
