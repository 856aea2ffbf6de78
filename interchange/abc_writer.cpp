#include "interchange/abc_writer.h"

#include "interchange/abc_header.h"
#include "interchange/abc_import.h"
#include "interchange/abc_music_line.h"
#include "model/cp1252.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/beam_links.h"
#include "model/groups.h"
#include "model/hairpins.h"
#include "model/horizontal_measures.h"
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
#include "model/text_objects.h"
#include "model/time_text.h"
#include "model/utilities.h"
#include "playback/octave_lines.h"
#include "playback/performance_timing.h"
#include "playback/stem_timing.h"
#include "playback/timed_events.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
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
// below middle C; octaves higher or lower where an octave sign moves it.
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

// The length of a note of duration code d with its dots in units of the
// note value unitCode: 2^(unit - d) x (2^(dots + 1) - 1) / 2^dots, as num
// and den (not reduced).
std::pair<long long, long long> NoteUnits(int d, int dots, int unitCode)
{
    long long num = (1LL << (dots + 1)) - 1;
    long long den = 1LL << dots;
    const int shift = unitCode - d;
    if (shift >= 0)
        num <<= shift;
    else
        den <<= -shift;
    return {num, den};
}

// The length of a note as a multiple of the unit note length: "" for one
// unit, "2", "/", "/4", "3/4" ...; with unitOnly the unit itself (the first
// note of a broken-rhythm pair).
std::string LengthText(const TNoteData& note, int unitCode, bool unitOnly)
{
    if (unitOnly)
        return {};
    // A damaged file can hold any byte as the duration: past the shortest
    // value it is written as the shortest.
    const auto [num, den] = NoteUnits(std::min<int>(note.d, DurationCount - 1), std::min<int>(note.dots, 3), unitCode);
    return FractionText(num, den);
}

// The lengths, longest first, of rests that add up to num/den units (den a
// power of two), each a note value readers can set: a unit doubled or
// halved some times, dotted or not, none longer than 96 units; as num and
// den of the unit.
std::vector<std::pair<long long, long long>> PlainRestLengths(long long num, long long den)
{
    std::vector<std::pair<long long, long long>> lengths;
    // In 1/den of a unit: each value 2^k units.
    for (int k = 6; num > 0;) {
        const long long value = k >= 0 ? den << k : den >> -k;
        if (value % 2 == 0 && num >= value + value / 2) {
            lengths.emplace_back(value + value / 2, den);
            num -= value + value / 2;
        } else if (num >= value) {
            lengths.emplace_back(value, den);
            num -= value;
        } else {
            --k;
        }
    }
    return lengths;
}

// Rests lasting a length in crotchets, each a length ABC writes: " x6 x/"
// for six and a half units of invisible rest (rest 'x'), " z6" for six of
// rest ('z'). A length that holds a share of a tuplet (a third of a quaver)
// is rests of the tuplet it is a share of, written with their ratio and
// count: " (3:2:1x" for a third of a quaver at a unit of a quaver. What no
// tuplet of up to nine notes holds is taken to the nearest sixty-fourth of
// the unit.
std::string RestsText(double crotchets, int unitCode, char rest = 'x')
{
    const double units = std::ldexp(crotchets, unitCode - durCrotchet);
    // The length as the fraction with the least denominator that is a
    // power of two times 1, 3, 5, 7 or 9.
    long long num = std::llround(units * 64);
    long long den = 64;
    bool found = false;
    for (int twos = 0; twos <= 12 && !found; ++twos)
        for (long long odd : {1, 3, 5, 7, 9})
            if (const double n = units * double(odd << twos); std::abs(n - std::round(n)) < 1e-6) {
                num = std::llround(n);
                den = odd << twos;
                found = true;
                break;
            }
    if (num <= 0)
        return {};
    long long odd = den;
    while (odd % 2 == 0)
        odd /= 2;
    std::string text;
    if (odd == 1) {
        for (const auto& [n, d] : PlainRestLengths(num, den))
            text += std::string(" ") + rest + FractionText(n, d);
        return text;
    }
    // p notes in the time of q, q the power of two below p: the rests as
    // written are p/q of the length, a whole number of halvings of the
    // unit; a tuplet of them at most nine rests.
    const long long q = odd == 3 ? 2 : odd == 9 ? 8 : 4;
    const std::vector<std::pair<long long, long long>> lengths = PlainRestLengths(num, den / odd * q);
    for (std::size_t at = 0; at < lengths.size(); at += 9) {
        const std::size_t count = std::min<std::size_t>(9, lengths.size() - at);
        text += " (" + std::to_string(odd) + ":" + std::to_string(q) + ":" + std::to_string(count);
        for (std::size_t k = at; k < at + count; ++k)
            text += (k == at ? std::string(1, rest) : std::string(" ") + rest)
                    + FractionText(lengths[k].first, lengths[k].second);
    }
    return text;
}

// The note values readers can set that add up to a length in crotchets,
// longest first, as num and den of the unit; none when no such values do
// (a share of a tuplet).
std::vector<std::pair<long long, long long>> PlainLengths(double crotchets, int unitCode)
{
    const double units = std::ldexp(crotchets, unitCode - durCrotchet);
    const long long num = std::llround(units * 64);
    if (num <= 0 || std::abs(units * 64 - double(num)) > 1e-6)
        return {};
    return PlainRestLengths(num, 64);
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

// The decorations ABC has for the score's symbols, by symbol code: what
// the import reads back as the same symbol where it reads it (the
// sforzando and forzato, which abcm2ps does not know, as sforzato).
struct SymbolDecoration {
    std::uint8_t code;
    const char* text;
};
constexpr SymbolDecoration SymbolDecorations[] = {
    {65, "!fermata!"},     {66, "!invertedfermata!"}, {71, "."},              {73, "!wedge!"},
    {74, "!wedge!"},       {75, "!marcato!"},         {221, "!marcato!"},     {76, "!accent!"},
    {78, "!tenuto!"},      {166, "!trill!"},          {136, "~"},             {129, "!uppermordent!"},
    {130, "!lowermordent!"}, {126, "!upbow!"},        {127, "!downbow!"},     {125, "!breath!"},
    {115, "!coda!"},       {116, "!segno!"},          {158, "!segno!"},       {213, "!D.C.!"},
    {214, "!D.S.!"},       {133, "!open!"},           {244, "!0!"},           {245, "!1!"},
    {246, "!2!"},          {247, "!3!"},              {248, "!4!"},           {249, "!5!"},
    {159, "!ppp!"},        {138, "!pp!"},             {139, "!p!"},           {140, "!mp!"},
    {141, "!mf!"},         {142, "!f!"},              {143, "!ff!"},          {160, "!fff!"},
    {144, "!sfz!"},        {145, "!sfz!"},            {167, "!sfz!"},
};

// The decoration of a symbol (a row, a single glyph or a dynamic) or an
// arpeggio; null for none.
const char* DecorationOf(const TScoreObject& o)
{
    if (o.typ == otOther)
        return "!arpeggio!";
    if (o.typ != otSymbolRow && o.typ != otSymbol && o.typ != otDynamic)
        return nullptr;
    for (const SymbolDecoration& d : SymbolDecorations)
        if (d.code == o.sy)
            return d.text;
    return nullptr;
}

// The decorations of a note's own staccato and accent.
std::vector<std::string> NoteDecorations(const TNoteData& n)
{
    std::vector<std::string> marks;
    switch (n.emp) {
    case 1: case 4: marks.push_back("!tenuto!"); break;
    case 2: case 5: marks.push_back("!accent!"); break;
    case 3: case 6: marks.push_back("!marcato!"); break;
    default: break;
    }
    if (n.stac == 1 || n.stac == 3)
        marks.push_back(".");
    else if (n.stac == 2 || n.stac == 4)
        marks.push_back("!wedge!");
    return marks;
}

// No accidental: the key's.
constexpr int NoAccidental = 127;
// An accidental told before a new key in the bar, which readers hear
// differently after it.
constexpr int ToldBeforeTheKey = 126;

std::array<int, 256> NoAccidentals()
{
    std::array<int, 256> none;
    none.fill(NoAccidental);
    return none;
}

// The chord symbol text with the music font's flat and sharp back as "b"
// and "#". A backslash is written "\\" and a quote "\"", so that neither
// closes the name early: the notes after it stay notes.
std::string PlainChordSymbol(std::string text)
{
    for (char& c : text) {
        if (c == FontFlat)
            c = 'b';
        else if (c == FontSharp)
            c = '#';
    }
    ReplaceAll(text, "\\", "\\\\");
    ReplaceAll(text, "\"", "\\\"");
    return text;
}

// The value of a Q: field for a tempo in crotchets per minute: the mark's
// own beat and count ("3/8=60") when they give that tempo exactly, else
// "1/4=" and the tempo.
std::string TempoFieldText(const TTempoData& mark, int tempo)
{
    if (!mark.trel && mark.tdur <= durHemidemisemiquaver && mark.tdots < DotFactor.size()) {
        const double exact = mark.tbpm * NoteValueFactor[mark.tdur] * DotFactor[mark.tdots];
        if (exact == double(tempo)) {
            // The beat in whole notes.
            const auto [num, den] = NoteUnits(mark.tdur, mark.tdots, durSemibreve);
            const long long g = std::gcd(num, den);
            return std::to_string(num / g) + "/" + std::to_string(den / g) + "=" + std::to_string(mark.tbpm);
        }
    }
    return "1/4=" + std::to_string(tempo);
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
    // The tempo the reader plays at (0: none written), and the one a
    // relative mark takes as its base where no mark stands before it on its
    // stave, as playback takes it: the tempo the music opens at.
    int tempo = 0;
    int startingTempo = 120;
    // The semitones the reader sounds the notes from where they are
    // written: the stave's transposition (transpose=, which abc2midi plays).
    int transpose = 0;
    // The tempo marks of the top staves are written where they stand.
    bool tempoMarks = false;
};

// The key a stave plays in before any key signature of its own: two sharps
// on a stave in the pipes' style (the chanter's C and F sharp), else none.
int ImpliedKey(const TStave& stave) { return stave.pipeStyle == BagpipePipeStyle ? 2 : 0; }

// One object of a stave as the writer meets it: the stave's own (index > 0)
// or a bar line of its system's top stave (index 0).
struct StreamItem {
    const TScoreObject* object;
    int index;
};

// Which notes of a stave a writer writes: on a stave that holds two voices
// in rhythms of their own (playback::LowerVoiceNotes), the upper voice is
// every note but the lower voice's, and the lower voice a line of its own.
enum class VoicePart { Upper, Lower };

// Where the notes and rests of a written line start, by x: the bar (counted
// from the line's first) and the crotchets into it.
using StartTimes = std::map<int, std::pair<std::size_t, double>>;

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
    // part: the stave's upper voice (all its notes on a stave of one voice)
    // or its lower one, whose notes start with the upper voice's notes at
    // their x (alignTo: where those start), as playback times them.
    // timing: when given, where the stave's music starts as the score
    // plays its system (AbcScoreSource::timing). alone: the stave is a
    // system of its own, whose bars are timed by nothing else.
    StaveWriter(const TStave& stave, const TStave* barsFrom, TuneState& tune, const AbcScoreSource& score,
                const std::vector<double>* barTargets = nullptr, VoicePart part = VoicePart::Upper,
                const StartTimes* alignTo = nullptr, const AbcStaveTiming* timing = nullptr, bool alone = true)
        : tune_(tune), part_(part), alignTo_(alignTo), timing_(timing), barTargets_(barTargets), alone_(alone)
    {
        // A copy: chord symbols are attached to their notes in scratch bytes.
        // Of the slots the stave uses only: a whole record copied for each
        // stave would bring every page of every stave into memory.
        stave_ = CopyOfUsedSlots(stave);
        AttachChordSymbols(*stave_, score.fonts ? *score.fonts : NoFonts(), score.metrics);
        octaveShifts_ = OctaveShifts(*stave_, &octaveSigns_);
        // The voices as the tune's voices are told apart (TuneVoices), on
        // the stave as it stands.
        lowerNotes_ = playback::LowerVoiceNotes(*stave_, barsFrom);
        LineUpColumns(score.proximity);
        barsFrom_ = barsFrom;
        if (const auto at = std::find(score.staves.begin(), score.staves.end(), &stave); at != score.staves.end()) {
            const auto k = std::size_t(at - score.staves.begin());
            if (k < score.hairpinsGoingOnFrom.size())
                hairpinsGoingOnFrom_ = score.hairpinsGoingOnFrom[k];
            if (k < score.hairpinsGoingOnInto.size())
                hairpinsGoingOnInto_ = score.hairpinsGoingOnInto[k];
            if (k < score.tiesHoldingNothing.size())
                tiesHoldingNothing_ = score.tiesHoldingNothing[k];
        }
        // A tie within the stave holds on as playback finds it with the
        // stave's columns lined up: a note of the other voice lined up with
        // the tied note is not between the two.
        for (int i = 1; i <= ObjectCount(*stave_); ++i)
            if (const TScoreObject& o = stave_->objects[i]; o.typ == otNote && !o.note.rest && o.note.t_rt >= 1
                                                             && o.note.t_rt <= ObjectCount(*stave_))
                tiesHoldingNothing_.set(std::size_t(i), !TieHoldsOnInStave(*stave_, i));
        FindSignsAhead(score, barsFrom ? *barsFrom : stave);
        staveKey_ = ImpliedKey(stave);
        staveTranspose_ = stave.xpose;
        BuildStream(barsFrom);
        MarkCueNotes();
        marks_.assign(ObjectSlots, 0);
        brokenSecond_.assign(ObjectSlots, false);
        slurEnds_.assign(ObjectSlots, 0);
        AttachDecorations();
        MarkBrokenRhythm();
        MarkWholeBarRests(score.fullBarRest);
        if (timing_)
            Played(timing_->opening);
    }

    // The crotchets each bar of the written line lasts, the part after its
    // last bar line included.
    const std::vector<double>& BarLengths() const { return barLengths_; }
    // Where its notes and rests start, once written.
    const StartTimes& Starts() const { return starts_; }
    // The objects of the stave it wrote, or wrote for (a note's symbols
    // and chord name, the signs that changed its sound), once written.
    const ByteSet& Used() const { return used_; }

    // The music line, cut into lines of text at bar lines once long; every
    // line but the last ends in a backslash.
    std::vector<std::string> Write()
    {
        for (const StreamItem& item : stream_) {
            streamAt_ = std::size_t(&item - stream_.data());
            const TScoreObject& o = *item.object;
            const int i = item.index;
            // First-time and second-time brackets and octave signs are
            // written (or heard in the notes) whatever else this part writes.
            if (i > 0 && (VoltaBracketX(o) >= 0 || octaveSigns_.test(std::size_t(i))))
                used_.set(std::size_t(i));
            switch (o.typ) {
            case otClef:
                Flush();
                inForce_.fill(NoAccidental);
                staveClef_ = o.clef.clef;
                staveClefOctave_ = ClefOctaveSemitones(o.clef) / 12;
                WriteClefIfChanged();
                break;
            case otKeysig:
                Flush();
                if (AbcKeyName(o.keysig.ks).size()) {
                    staveKey_ = o.keysig.ks;
                    WriteKeyIfChanged();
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
                WaitForBarLine(o.x);
                if (!barHeldMusic_ && barLineSeen_ && EmptyBarLastsABar(o.barline.btyp))
                    FillEmptyBar(o.x);
                lastBarX_ = o.x;
                barHeldMusic_ = false;
                barLineSeen_ = true;
                EndBar();
                inForce_.fill(NoAccidental);
                told_.clear();
                toldAt_.clear();
                placed_.clear();
                line_ += BarLineText(o.barline.btyp);
                breaks_.push_back(line_.size());
                if (timing_)
                    if (const auto bar = timing_->bars.find(o.x); bar != timing_->bars.end())
                        Played(bar->second);
                if (o.barline.btyp == blRepeatEnd || o.barline.btyp == blRepeatBoth) {
                    tune_.firstTimeClosed = tune_.firstTimeOpen;
                    tune_.firstTimeOpen = false;
                }
                // The notes sounding on into a bar that a bracket begins
                // sound there in its ending: its mark comes first.
                if (carried_)
                    for (std::size_t j = streamAt_ + 1; j < stream_.size(); ++j) {
                        const TScoreObject& next = *stream_[j].object;
                        if (next.typ == otNote || next.typ == otBarline)
                            break;
                        if (EndingBracketX(stream_[j]) >= 0) {
                            WriteEnding(EndingBracketX(stream_[j]));
                            endingWritten_ = j;
                            break;
                        }
                    }
                WriteCarriedOver();
                break;
            case otLine:
                if (EndingBracketX(item) >= 0 && endingWritten_ != streamAt_) {
                    Flush();
                    CloseGrace();
                    WriteEnding(EndingBracketX(item));
                }
                break;
            case otNote:
                if (!Ours(i))
                    break;
                barHeldMusic_ = barHeldMusic_ || o.note.nsize == 0;
                if (o.note.rest && InAColumnWritten(i)) {
                    used_.set(std::size_t(i));
                } else if (o.note.rest && o.note.nsize != 0) {
                    // A small rest is never a cue and takes no time as
                    // the score plays: nothing to write.
                    used_.set(std::size_t(i));
                } else if (o.note.rest) {
                    Flush();
                    WriteRest(i);
                } else if (cueNotes_.test(std::size_t(i))) {
                    // Another instrument's music, which ABC cannot show
                    // small: its time, as a rest (once for a chord).
                    Flush();
                    if (o.x != cueX_)
                        WriteRest(i, false);
                    cueX_ = o.x;
                } else {
                    // A small note at the x of notes of normal size is a
                    // grace note of its own, as playback sounds it (with
                    // the next note of normal size), not one of their chord.
                    if (!chord_.empty()
                        && (o.x > chordX_ || (o.note.nsize == 0) != (stave_->objects[last_].note.nsize == 0)))
                        Flush();
                    chord_.emplace(int(o.note.p), i);
                    chordX_ = o.x;
                    last_ = i;
                    if (o.note.b_lf != 0)
                        beamed_ = true;
                }
                break;
            case otTempo:
                if (tune_.tempoMarks && !barsFrom_)
                    WriteTempoMark(o.tempo);
                break;
            case otSymbolRow:
                if (o.sy == SymMultiBarRest && part_ == VoicePart::Upper) {
                    barHeldMusic_ = true;
                    Flush();
                    WriteBarsOfRest(i, o.row.spare);
                }
                break;
            case otAccidental:
                Flush();
                if (*AccidentalText(o.accidental.atyp) != 0) {
                    inForce_[std::size_t(o.accidental.ap + 128)] = o.accidental.atyp;
                    placed_.insert(o.accidental.ap);
                }
                break;
            default:
                break;
            }
        }
        streamAt_ = stream_.size();
        Flush();
        CloseGrace();
        EndBar();
        return Lines();
    }

private:
    // The notes and rests of normal size that playback lines up as one
    // column (AlignNoteColumns: within the proximity of the first of the
    // column) take that first one's x, so that they are one event here as
    // they are one there (and start when it starts). In a system timed as
    // the score plays it, a note that starts at another time than the
    // column's first (a bar timed by its values stands them in columns of
    // their own) is not one of it.
    void LineUpColumns(int proximity)
    {
        if (proximity <= 0)
            return;
        const auto sameTime = [this](int a, int b) {
            if (!timing_)
                return true;
            const auto at = timing_->notes.find(a);
            const auto bt = timing_->notes.find(b);
            return at == timing_->notes.end() || bt == timing_->notes.end() || std::abs(at->second - bt->second) <= 1e-6;
        };
        int first = INT_MIN;   // where the column opened
        for (int i = 1; i <= ObjectCount(*stave_); ++i) {
            TScoreObject& o = stave_->objects[i];
            if (o.typ != otNote || o.note.nsize != 0)
                continue;
            if (first != INT_MIN && o.x >= first && o.x - first <= proximity && sameTime(first, o.x)) {
                o.x = std::int16_t(first);
            } else {
                first = o.x;
            }
        }
    }

    // The cue notes of the stave (IsCueNote), whose bars end at the bar lines
    // of the stream (the system's top stave's for a lower stave).
    void MarkCueNotes()
    {
        std::vector<int> bars;
        for (const StreamItem& item : stream_)
            if (item.object->typ == otBarline)
                bars.push_back(item.object->x);
        std::sort(bars.begin(), bars.end());
        barXs_ = bars;
        for (int i = 1; i <= ObjectCount(*stave_); ++i) {
            const auto end = std::upper_bound(bars.begin(), bars.end(), int(stave_->objects[i].x));
            if (IsCueNote(*stave_, i, end != bars.end() ? *end : INT_MAX))
                cueNotes_.set(std::size_t(i));
        }
    }

    // The note or rest at object i is written by this part.
    bool Ours(int i) const
    {
        const TScoreObject& o = stave_->objects[i];
        return o.typ != otNote || lowerNotes_.test(std::size_t(i)) == (part_ == VoicePart::Lower);
    }

    // The rest at object i stands at the x of a note this part writes, or
    // of a rest before it: the notes and rests at one x are one event, as
    // playback times them, so the rest is written with the others, as
    // nothing (ABC has no rest in a chord).
    bool InAColumnWritten(int i) const
    {
        const TScoreObject& r = stave_->objects[i];
        for (int j = 1; j <= stave_->nobj; ++j) {
            const TScoreObject& o = stave_->objects[j];
            if (j != i && o.typ == otNote && o.x == r.x && Ours(j) && o.note.nsize == 0 && (!o.note.rest || j < i))
                return true;
        }
        return false;
    }

    // The notes and rests of normal size the symbols of the stave stand
    // over, each symbol with the note nearest to its centre (an arpeggio
    // with the chord right of it), and the notes' own accents and
    // staccato; a hairpin marks the first note under it and the last, when
    // this part writes both (in ABC both ends belong to one voice). A piece
    // of a hairpin that goes on from the system before has no start of its
    // own, one that goes on into the next no end: the voice's lines of the
    // two systems hold one hairpin.
    void AttachDecorations()
    {
        const TStave& s = *stave_;
        decorations_.assign(ObjectSlots, {});
        decoratedWith_.assign(ObjectSlots, {});
        const auto nearest = [&s](int x, bool rightOnly) {
            int best = 0;
            int bestDistance = INT_MAX;
            for (int j = 1; j <= ObjectCount(s); ++j) {
                const TScoreObject& o = s.objects[j];
                if (o.typ != otNote || o.note.nsize != 0 || (rightOnly && o.x < x))
                    continue;
                if (std::abs(o.x - x) < bestDistance) {
                    best = j;
                    bestDistance = std::abs(o.x - x);
                }
            }
            return best;
        };
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ == otNote && o.note.nsize == 0)
                for (std::string& mark : NoteDecorations(o.note))
                    decorations_[std::size_t(i)].push_back(std::move(mark));
            if (const char* text = DecorationOf(o)) {
                const bool arpeggio = o.typ == otOther;
                const int note = nearest(arpeggio ? o.x : o.x + SymbolCentre(o.sy).x, arpeggio);
                if (note != 0) {
                    decorations_[std::size_t(note)].push_back(text);
                    decoratedWith_[std::size_t(note)].push_back(i);
                }
            } else if (o.typ == otHairpin && o.hairpin.hwid != 0) {
                const int left = std::min<int>(o.x, o.x + o.hairpin.hwid);
                const int right = std::max<int>(o.x, o.x + o.hairpin.hwid);
                int first = 0;
                int last = 0;
                for (int j = 1; j <= ObjectCount(s); ++j) {
                    const TScoreObject& n = s.objects[j];
                    if (n.typ != otNote || n.note.nsize != 0 || n.x < left - 10 || n.x > right + 10)
                        continue;
                    first = first && s.objects[first].x <= n.x ? first : j;
                    last = last && s.objects[last].x > n.x ? last : j;
                }
                const bool opens = !hairpinsGoingOnFrom_.test(std::size_t(i));
                const bool closes = !hairpinsGoingOnInto_.test(std::size_t(i));
                if (first == 0 || (!opens && !closes) || (opens && closes && s.objects[first].x == s.objects[last].x)
                    || (opens && !Ours(first)) || (closes && !Ours(last)))
                    continue;
                const bool crescendo = o.hairpin.hwid > 0;
                if (opens) {
                    auto& opening = decorations_[std::size_t(first)];
                    opening.insert(opening.begin(), crescendo ? "!<(!" : "!>(!");
                }
                if (closes) {
                    auto& closing = decorations_[std::size_t(last)];
                    closing.insert(closing.begin(), crescendo ? "!<)!" : "!>)!");
                }
                decoratedWith_[std::size_t(closes ? last : first)].push_back(i);
            }
        }
    }

    // The decorations of the notes (a chord's, each once), the symbols
    // that gave them marked as written.
    std::string DecorationsOf(const std::vector<int>& notes)
    {
        std::vector<std::string> marks;
        for (int k : notes) {
            for (const std::string& mark : decorations_[std::size_t(k)])
                if (std::find(marks.begin(), marks.end(), mark) == marks.end())
                    marks.push_back(mark);
            for (int j : decoratedWith_[std::size_t(k)])
                used_.set(std::size_t(j));
        }
        // The marks of one character ("." and "~") go last, next to the
        // note: abc2midi takes a "!" straight after them for a note.
        std::stable_partition(marks.begin(), marks.end(), [](const std::string& mark) { return mark.size() > 1; });
        std::string text;
        for (const std::string& mark : marks)
            text += mark;
        return text;
    }

    // The chord symbols over the note at x, each quoted, their texts marked
    // as written. One that holds a "%" is left out (and counted): abc2midi
    // takes a "%" for a comment wherever it stands, "\%" too, and would
    // drop the rest of the line, notes and all.
    std::string ChordSymbolAt(int x)
    {
        std::string text;
        for (int i = 1; i <= ObjectCount(*stave_); ++i) {
            const TScoreObject& o = stave_->objects[i];
            if (o.typ == otNote && o.x > x)
                break;
            if (o.typ == otNote && o.x == x && o.spare != 0) {
                for (int symbol : NoteChordSymbols(*stave_, i)) {
                    const std::string name = JoinedObjectTextOf(*stave_, symbol);
                    if (name.find('%') != std::string::npos)
                        continue;
                    used_.set(std::size_t(symbol));
                    text += "\"" + PlainChordSymbol(name) + "\"";
                }
                break;
            }
        }
        return text;
    }

    // What the line has come to: the crotchets of its bars so far.
    double Elapsed() const { return std::accumulate(barLengths_.begin(), barLengths_.end(), barLength_); }

    // The line has come to where the system plays at that time.
    void Played(double time)
    {
        columnKnown_ = true;
        columnStart_ = time;
        columnElapsed_ = Elapsed();
    }

    // A bar of music ends where the system's columns start the music after
    // its bar line at x, when they start it later than the line has come:
    // after invisible rests (a rest of another stave may hold the column
    // after the last note of this one longer than that note lasts).
    void WaitForBarLine(int x)
    {
        if (!timing_ || !barHeldMusic_ || !columnKnown_ || tupletCountdown_ != 0)
            return;
        const auto bar = timing_->bars.find(x);
        if (bar == timing_->bars.end())
            return;
        const double wanted = columnElapsed_ + bar->second - columnStart_;
        const double elapsed = Elapsed();
        if (wanted > elapsed + 1e-6)
            WriteWait(wanted - elapsed);
    }

    // The note last written alone, tied on, holds on for that many
    // crotchets more, tied on still, where its bar waits before its bar
    // line or the next bar waits before the note it is tied to: an
    // invisible rest would end it for readers. False, writing nothing, when
    // anything but plain bar lines was written after it or no values
    // readers can set make up the time.
    bool HoldTiedOn(double crotchets)
    {
        if (tiedOnName_.empty() || line_.size() < tiedOnEnd_ || inGrace_ || tupletCountdown_ != 0
            || line_.find_first_not_of(" |", tiedOnEnd_) != std::string::npos)
            return false;
        const auto values = PlainLengths(crotchets, tune_.unitCode);
        if (values.empty())
            return false;
        for (const auto& [num, den] : values)
            line_ += " " + tiedOnName_ + FractionText(num, den) + "-";
        tiedOnEnd_ = line_.size();
        barLength_ += crotchets;
        return true;
    }

    // A note or rest starts at x: in the lower voice, after invisible rests
    // up to where the upper voice's note at that x starts in this bar; and
    // after invisible rests up to where the system's columns place it, when
    // they place it later after the line's last bar line or note than the
    // line has come (not inside a tuplet, whose notes share its time).
    // Rests of whole bars start their bar wherever they stand, and the next
    // note is placed after them as the line has it.
    void Start(int x, bool wholeBars = false)
    {
        if (wholeBars) {
            columnKnown_ = false;
        } else if (timing_) {
            const auto at = timing_->notes.find(x);
            const double elapsed = Elapsed();
            if (at != timing_->notes.end()) {
                const double wanted = columnElapsed_ + at->second - columnStart_;
                if (columnKnown_ && tupletCountdown_ == 0 && wanted > elapsed + 1e-6)
                    WriteWait(wanted - elapsed);
                Played(at->second);
            }
        }
        if (part_ == VoicePart::Lower && alignTo_) {
            const auto at = alignTo_->find(x);
            if (at != alignTo_->end() && at->second.first == barLengths_.size()
                && at->second.second > barLength_ + 1e-6)
                WriteWait(at->second.second - barLength_);
        }
        starts_.emplace(x, std::make_pair(barLengths_.size(), barLength_));
    }

    // Invisible rests of that many crotchets before the note about to be
    // written: before the grace group that leads to it, if one is open, as
    // a grace note sounds with its note (a reader takes a group before a
    // rest for a cue of the rest's time).
    void WriteWait(double crotchets)
    {
        if (HoldTiedOn(crotchets))
            return;
        const std::string rests = RestsText(crotchets, tune_.unitCode);
        barLength_ += crotchets;
        if (!inGrace_) {
            line_ += rests;
            return;
        }
        std::string group = line_.substr(graceStart_);
        line_.resize(graceStart_);
        line_ += rests;
        graceStart_ = line_.size();
        if (!group.starts_with(' '))
            group.insert(0, " ");
        line_ += group;
    }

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
            // A decorated pair is written with its lengths: abc2midi times a
            // staccato note of a broken pair wrongly after a tie.
            if (!IsPitchedNote(b) || j <= i || !Ours(i) || !Ours(j) || a.note.nsize != 0 || b.note.nsize != 0
                || NotesAtXOf(s, a.x).count() != 1 || NotesAtXOf(s, b.x).count() != 1 || RestBetween(i, j)
                || !decorations_[std::size_t(i)].empty() || !decorations_[std::size_t(j)].empty())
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
    // on a lower stave, the top stave's first-time and second-time brackets
    // before the first note or rest at or right of where each begins, or the
    // first bar line right of it (a lower stave's own brackets play nothing:
    // EndingBracketX).
    void BuildStream(const TStave* barsFrom)
    {
        const TStave& s = *stave_;
        std::vector<const TScoreObject*> bars;
        std::vector<const TScoreObject*> brackets;
        if (barsFrom) {
            for (int i = 1; i <= ObjectCount(*barsFrom); ++i) {
                const TScoreObject& o = barsFrom->objects[i];
                if (o.typ == otBarline && NoBarlineNear(s, o.x))
                    bars.push_back(&o);
                else if (VoltaBracketX(o) >= 0)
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
        // Playback takes the music after a bar line from the first column
        // right of it: the notes and rests at its x sound before it, as the
        // top stave's bar lines merged in above stand after them, and so do
        // those left of it that the stave holds after it.
        for (std::size_t k = 0; k < stream_.size(); ++k) {
            if (stream_[k].object->typ != otBarline)
                continue;
            std::size_t end = k + 1;
            while (end < stream_.size() && stream_[end].object->typ == otNote
                   && stream_[end].object->x <= stream_[k].object->x)
                ++end;
            std::rotate(stream_.begin() + std::ptrdiff_t(k), stream_.begin() + std::ptrdiff_t(k + 1),
                        stream_.begin() + std::ptrdiff_t(end));
            k = end - 1;
        }
        std::size_t at = 0;
        for (const TScoreObject* bracket : brackets) {
            const int x = VoltaBracketX(*bracket);
            // The bracket holds from its x on, as playback takes it: before
            // the first note or rest there, or before the bar line that
            // closes its bar where the stave has none in it.
            const auto opensHere = [x](const TScoreObject& o) {
                return ((o.typ == otNote || (o.typ == otSymbolRow && o.sy == SymMultiBarRest)) && o.x >= x)
                       || (o.typ == otBarline && o.x > x);
            };
            while (at < stream_.size() && !opensHere(*stream_[at].object))
                ++at;
            stream_.insert(stream_.begin() + std::ptrdiff_t(at), {bracket, 0});
            ++at;
        }
    }

    // A bar with no note or rest of any stave of its system, after a bar
    // line and closed by a plain or double one at x, lasts a bar of its time
    // signature, as playback plays it: an invisible rest that long. Where
    // the system's columns time the line, where no voice wrote anything in the bar
    // (its target is none), as long as the system's columns play it: none
    // where a note stands at the x of a bar line of the bar (written before
    // that bar line, it still keeps playback from filling the bar).
    void FillEmptyBar(int x)
    {
        const bool empty = barTargets_ ? barLengths_.size() < barTargets_->size()
                                             && (*barTargets_)[barLengths_.size()] < 1e-6
                                       : alone_;
        if (!empty)
            return;
        double length = BarCrotchets(tune_.meter);
        if (!timing_ && NoteAtBarLines(x))
            return;
        if (const std::optional<double> played = PlayedBarLength(x)) {
            length = *played;
            if (length < 1e-6)
                return;
        }
        line_ += RestsText(length, tune_.unitCode);
        barLength_ += length;
    }

    // A note of the system's one stave stands at the x of the bar line
    // closing the bar at x or of the one opening it: playback does not fill
    // the bar.
    bool NoteAtBarLines(int x) const
    {
        const TStave& top = barsFrom_ ? *barsFrom_ : *stave_;
        for (int i = 1; i <= ObjectCount(top); ++i)
            if (const TScoreObject& o = top.objects[i];
                o.typ == otNote && !o.note.rest && (o.x == x || o.x == lastBarX_))
                return true;
        return false;
    }

    // The end of a bar: filled to its target with an invisible rest when
    // the line has targets, and its length kept.
    void EndBar()
    {
        if (barTargets_ && barLengths_.size() < barTargets_->size()) {
            const double missing = (*barTargets_)[barLengths_.size()] - barLength_;
            if (missing > 1e-6 && !HoldTiedOn(missing)) {
                line_ += RestsText(missing, tune_.unitCode);
                barLength_ += missing;
            }
        }
        barLengths_.push_back(barLength_);
        barLength_ = 0;
    }

    // A tempo mark of a system's top stave, as playback takes it: a relative
    // mark scales the tempo of the mark before it on the stave (or the tempo
    // the music opens at); the tempo changes where the mark stands.
    void WriteTempoMark(const TTempoData& mark)
    {
        int tempo = TempoValue(mark);
        if (mark.trel)
            tempo = int(RoundHalfEven(TempoRatio(mark) * (previousTempo_ ? previousTempo_ : tune_.startingTempo)));
        previousTempo_ = tempo;
        if (tempo <= 0 || tempo == tune_.tempo)
            return;
        Flush();
        CloseGrace();
        line_ += " [Q:" + TempoFieldText(mark, tempo) + "]";
        tune_.tempo = tempo;
    }

    // The repeat signs, brackets and notes of the system's top stave, in
    // its order, and the first repeat sign or bracket of each top stave
    // after it: what playback reads around a bracket to tell a first-time
    // or second-time bar.
    void FindSignsAhead(const AbcScoreSource& score, const TStave& top)
    {
        const auto at = std::find(score.staves.begin(), score.staves.end(), &top);
        if (at == score.staves.end())
            return;
        const auto first = std::size_t(at - score.staves.begin());
        for (std::size_t n = first; n < score.staves.size(); ++n) {
            if (!score.staves[n] || (n < score.systemTops.size() && score.systemTops[n] != n))
                continue;
            const TStave& t = *score.staves[n];
            for (int i = 1; i <= ObjectCount(t); ++i) {
                const TScoreObject& o = t.objects[i];
                const std::uint8_t type = o.typ == otBarline ? o.barline.btyp : std::uint8_t(blNormal);
                RepeatSign sign{VoltaBracketX(o), RepeatSign::Bracket};
                if (type == blRepeatEnd || type == blRepeatBoth)
                    sign.kind = RepeatSign::End;
                else if (type == blRepeatStart)
                    sign.kind = RepeatSign::Start;
                else if (o.typ == otNote && n == first)
                    sign.kind = RepeatSign::Note;
                else if (sign.x < 0)
                    continue;
                if (n != first) {
                    sign.x = -1;
                    signsAhead_.push_back(sign);
                    break;
                }
                signsAhead_.push_back(sign);
            }
        }
    }

    // What the bracket at x begins, as playback reads the top staves in
    // their order: the second-time bar after a repeat end that closed a
    // first-time bar (secondTime) with no note or rest between; else a
    // first-time bar when the next repeat sign or bracket is a repeat end;
    // else none, a bar played as any.
    enum class Ending { None, First, Second };
    Ending EndingAt(int x, bool secondTime) const
    {
        const auto bracket = std::find_if(signsAhead_.begin(), signsAhead_.end(), [x](const RepeatSign& sign) {
            return sign.kind == RepeatSign::Bracket && sign.x == x;
        });
        if (bracket == signsAhead_.end())
            return Ending::None;
        if (secondTime) {
            auto before = std::make_reverse_iterator(bracket);
            while (before != signsAhead_.rend() && before->kind != RepeatSign::Note && before->kind != RepeatSign::End)
                ++before;
            if (before == signsAhead_.rend() || before->kind == RepeatSign::End)
                return Ending::Second;
        }
        const auto next = std::find_if(std::next(bracket), signsAhead_.end(),
                                       [](const RepeatSign& sign) { return sign.kind != RepeatSign::Note; });
        return next != signsAhead_.end() && next->kind == RepeatSign::End ? Ending::First : Ending::None;
    }

    // The x of the bracket of an item as playback reads it: a bracket of
    // the system's top stave, which holds for every stave of the system (a
    // lower stave's own is none); -1 for none.
    int EndingBracketX(const StreamItem& item) const
    {
        return barsFrom_ && item.index > 0 ? -1 : VoltaBracketX(*item.object);
    }

    // "[1" or "[2" at the bracket of a first-time or second-time bar; none
    // at a bracket that is neither, which playback plays as any bar (a
    // reader would skip a first-time bar on its way out of a repeat).
    void WriteEnding(int x)
    {
        const Ending ending = EndingAt(x, tune_.firstTimeClosed);
        tune_.firstTimeClosed = false;
        if (ending == Ending::None)
            return;
        tune_.firstTimeOpen = ending == Ending::First;
        const char* mark = ending == Ending::First ? "[1" : "[2";
        line_ += line_.empty() || line_.back() == '|' || line_.back() == ':' ? mark : std::string(" ") + mark;
    }

    // The tie or slur a note starts: a tie link to a note of the same
    // position ties them where playback holds them as one note; to another
    // position, or over notes of the voice, later on the stave it is a slur, written "(" here and ")"
    // after the note it ends on. "-" for a tie, "(" for a slur, else "".
    std::string TieOrSlurStart(int k)
    {
        const TScoreObject& o = stave_->objects[k];
        const int partner = o.note.t_rt;
        if (partner == 0)
            return {};
        if (partner == CrossSystemTie)
            return tiesHoldingNothing_.test(std::size_t(k)) ? "" : "-";
        if (partner > ObjectCount(*stave_) || stave_->objects[partner].typ != otNote
            || stave_->objects[partner].note.rest)
            return {};
        const TScoreObject& end = stave_->objects[partner];
        if (end.note.p == o.note.p && !tiesHoldingNothing_.test(std::size_t(k)))
            return "-";
        if (partner <= k || end.x <= o.x || !Ours(partner))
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

    // Every stave starts in the key it plays in without a signature (the
    // pipes' on a stave in their style, else C), as playback reads each
    // stave afresh: a key field where the reader's key is another, with the
    // stave's transposition where that is another (which only a voice of
    // its own changes; see WriteAbcTune).
    void WriteKeyIfChanged()
    {
        const bool transposed = staveTranspose_ != tune_.transpose;
        if (staveKey_ == tune_.key && !transposed)
            return;
        CloseGrace();
        line_ += " [K:" + AbcKeyName(staveKey_)
                 + (transposed ? " transpose=" + std::to_string(staveTranspose_) : std::string()) + "]";
        // abc2midi ends the accidentals told in the bar at a new key, the
        // import holds them to the bar line: what either hears of a letter
        // told before is unknown, and it is told again.
        for (auto& entry : told_)
            entry.second = ToldBeforeTheKey;
        for (auto& entry : toldAt_)
            entry.second = ToldBeforeTheKey;
        tune_.key = staveKey_;
        tune_.transpose = staveTranspose_;
    }

    // The octaves a note at object k sounds from where it is written under
    // the octave sign in force (an 8va line), as playback hears it: the note
    // is written where it sounds.
    int OctavesUnderSign(int k) const
    {
        return k >= 1 && std::size_t(k) < octaveShifts_.size() ? octaveShifts_[std::size_t(k)] / 12 : 0;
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
    void WriteLead(int o, bool beamed, const std::string& decorations = {})
    {
        const TScoreObject& n = stave_->objects[o];
        const bool grace = !n.note.rest && n.note.nsize != 0 && !cueNotes_.test(std::size_t(o));
        if (!grace || !inGrace_) {
            WriteClefIfChanged();
            WriteKeyIfChanged();
        }
        // A ratio without its second number times the notes as written; a
        // grace note takes no time for a ratio to time.
        const bool tupletStarts = tupletCountdown_ == 0 && !grace && RatioFirst(n.note.dm) != 0
                                  && RatioSecond(n.note.dm) != 0 && !SameFraction(n.note.dm, kDefaultRatio);
        // A grace group is written close to the note it leads to.
        const bool closed = inGrace_ && !grace;
        if (closed)
            CloseGrace();
        if (grace && !inGrace_)
            graceStart_ = line_.size();
        if (!beamed && !closed && !(grace && inGrace_) && !line_.empty())
            line_ += " ";
        if (!grace && part_ == VoicePart::Upper)
            line_ += ChordSymbolAt(n.x);
        if (tupletStarts)
            line_ += TupletText(o);
        line_ += decorations;
        // A group that opens with an acciaccatura is written "{/", which
        // readers take as acciaccaturas: never the time of a cue.
        if (grace && !inGrace_) {
            line_ += n.note.nsize == AcciaccaturaSize ? "{/" : "{";
            inGrace_ = true;
        }
    }

    // The end of a note, chord or rest: a tuplet counts it.
    void EndEvent()
    {
        if (tupletCountdown_ > 0)
            --tupletCountdown_;
    }

    // A rest, or the time of a cue note (not written itself: used false).
    void WriteRest(int o, bool used = true)
    {
        const TScoreObject& r = stave_->objects[o];
        const double meterBar = BarCrotchets(tune_.meter);
        const double played = PlayedBarLength(wholeBarRestEnds_[std::size_t(o)]).value_or(0);
        const bool shorter = played > 1e-6 && played < meterBar - 1e-6;
        if (wholeBarRests_[std::size_t(o)] && !BarLongerThanItsMeter() && !shorter) {
            WriteBarsOfRest(o, 1);
            return;
        }
        if (wholeBarRests_[std::size_t(o)]) {
            // Its bar lasts longer than the meter's (another voice holds
            // more), and a bar of rest with more after it would read back
            // as a rest of its own value: the meter's bar as rests, the
            // bar then filled as any. Where the system's columns play the
            // bar shorter than the meter's (the other staves' bar line
            // comes early), the rest lasts that long.
            const double length = shorter ? played : meterBar;
            CloseGrace();
            Start(r.x, true);
            WriteLead(o, false, DecorationsOf({o}));
            used_.set(std::size_t(o));
            line_ += RestsText(length, tune_.unitCode, r.has(oaInvisible) ? 'x' : 'z').substr(1);
            barLength_ += length;
            line_ += SlurEnds({o});
            EndEvent();
            return;
        }
        if (used && PlayedUnderTheNoteBefore(r)) {
            used_.set(std::size_t(o));
            return;
        }
        CloseGrace();
        Start(r.x);
        WriteLead(o, false, DecorationsOf({o}));
        if (used)
            used_.set(std::size_t(o));
        const double length = NoteLength(r.note);
        const double plays = RestPlays(r.x, length);
        if (plays < length - 1e-6) {
            line_ += RestsText(plays, tune_.unitCode, r.has(oaInvisible) ? 'x' : 'z').substr(1);
            barLength_ += plays;
        } else {
            line_ += r.has(oaInvisible) ? "x" : "z";
            line_ += LengthText(r.note, tune_.unitCode, false);
            barLength_ += length;
        }
        line_ += SlurEnds({o});
        EndEvent();
    }

    // The crotchets the rest at x lasts as the score plays its system: up
    // to where the system's columns start the music after the bar line that
    // closes its bar, when that comes before the rest would end (a long
    // rest from an earlier column outlasts the bar its last column ends;
    // playback goes on there, and no reader holds a rest over a bar line);
    // else its own length.
    double RestPlays(int x, double length) const
    {
        const std::optional<BarEnd> to = tupletCountdown_ == 0 ? ToBarEnd(x) : std::nullopt;
        if (!to)
            return length;
        const double inBar = to->inBar;
        if (inBar < 1e-6 || length <= inBar + 1e-6 || PlainLengths(inBar, tune_.unitCode).empty())
            return length;
        return inBar;
    }

    // The system's columns start and end the rest before the line has come
    // to where it ends: the note written before it sounds on over all of
    // it, and the rest written after that note would hold back what follows.
    bool PlayedUnderTheNoteBefore(const TScoreObject& r) const
    {
        if (!timing_ || !columnKnown_ || tupletCountdown_ != 0 || inGrace_ || NoteLength(r.note) <= 0)
            return false;
        const auto at = timing_->notes.find(r.x);
        return at != timing_->notes.end()
               && columnElapsed_ + at->second - columnStart_ + NoteLength(r.note) <= Elapsed() + 1e-6;
    }

    // The crotchets the system's columns play the bar being written for,
    // from its last bar line (the system's first column before any) to the
    // bar line at x; none where they do not time it.
    std::optional<double> PlayedBarLength(int x) const
    {
        if (!timing_)
            return std::nullopt;
        const auto to = timing_->bars.find(x);
        if (to == timing_->bars.end())
            return std::nullopt;
        double from = timing_->opening;
        if (lastBarX_ != INT_MIN) {
            const auto at = timing_->bars.find(lastBarX_);
            if (at == timing_->bars.end())
                return std::nullopt;
            from = at->second;
        }
        return to->second - from;
    }

    // The bar being written is to last longer than a bar of the meter.
    bool BarLongerThanItsMeter() const
    {
        return barTargets_ && barLengths_.size() < barTargets_->size()
               && (*barTargets_)[barLengths_.size()] > BarCrotchets(tune_.meter) + 1e-6;
    }

    // "Z", or "Z" and the count for more than one bar: rests as long as
    // their bars in any meter.
    void WriteBarsOfRest(int o, int bars)
    {
        CloseGrace();
        WriteClefIfChanged();
        WriteKeyIfChanged();
        if (!line_.empty())
            line_ += " ";
        Start(stave_->objects[o].x, true);
        if (part_ == VoicePart::Upper)
            line_ += ChordSymbolAt(stave_->objects[o].x);
        line_ += DecorationsOf({o});
        used_.set(std::size_t(o));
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
        wholeBarRestEnds_.assign(ObjectSlots, INT_MIN);
        int notes = 0;
        int rest = 0;
        for (const StreamItem& item : stream_) {
            streamAt_ = std::size_t(&item - stream_.data());
            const TScoreObject& o = *item.object;
            const int i = item.index;
            if (o.typ == otNote) {
                ++notes;
                if (o.note.rest && o.note.d == fullBarRest && o.note.dots == 0)
                    rest = i;
            } else if (o.typ == otSymbolRow && o.sy == SymMultiBarRest) {
                notes += 2;   // the bar holds its own count of bars
            } else if (o.typ == otBarline) {
                if (notes == 1 && rest != 0) {
                    wholeBarRests_[std::size_t(rest)] = true;
                    wholeBarRestEnds_[std::size_t(rest)] = o.x;
                }
                notes = 0;
                rest = 0;
            }
        }
    }

    // The accidental written before the note at object k (position p): the
    // one standing before it in the score, else the one that makes the
    // reader play what playback plays there: the last accidental of the
    // bar at its position (a note held on by a tie from one of its position
    // sounds as that one, under the key that was in force there), else the
    // key's. The reader keeps an accidental to the bar line in this line
    // only; the score keeps it for the stave position, over every voice of
    // the stave.
    std::string AccidentalFor(int k, int p)
    {
        int want = inForce_[std::size_t(p + 128)];
        const TNoteData& n = stave_->objects[k].note;
        if (n.t_lf >= 1 && n.t_lf < k && stave_->objects[n.t_lf].typ == otNote && stave_->objects[n.t_lf].note.p == p
            && !tiesHoldingNothing_.test(std::size_t(n.t_lf)))
            want = playedAccidental_[n.t_lf];
        const int keys = KeyAlteration(tune_.key, NoteLetter(PitchClef(staveClef_), p));
        const int plays = want == NoAccidental ? keys : want;
        playedAccidental_[std::size_t(k)] = plays;
        // abc2midi carries an accidental to the letter in every octave, the
        // import (as ABC has it) to the note of that octave only: the reader
        // is told again wherever either would play the note otherwise.
        const int letter = ((p % 7) + 7) % 7;
        const auto told = told_.find(letter);
        const int hearsLetter = told != told_.end() ? told->second : keys;
        const auto toldAt = toldAt_.find(p);
        const int hearsPosition = toldAt != toldAt_.end() ? toldAt->second : keys;
        const bool standsBefore = want != NoAccidental && placed_.count(p) != 0;
        if (plays == hearsLetter && plays == hearsPosition && !standsBefore)
            return {};
        told_[letter] = plays;
        toldAt_[p] = plays;
        return AccidentalText(plays);
    }

    // The notes collected at one x: a note, or a chord whose notes each
    // have their own length and tie.
    void Flush()
    {
        if (chord_.empty())
            return;
        if (stave_->objects[last_].note.nsize == 0)
            Start(chordX_);
        std::vector<int> chordNotes;
        for (const auto& entry : chord_)
            chordNotes.push_back(entry.second);
        WriteLead(last_, beamed_, stave_->objects[last_].note.nsize == 0 ? DecorationsOf(chordNotes) : std::string());
        // A chord lasts as long as its first note, as readers play it; grace
        // notes take no time of the bar.
        if (stave_->objects[last_].note.nsize == 0)
            barLength_ += NoteLength(stave_->objects[chord_.begin()->second].note);
        const bool second = brokenSecond_[std::size_t(last_)];
        std::vector<int> members;
        std::map<int, std::string> tieOf;
        for (const auto& [p, k] : chord_) {
            members.push_back(k);
            used_.set(std::size_t(k));
            const std::string start = TieOrSlurStart(k);
            if (start == "(")
                line_ += start;
            else
                tieOf[p] = start;
        }
        std::optional<std::pair<double, double>> parts;
        if (held_.empty())
            parts = OverTheBarLine();
        if (parts) {
            // Its time in this bar, tied over to the rest after the bar line.
            const auto inBar = PlainLengths(parts->first, tune_.unitCode);
            carried_ = CarriedOver{chord_, PlainLengths(parts->second, tune_.unitCode), tieOf, parts->second};
            std::map<int, std::string> names;
            for (const auto& [p, k] : chord_)
                names[p] = AccidentalFor(k, p) + NoteName(p, staveClef_, OctavesUnderSign(k));
            for (std::size_t piece = 0; piece < inBar.size(); ++piece) {
                line_ += chord_.size() > 1 ? "[" : "";
                for (const auto& [p, k] : chord_)
                    line_ += (piece == 0 ? names[p] : NoteName(p, staveClef_, OctavesUnderSign(k)))
                             + FractionText(inBar[piece].first, inBar[piece].second) + "-";
                line_ += chord_.size() > 1 ? "]" : "";
            }
            barLength_ -= parts->second;
        } else if (chord_.size() == 1 && held_.empty()) {
            const auto [p, k] = *chord_.begin();
            const int mark = marks_[std::size_t(last_)];
            line_ += AccidentalFor(k, p) + NoteName(p, staveClef_, OctavesUnderSign(k));
            if (!second)
                line_ += LengthText(stave_->objects[k].note, tune_.unitCode, mark != 0);
            line_ += tieOf[p];
            if (!second)
                line_ += BrokenMarkText(mark);
            if (tieOf[p] == "-" && mark == 0) {
                tiedOnName_ = NoteName(p, staveClef_, OctavesUnderSign(k));
                tiedOnEnd_ = line_.size();
            }
        } else if (const double span = PiecesSpan(); span > 0) {
            WritePieces(span, tieOf);
        } else {
            line_ += "[";
            for (const auto& [p, k] : chord_) {
                line_ += AccidentalFor(k, p) + NoteName(p, staveClef_, OctavesUnderSign(k));
                line_ += LengthText(stave_->objects[k].note, tune_.unitCode, false) + tieOf[p];
            }
            line_ += "]";
        }
        line_ += SlurEnds(members);
        chord_.clear();
        placed_.clear();
        beamed_ = false;
        EndEvent();
    }

    // Where the system's columns start the music after the bar line that
    // closes the bar of the note or rest at x (the first bar line at or right
    // of x: one at its x comes after it, BuildStream), how long after the
    // music at x that is, and whether that bar line is the line's last. None
    // where the columns do not time them.
    struct BarEnd {
        double inBar;
        double after;
        bool last;
    };
    std::optional<BarEnd> ToBarEnd(int x) const
    {
        if (!timing_)
            return std::nullopt;
        const auto start = timing_->notes.find(x);
        const auto next = std::lower_bound(barXs_.begin(), barXs_.end(), x);
        if (start == timing_->notes.end() || next == barXs_.end())
            return std::nullopt;
        const auto bar = timing_->bars.find(*next);
        if (bar == timing_->bars.end())
            return std::nullopt;
        return BarEnd{bar->second - start->second, bar->second, std::next(next) == barXs_.end()};
    }

    // The notes collected, started as the system plays them, sound on past
    // where the music after the next bar line starts (another stave's bar
    // is shorter than this one's): their time in this bar and after the
    // bar line, each in values readers can set. Nothing for grace notes,
    // tuplets, broken rhythm, chords of mixed lengths, and over the system's
    // last bar line where no music of the system follows it.
    std::optional<std::pair<double, double>> OverTheBarLine() const
    {
        const TScoreObject& n = stave_->objects[last_];
        if (!timing_ || n.note.nsize != 0 || tupletCountdown_ != 0 || marks_[std::size_t(last_)] != 0
            || brokenSecond_[std::size_t(last_)])
            return std::nullopt;
        const double length = NoteLength(stave_->objects[chord_.begin()->second].note);
        for (const auto& entry : chord_)
            if (std::abs(NoteLength(stave_->objects[entry.second].note) - length) > 1e-9)
                return std::nullopt;
        const std::optional<BarEnd> to = ToBarEnd(chordX_);
        if (!to || (to->last && timing_->end <= to->after + 1e-6))
            return std::nullopt;
        const double inBar = to->inBar;
        if (inBar < 1e-6 || length <= inBar + 1e-6 || PlainLengths(inBar, tune_.unitCode).empty()
            || PlainLengths(length - inBar, tune_.unitCode).empty())
            return std::nullopt;
        return std::make_pair(inBar, length - inBar);
    }

    // Readers differ over a chord whose notes have lengths of their own:
    // abc2midi plays each note for the first one's length, others each for
    // its own; all go on after the first. Such a chord is written as chords
    // of one length each, from one end of a note to the next, the notes that
    // sound on tied into the next: up to where the music after it starts
    // (the first note's length, or where the system's columns place the
    // part's next note or bar line: its span), and the notes that sound on
    // past that held on (CanHoldOn) into the part's next chords, tied. The
    // span of the notes collected with the notes held on into them; 0 for a
    // chord of one length with none held, a grace chord, a tuplet's and
    // broken rhythm's, and where a step is no length readers can set.
    double PiecesSpan() const
    {
        const TScoreObject& n = stave_->objects[last_];
        if (n.note.nsize != 0 || tupletCountdown_ != 0 || marks_[std::size_t(last_)] != 0
            || brokenSecond_[std::size_t(last_)])
            return 0;
        std::vector<double> lengths;
        for (const auto& entry : chord_)
            lengths.push_back(NoteLength(stave_->objects[entry.second].note));
        for (const auto& entry : held_)
            lengths.push_back(entry.second.remaining);
        const double first = NoteLength(stave_->objects[chord_.begin()->second].note);
        const double longest = *std::max_element(lengths.begin(), lengths.end());
        if (held_.empty()
            && std::all_of(lengths.begin(), lengths.end(), [first](double l) { return std::abs(l - first) < 1e-6; }))
            return 0;
        double room = first;
        const auto start = timing_ ? timing_->notes.find(chordX_) : std::map<int, double>::const_iterator{};
        if (timing_ && start != timing_->notes.end()) {
            std::optional<double> next;
            for (int j = 1; j <= ObjectCount(*stave_); ++j) {
                const TScoreObject& o = stave_->objects[j];
                if (o.typ == otNote && o.note.nsize == 0 && o.x > chordX_ && Ours(j))
                    if (const auto at = timing_->notes.find(o.x); at != timing_->notes.end())
                        next = std::min(next.value_or(at->second), at->second);
            }
            if (const auto bar = std::lower_bound(barXs_.begin(), barXs_.end(), chordX_); bar != barXs_.end())
                if (const auto at = timing_->bars.find(*bar); at != timing_->bars.end())
                    next = std::min(next.value_or(at->second), at->second);
            // Where the system's columns start it, which may be before the
            // first note ends (the note that times the voice is another).
            if (next)
                room = *next - start->second;
        }
        const double span = std::min(longest, room);
        if (longest > span + 1e-6) {
            std::set<int> positions;
            for (const auto& [p, k] : chord_)
                if (NoteLength(stave_->objects[k].note) > span + 1e-6)
                    positions.insert(p);
            for (const auto& [p, h] : held_)
                if (h.remaining > span + 1e-6)
                    positions.insert(p);
            if (!CanHoldOn(span, longest, positions))
                return 0;
        }
        std::vector<double> ends;
        for (const double l : lengths)
            ends.push_back(std::min(l, span));
        std::sort(ends.begin(), ends.end());
        double from = 0;
        for (const double end : ends) {
            if (end > from + 1e-6 && PlainLengths(end - from, tune_.unitCode).empty())
                return 0;
            from = std::max(from, end);
        }
        return span;
    }

    // The notes at the positions given, of the chord collected, sound on
    // until `until` from its start, past its span: the part's columns after
    // it, until then, are chords of notes of one length each, none at those
    // positions, each straight after the one before (bar lines between them
    // where they end), with nothing else that writes between them but tempo
    // marks (a tie holds on over a tempo field); the held notes then go into
    // those chords, tied on, in lengths readers can set.
    bool CanHoldOn(double span, double until, const std::set<int>& positions) const
    {
        if (part_ != VoicePart::Upper)
            return false;
        double t0 = 0;
        if (timing_) {
            const auto at = timing_->notes.find(chordX_);
            if (at == timing_->notes.end())
                return false;
            t0 = at->second;
        }
        const double until0 = t0 + until;
        double t = t0 + span;
        int x = INT_MIN;
        double length = 0;
        for (std::size_t i = streamAt_; i < stream_.size(); ++i) {
            const TScoreObject& o = *stream_[i].object;
            const int j = stream_[i].index;
            if (o.typ == otNote) {
                if (j == 0 || !Ours(j))
                    continue;
                const bool tuplet = RatioFirst(o.note.dm) != 0 && RatioSecond(o.note.dm) != 0
                                    && RatioFirst(o.note.dm) != RatioSecond(o.note.dm);
                if (o.x == x) {
                    if (o.note.rest || o.note.nsize != 0 || tuplet || std::abs(NoteLength(o.note) - length) > 1e-6
                        || positions.count(o.note.p))
                        return false;
                    continue;
                }
                if (t >= until0 - 1e-6)
                    return true;
                if (o.note.rest || o.note.nsize != 0 || tuplet || cueNotes_.test(std::size_t(j))
                    || marks_[std::size_t(j)] != 0 || brokenSecond_[std::size_t(j)] || positions.count(o.note.p))
                    return false;
                if (timing_) {
                    const auto at = timing_->notes.find(o.x);
                    if (at == timing_->notes.end() || std::abs(at->second - t) > 1e-6)
                        return false;
                }
                x = o.x;
                length = NoteLength(o.note);
                const double held = std::min(length, until0 - t);
                if (PlainLengths(held, tune_.unitCode).empty()
                    || (held < length - 1e-6 && PlainLengths(length - held, tune_.unitCode).empty()))
                    return false;
                t += length;
            } else if (o.typ == otBarline) {
                if (t >= until0 - 1e-6)
                    return true;
                if (timing_) {
                    const auto at = timing_->bars.find(o.x);
                    if (at == timing_->bars.end() || std::abs(at->second - t) > 1e-6)
                        return false;
                }
            } else if (o.typ == otClef || o.typ == otKeysig || o.typ == otTimesig || o.typ == otAccidental
                       || (o.typ == otSymbolRow && o.sy == SymMultiBarRest)
                       || VoltaBracketX(o) >= 0) {
                return t >= until0 - 1e-6;
            }
        }
        return t >= until0 - 1e-6;
    }

    // The notes collected and those held on into them, as chords of one
    // length each up to the span (PiecesSpan), from one end of a note to
    // the next; the notes that sound on past it tied and held on.
    void WritePieces(double span, std::map<int, std::string>& tieOf)
    {
        struct Member {
            int p;
            int k;
            double length;
            std::string name;
            std::string tie;
        };
        std::vector<Member> members;
        for (const auto& [p, k] : chord_) {
            std::string name = AccidentalFor(k, p) + NoteName(p, staveClef_, OctavesUnderSign(k));
            members.push_back({p, k, NoteLength(stave_->objects[k].note), std::move(name), tieOf[p]});
        }
        for (const auto& [p, h] : held_)
            members.push_back({p, h.k, h.remaining, HeldName(p, h.k), h.tie});
        std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.p < b.p; });
        std::vector<double> ends;
        for (const Member& m : members)
            ends.push_back(std::min(m.length, span));
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end(), [](double a, double b) { return std::abs(a - b) < 1e-6; }),
                   ends.end());
        double from = 0;
        bool opening = true;
        for (const double end : ends) {
            const auto values = PlainLengths(end - from, tune_.unitCode);
            for (std::size_t v = 0; v < values.size(); ++v) {
                std::string chord;
                int count = 0;
                for (const Member& m : members) {
                    if (m.length < end - 1e-6)
                        continue;
                    const bool endsHere = m.length < end + 1e-6 && v + 1 == values.size();
                    chord += (opening ? m.name : NoteName(m.p, staveClef_, OctavesUnderSign(m.k)))
                             + FractionText(values[v].first, values[v].second) + (endsHere ? m.tie : "-");
                    ++count;
                }
                line_ += (opening ? "" : " ") + (count > 1 ? "[" + chord + "]" : chord);
                opening = false;
            }
            from = end;
        }
        held_.clear();
        for (const Member& m : members)
            if (m.length > span + 1e-6)
                held_[m.p] = Held{m.k, m.length - span, m.tie};
        barLength_ += span - NoteLength(stave_->objects[chord_.begin()->second].note);
    }

    // A held note's name where it goes on in a later chord: its accidental
    // told again where the reader would hear another for its letter.
    std::string HeldName(int p, int k)
    {
        const int keys = KeyAlteration(tune_.key, NoteLetter(PitchClef(staveClef_), p));
        const int plays = playedAccidental_[std::size_t(k)] == NoAccidental ? keys : playedAccidental_[std::size_t(k)];
        const int letter = ((p % 7) + 7) % 7;
        const auto told = told_.find(letter);
        const int hears = told != told_.end() ? told->second : keys;
        std::string text;
        if (plays != hears) {
            text = AccidentalText(plays);
            told_[letter] = plays;
        }
        return text + NoteName(p, staveClef_, OctavesUnderSign(k));
    }

    // After a bar line, the rest of the notes tied over it, their
    // accidentals told again.
    void WriteCarriedOver()
    {
        if (!carried_)
            return;
        line_ += " ";
        for (std::size_t piece = 0; piece < carried_->pieces.size(); ++piece) {
            const bool last = piece + 1 == carried_->pieces.size();
            line_ += carried_->notes.size() > 1 ? "[" : "";
            for (const auto& [p, k] : carried_->notes) {
                if (piece == 0) {
                    const int keys = KeyAlteration(tune_.key, NoteLetter(PitchClef(staveClef_), p));
                    const int want = playedAccidental_[std::size_t(k)];
                    const int plays = want == NoAccidental ? keys : want;
                    if (plays != keys) {
                        line_ += AccidentalText(plays);
                        told_[((p % 7) + 7) % 7] = plays;
                        toldAt_[p] = plays;
                    }
                }
                line_ += NoteName(p, staveClef_, OctavesUnderSign(k))
                         + FractionText(carried_->pieces[piece].first, carried_->pieces[piece].second)
                         + (last ? carried_->ties[p] : "-");
            }
            line_ += carried_->notes.size() > 1 ? "]" : "";
        }
        barLength_ += carried_->crotchets;
        barHeldMusic_ = true;
        carried_.reset();
    }

    // "(p", "(p:q" or "(p:q:r" for the tuplet that starts at object a, and
    // the count of its notes and rests. Notes of one ratio in a row are
    // tuplets of p one after another (the last of fewer when they do not
    // share out): a reader takes no more than nine into one group.
    std::string TupletText(int a)
    {
        const TStave& s = *stave_;
        const PackedRatio ratio = ReduceFraction(s.objects[a].note.dm);
        // Readers take a tuplet in the time of two or more: six in the
        // time of two, not three in the time of one.
        const int scale = RatioSecond(ratio) == 1 ? 2 : 1;
        const int p = RatioFirst(ratio) * scale;
        const int q = RatioSecond(ratio) * scale;
        int count = 1;
        int lastX = s.objects[a].x;
        for (int i = a + 1; i <= ObjectCount(s) && count <= p; ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ != otNote || !Ours(i))
                continue;
            if (ReduceFraction(o.note.dm) != ratio)
                break;
            if (o.x > lastX)
                ++count;
            lastX = o.x;
        }
        count = std::min(count, p);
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
    const VoicePart part_;
    const StartTimes* alignTo_;
    const AbcStaveTiming* timing_;
    // The start of the line's last bar or note that timing_ holds, as the
    // system plays it and as the line has come to it.
    int lastBarX_ = INT_MIN;   // the last bar line's x
    bool columnKnown_ = false;
    double columnStart_ = 0;
    double columnElapsed_ = 0;
    ByteSet lowerNotes_;
    StartTimes starts_;
    ByteSet used_;
    // The decorations written before each note, and the symbols and
    // hairpins (ending there, or starting there when they go on into the
    // next system) they come from.
    std::vector<std::vector<std::string>> decorations_;
    std::vector<std::vector<int>> decoratedWith_;
    // The stave's hairpins that go on from the system before, and into the
    // next (AbcScoreSource).
    ByteSet hairpinsGoingOnFrom_;
    ByteSet tiesHoldingNothing_;   // tie links that playback holds no note on for
    ByteSet hairpinsGoingOnInto_;
    ByteSet cueNotes_;
    int cueX_ = INT_MIN;   // where the last cue's time was written
    const TStave* barsFrom_ = nullptr;   // the system's top stave, when another
    int previousTempo_ = 0;              // the last tempo mark's, on this stave
    const std::vector<double>* barTargets_;
    const bool alone_;
    // The bar being written holds a note or rest of normal size, and a bar
    // line came before it.
    bool barHeldMusic_ = false;
    bool barLineSeen_ = false;
    double barLength_ = 0;
    std::vector<double> barLengths_;
    std::unique_ptr<TStave> stave_;
    std::vector<int> octaveShifts_;   // the octave sign in force at each object, in semitones
    ByteSet octaveSigns_;             // the octave signs and their lines
    int staveTranspose_ = 0;
    std::vector<int> marks_;
    std::vector<bool> brokenSecond_;
    std::vector<bool> wholeBarRests_;
    struct RepeatSign {
        int x;   // a bracket's; -1 for the first sign of a later top stave
        enum Kind { Bracket, Start, End, Note } kind;
    };
    std::vector<RepeatSign> signsAhead_;
    std::size_t endingWritten_ = SIZE_MAX;   // the stream item of a bracket whose mark is written
    // The name of the note last written alone and tied on, and where the
    // line ended after it.
    std::string tiedOnName_;
    std::size_t tiedOnEnd_ = 0;
    std::vector<int> wholeBarRestEnds_;   // the x of the bar line closing each whole-bar rest's bar
    std::string line_;
    std::vector<std::size_t> breaks_;
    std::vector<StreamItem> stream_;
    std::vector<int> slurEnds_;
    std::map<int, int> chord_;   // position to object
    // Notes that sound on over the next bar line: their positions and
    // objects, the values of their time after it, the ties they go on
    // with, and that time in crotchets.
    struct CarriedOver {
        std::map<int, int> notes;
        std::vector<std::pair<long long, long long>> pieces;
        std::map<int, std::string> ties;
        double crotchets = 0;
    };
    std::optional<CarriedOver> carried_;
    // The notes of a chord before that sound on into the notes collected
    // (PiecesSpan), by position: the note, its time still to sound and the
    // tie or slur after its last piece.
    struct Held {
        int k = 0;
        double remaining = 0;
        std::string tie;
    };
    std::map<int, Held> held_;
    std::size_t streamAt_ = 0;   // the item of the stream being written
    std::vector<int> barXs_;   // the x of the bar lines of the stream, in order
    int chordX_ = 0;
    int last_ = 0;
    bool beamed_ = false;
    bool inGrace_ = false;
    // Where the open grace group starts in line_ (the blank before it
    // included).
    std::size_t graceStart_ = 0;
    int tupletCountdown_ = 0;
    int staveClef_ = ckTreble;
    int staveClefOctave_ = 0;
    int staveKey_ = 0;
    // Accidentals (types, NoAccidental for none): what playback plays at
    // each stave position + 128 in the bar, the positions whose accidental
    // stands before the next note, what the reader was told for each letter
    // and for each stave position in the bar, and what each note sounded
    // with.
    std::array<int, 256> inForce_ = NoAccidentals();
    std::set<int> placed_;
    std::map<int, int> told_;
    std::map<int, int> toldAt_;
    std::vector<int> playedAccidental_ = std::vector<int>(ObjectSlots, NoAccidental);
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

// One voice of the tune: the staves at one place of the systems (0 the
// top), or one of the two voices those staves hold.
struct TuneVoice {
    std::size_t position;
    VoicePart part;
};

// The %%score line of the voices, from the staves of a system that has them
// all: braced staves in braces, a bar line between staves whose bar lines
// are drawn through, and the two voices of a stave that holds two in
// parentheses (one stave); empty when the system has none of these.
std::string ScoreDirective(const AbcScoreSource& score, const std::vector<std::size_t>& system,
                           const std::vector<TuneVoice>& voices)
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
        std::vector<std::size_t> numbers;
        for (std::size_t v = 0; v < voices.size(); ++v)
            if (voices[v].position == k)
                numbers.push_back(v + 1);
        if (numbers.size() > 1) {
            grouped = true;
            text += "(";
            for (std::size_t n = 0; n < numbers.size(); ++n)
                text += (n ? " " : "") + std::to_string(numbers[n]);
            text += ")";
        } else if (!numbers.empty()) {
            text += std::to_string(numbers.front());
        }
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

std::string AbcLeftOut::Text() const
{
    std::string text;
    for (const auto& [kind, count] : kinds)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + kind + (count == 1 ? "" : "s");
    return text;
}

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

namespace {

// The key the tune's K: field gives the reader: the pipes' (their two
// sharps) for bagpipe music, else the first stave's.
int HeaderKey(const AbcScoreSource& score) { return AbcPipeMusic(score) ? 2 : AbcFirstKey(score); }

} // namespace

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

// A score of several staves a system, or of staves holding two voices: each
// stave position of the systems is a voice of its own (two for a position
// whose staves hold two voices in rhythms of their own somewhere), V:1 the
// top staves, V:2 the next ..., declared with the clef and transposition
// each starts in, and each system is written as one line of every voice in
// turn, so readers play the staves of a system together and set them as
// one system. A system without a stave at some position, or without the
// lower voice there, gives that voice invisible rests for its bars, and
// every bar of a voice is filled to the length of the system's longest, as
// playback times the staves of a system together.
void WriteVoices(const AbcScoreSource& score, const std::vector<std::vector<std::size_t>>& systems,
                 const std::vector<std::size_t>& fullest, const std::vector<TuneVoice>& voices,
                 const TuneState& start, std::vector<std::string>& lines, std::vector<ByteSet>& used)
{
    const std::string directive = ScoreDirective(score, fullest, voices);
    if (!directive.empty())
        lines.push_back(directive);
    std::vector<TuneState> states(voices.size(), start);
    for (std::size_t v = 0; v < voices.size(); ++v) {
        for (const std::vector<std::size_t>& system : systems)
            if (voices[v].position < system.size()) {
                const TStave& first = *score.staves[system[voices[v].position]];
                states[v].clef = OpeningClef(first);
                states[v].transpose = first.xpose;
                break;
            }
        lines.push_back("V:" + std::to_string(v + 1) + " clef=" + ClefName(states[v].clef)
                        + (states[v].transpose ? " transpose=" + std::to_string(states[v].transpose) : ""));
    }
    const auto empty = std::make_unique<TStave>();
    InitStave(*empty);
    for (const std::vector<std::size_t>& system : systems) {
        const TStave* top = score.staves[system.front()];
        const auto staveOf = [&](std::size_t k) { return k < system.size() ? score.staves[system[k]] : empty.get(); };
        // The voices of the system, each written once to time its bars
        // (writing) and once for good with every bar as long as the
        // longest (written); a lower voice starts its notes where the upper
        // voice of its stave starts the notes at their x.
        const auto writeSystem = [&](std::vector<TuneState>& with, const std::vector<double>* targets,
                                     const std::function<void(std::size_t, StaveWriter&)>& take) {
            std::unique_ptr<StaveWriter> upper;
            for (std::size_t v = 0; v < voices.size(); ++v) {
                const TuneVoice& voice = voices[v];
                const TStave* barsFrom = voice.position == 0 && voice.part == VoicePart::Upper ? nullptr : top;
                const AbcStaveTiming* timing =
                    voice.position < system.size() && system[voice.position] < score.timing.size()
                            && !score.timing[system[voice.position]].notes.empty()
                        ? &score.timing[system[voice.position]]
                        : nullptr;
                auto writer = std::make_unique<StaveWriter>(*staveOf(voice.position), barsFrom, with[v], score, targets,
                                                            voice.part,
                                                            upper && voice.part == VoicePart::Lower ? &upper->Starts()
                                                                                                    : nullptr,
                                                            timing, false);
                take(v, *writer);
                if (voice.part == VoicePart::Upper)
                    upper = std::move(writer);
            }
        };
        std::vector<double> targets;
        std::vector<TuneState> trial = states;
        writeSystem(trial, nullptr, [&](std::size_t, StaveWriter& writer) {
            writer.Write();
            const std::vector<double>& lengths = writer.BarLengths();
            targets.resize(std::max(targets.size(), lengths.size()), 0.0);
            for (std::size_t b = 0; b < lengths.size(); ++b)
                targets[b] = std::max(targets[b], lengths[b]);
        });
        writeSystem(states, &targets, [&](std::size_t v, StaveWriter& writer) {
            std::vector<std::string> music = writer.Write();
            if (voices[v].position < system.size())
                used[system[voices[v].position]] |= writer.Used();
            if (music.size() == 1 && music.front().empty())
                return;
            music.front() = "[V:" + std::to_string(v + 1) + "] " + music.front();
            for (std::string& line : music)
                if (!line.empty())
                    lines.push_back(std::move(line));
        });
    }
}

// What the user is told the tune leaves out of an object the writer did
// not write, by object type (lyrics apart): null for objects that are no
// loss: clefs, signatures, bar lines, accidentals and tempo marks, which
// the tune's fields and notes carry, and what only the drawing uses.
const char* LeftOutKind(const TScoreObject& o)
{
    static const std::array<const char*, ObjectTypeCount> kinds = [] {
        std::array<const char*, ObjectTypeCount> k{};
        k[otSymbol] = "symbol";
        k[otText] = "text";
        k[otTie] = "tie";
        k[otLine] = "line";
        k[otCurve] = "curve";
        k[otSymbolRow] = "symbol";
        k[otOther] = "arpeggio";
        k[otDynamic] = "dynamic";
        k[otPageText] = "text";
        k[otHairpin] = "hairpin";
        k[otDrawobject] = "drawn shape";
        k[otSlur] = "slur";
        k[otFulltext] = "text";
        k[otArc] = "curve";
        k[otNote] = "note";
        return k;
    }();
    if (o.typ >= ObjectTypeCount)
        return nullptr;
    if ((o.typ == otPageText || o.typ == otFulltext) && o.role == trLyrics)
        return "lyric";
    if (o.typ == otNote && o.note.nsize == 1 && !o.note.rest)
        return "cue note";
    return kinds[o.typ];
}

// The objects of the staves that no line wrote: texts but the title,
// subtitles, composer and origin the fields hold (a text's continuation
// pieces count with it, a curve's later points with its first).
AbcLeftOut LeftOutOf(const AbcScoreSource& score, const std::vector<ByteSet>& used, const AbcTuneFields& fields)
{
    AbcLeftOut out;
    for (std::size_t n = 0; n < score.staves.size(); ++n) {
        const TStave* s = score.staves[n];
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            const TScoreObject& o = s->objects[i];
            const char* kind = used[n].test(std::size_t(i)) ? nullptr : LeftOutKind(o);
            if (!kind || ((o.typ == otPageText || o.typ == otFulltext) && IsContinuationPiece(o))
                || (o.typ == otCurve && o.curve.c_lf != 0))
                continue;
            if (o.typ == otPageText || o.typ == otFulltext || o.typ == otText) {
                // Hard spaces are blanks in the fields.
                const auto plain = [](std::string text) {
                    std::replace(text.begin(), text.end(), '\x1E', ' ');
                    return text;
                };
                const std::string text = plain(JoinedObjectTextOf(*s, i));
                if ((!fields.title.empty() && text == plain(fields.title))
                    || (!fields.composer.empty() && text == plain(fields.composer))
                    || (!fields.origin.empty() && text == "(" + plain(fields.origin) + ")")
                    || std::any_of(fields.subtitles.begin(), fields.subtitles.end(),
                                   [&](const std::string& subtitle) { return text == plain(subtitle); }))
                    continue;
            }
            const auto at = std::find_if(out.kinds.begin(), out.kinds.end(),
                                         [kind](const auto& k) { return k.first == kind; });
            if (at == out.kinds.end())
                out.kinds.emplace_back(kind, 1);
            else
                ++at->second;
        }
    }
    return out;
}

// The voices of the tune: one for each stave position of the fullest
// system, two for a position whose staves hold two voices somewhere.
std::vector<TuneVoice> TuneVoices(const AbcScoreSource& score, const std::vector<std::vector<std::size_t>>& systems,
                                  std::size_t positions)
{
    std::vector<TuneVoice> voices;
    for (std::size_t k = 0; k < positions; ++k) {
        voices.push_back({k, VoicePart::Upper});
        for (const std::vector<std::size_t>& system : systems)
            if (k < system.size()
                && !playback::LowerVoiceNotes(*score.staves[system[k]], k > 0 ? score.staves[system[0]] : nullptr)
                        .empty()) {
                voices.push_back({k, VoicePart::Lower});
                break;
            }
    }
    return voices;
}

} // namespace

std::vector<std::string> WriteAbcTune(const AbcScoreSource& score, const AbcTuneFields& fields, AbcLeftOut* leftOut)
{
    std::vector<std::string> lines;
    lines.push_back("X:" + std::to_string(fields.number));
    // The subtitles follow the dialog's title: those the score shows, else
    // those of the stored title.
    if (!fields.title.empty()) {
        lines.push_back(FieldLine('T', fields.title));
        for (const std::string& subtitle : fields.subtitles)
            lines.push_back(FieldLine('T', subtitle));
        const std::string& titles = score.headerTexts[0];
        for (std::size_t at = titles.find('\n'); fields.subtitles.empty() && at != std::string::npos;) {
            const std::size_t end = std::min(titles.find('\n', at + 1), titles.size());
            lines.push_back(FieldLine('T', titles.substr(at + 1, end - at - 1)));
            at = end < titles.size() ? end : std::string::npos;
        }
    }
    if (!fields.composer.empty())
        lines.push_back(FieldLine('C', fields.composer));
    // The stored texts by their place in AbcTextFieldLetters, in the order
    // written, a line each of a text of several; the origin the score shows
    // stands for the stored one.
    for (int k : {4, 3, 2, 5, 6, 7, 8, 9, 10, 11}) {
        const std::string& text = k == 5 && !fields.origin.empty() ? fields.origin : score.headerTexts[std::size_t(k)];
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            lines.push_back(FieldLine(AbcTextFieldLetters[k], text.substr(at, end - at)));
            at = end + 1;
        }
    }
    const std::uint32_t meter = AbcFirstTimeSig(score);
    lines.push_back("M:" + AbcMeterText(meter));
    const int unit = UnitLengthCodeOfText(fields.unitLength);
    if (unit != DefaultAbcUnitLength(meter))
        lines.push_back("L:1/" + std::to_string(1 << (unit - 1)));
    if (fields.withTempo && score.tempo > 0)
        lines.push_back("Q:" + (score.tempoText.empty() ? "1/4=" + std::to_string(score.tempo) : score.tempoText));

    const std::vector<std::vector<std::size_t>> systems = SystemsOf(score);
    const std::vector<std::size_t>* fullest = nullptr;
    for (const std::vector<std::size_t>& system : systems)
        if (!fullest || system.size() > fullest->size())
            fullest = &system;
    const std::vector<TuneVoice> voices = TuneVoices(score, systems, fullest ? fullest->size() : 0);
    // One melody is written without voices, its transposition (the same on
    // every stave) in the K: field: abc2midi changes a transposition only
    // within a voice.
    std::set<int> transpositions;
    for (const std::vector<std::size_t>& system : systems)
        transpositions.insert(score.staves[system.front()]->xpose);
    const bool melody = voices.size() <= 1 && transpositions.size() <= 1;
    TuneState tune;
    tune.unitCode = unit;
    tune.key = HeaderKey(score);
    tune.meter = meter;
    tune.tempo = fields.withTempo ? score.tempo : 0;
    tune.startingTempo = score.tempo > 0 ? score.tempo : 120;
    tune.tempoMarks = fields.withTempo && score.tempoMarks;
    tune.transpose = melody && !transpositions.empty() ? *transpositions.begin() : 0;
    lines.push_back("K:" + fields.key + (tune.transpose ? " transpose=" + std::to_string(tune.transpose) : ""));

    std::vector<ByteSet> used(score.staves.size());
    if (melody) {
        for (const std::vector<std::size_t>& system : systems) {
            const std::size_t n = system.front();
            const AbcStaveTiming* timing =
                n < score.timing.size() && !score.timing[n].notes.empty() ? &score.timing[n] : nullptr;
            StaveWriter writer(*score.staves[n], nullptr, tune, score, nullptr, VoicePart::Upper, nullptr, timing);
            // An empty line would end the tune.
            for (std::string& line : writer.Write())
                if (!line.empty())
                    lines.push_back(std::move(line));
            used[system.front()] = writer.Used();
        }
    } else {
        WriteVoices(score, systems, *fullest, voices, tune, lines, used);
    }
    if (leftOut)
        *leftOut = LeftOutOf(score, used, fields);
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

namespace {

// The system timed as the tune writes it: a tremolo's notes as the plain
// notes they are written as, each for its own value. The score is as it
// was afterwards.
SystemNoteTiming TimedAsWritten(Score& score, const EditSession& session, int top, int last)
{
    std::vector<std::pair<TNoteData*, std::uint8_t>> tremolos;
    for (int s = top; s <= last; ++s)
        for (int i = 1; score.Staves[s] && i <= ObjectCount(score.Stave(s)); ++i)
            if (TScoreObject& o = score.Stave(s).objects[i]; o.typ == otNote && o.note.tbars != 0) {
                tremolos.emplace_back(&o.note, o.note.tbars);
                o.note.tbars = 0;
            }
    SystemNoteTiming timing = SystemNoteStarts(score, session, top, last);
    for (const auto& [note, tbars] : tremolos)
        note->tbars = tbars;
    return timing;
}

} // namespace

AbcScoreSource AbcSourceOfScore(Score& score, const FrameSettings& frame, const EditSession& session)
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
    // Each system timed as the score plays it, a system of one stave too.
    source.timing.resize(source.staves.size());
    for (int top = 1, last = 0; top <= score.NStaves; top = last + 1) {
        last = GetStaveGroup(score, top).last;
        const SystemNoteTiming system = TimedAsWritten(score, session, top, last);
        if (system.columns.empty())
            continue;
        // Where the music after each bar line of a stave starts.
        const auto addBars = [&](int s, std::map<int, double>& bars) {
            for (int i = 1; i <= ObjectCount(score.Stave(s)); ++i)
                if (const TScoreObject& o = score.Stave(s).objects[i]; o.typ == otBarline)
                    bars.emplace(int(o.x), system.After(o.x));
        };
        std::map<int, double> topBars;
        addBars(top, topBars);
        for (int n = top; n <= last; ++n) {
            const auto at = indexOf.find(n);
            if (at == indexOf.end())
                continue;
            AbcStaveTiming& timing = source.timing[at->second];
            timing.opening = system.columns.begin()->second;
            timing.end = system.end;
            timing.notes = system.notes[std::size_t(n - top)];
            timing.bars = topBars;
            if (n != top)
                addBars(n, timing.bars);
        }
    }
    // The pieces of each hairpin drawn over a system break.
    source.hairpinsGoingOnFrom.assign(source.staves.size(), {});
    source.hairpinsGoingOnInto.assign(source.staves.size(), {});
    for (const auto& [n, k] : indexOf)
        for (int i = 1; i <= ObjectCount(score.Stave(n)); ++i) {
            if (score.Stave(n).objects[i].typ != otHairpin)
                continue;
            if (HairpinGoesOnFrom(score, n, i).stave != 0)
                source.hairpinsGoingOnFrom[k].set(std::size_t(i));
            if (HairpinGoesOnIn(score, n, i).stave != 0)
                source.hairpinsGoingOnInto[k].set(std::size_t(i));
        }
    // The tie links that hold no note on, as playback finds them: over a
    // system's end to no note of the next system, or over notes between.
    source.tiesHoldingNothing.assign(source.staves.size(), {});
    for (const auto& [n, k] : indexOf)
        for (int i = 1; i <= ObjectCount(score.Stave(n)); ++i)
            if (const TScoreObject& o = score.Stave(n).objects[i];
                o.typ == otNote && !o.note.rest && o.note.t_rt != 0 && !NextTiedNote(score, n, i))
                source.tiesHoldingNothing[k].set(std::size_t(i));
    source.fullBarRest = score.ScoreSettings.fullbarrest;
    source.proximity = score.ScoreSettings.proximity;
    source.headerTexts = score.ScoreSettings.ABCHeaderTextFields;
    source.fonts = &score.FontTable;
    source.metrics = GetTextMetrics();
    source.bagpipe = score.ScoreSettings.bagpipe;
    // As the playback dialog plays the whole score: its tempo marks when it
    // has any, else its fixed tempo; the usual 120 without marks is no tempo
    // of its own. The export leaves the score as it is: its texts are read
    // with the roles they have, not classified afresh.
    if (ScoreHasTempoMarks(score, false)) {
        source.tempoMarks = true;
        source.tempo = MarkedStartingTempo(score, 1, false);
        // Written with the beat of the mark it comes from.
        const int music = OpeningMusicSystem(score);
        if (const TStave* top = music ? score.Staves[std::size_t(music)].get() : nullptr)
            for (int i = 1; i <= ObjectCount(*top); ++i) {
                const TScoreObject& o = top->objects[i];
                if (o.typ == otTempo && !o.tempo.trel) {
                    if (TempoValue(o.tempo) == source.tempo)
                        source.tempoText = TempoFieldText(o.tempo, source.tempo);
                    break;
                }
            }
    } else {
        const int fixed = std::abs(int(score.ScoreSettings.tempo));
        source.tempo = fixed == 120 ? 0 : fixed;
    }
    source.versionText = frame.InternalVersionText.empty()
                             ? "Internal version : " + VersionToText(std::uint64_t(ProgramFileVersion(frame)))
                             : frame.InternalVersionText;
    return source;
}
