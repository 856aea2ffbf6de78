// Emission: each stave of a build is read object by object, in object order,
// into timed events. The reader carries what a performer carries along a
// line of music: the clef, key signature and accidentals in force, an
// octave sign, the tempo, the bar length and whether the next note starts a
// bar, and whether the stave is holding two voices at the moment.

#include "playback/timed_events.h"

#include "model/beam_links.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/musical_state.h"
#include "model/object_queries.h"
#include "model/stave_scans.h"
#include "model/symbols.h"
#include "model/tempo.h"
#include "model/utilities.h"
#include "playback/octave_lines.h"
#include "playback/repeats.h"
#include "playback/stave_voices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace playback;

std::vector<TPlayEvent> PlayEvents(1);
TxtoTarray PlayXtoTMap(1);

namespace {

// The last system numbered: its top stave and number.
struct {
    int top = 0;
    int number = 0;
} LastSystem;

int CountedSystemNumber(const Score& score, int top)
{
    int number = 1;
    for (int k = 1; k < top; ++k) {
        const TStave* st = StaveOrNull(score, k);
        if (!st || !st->join)
            ++number;
    }
    return number;
}

int ListedOrCountedSystemNumber(const Score& score, int top)
{
    const int n = score.Stave(top).systemNo;
    if (n >= 1 && std::size_t(n) < score.SystemList.size() && score.SystemList[std::size_t(n)].firstStave == top
        && score.SystemList[std::size_t(n)].lastStave == GetStaveGroup(score, top).last)
        return n;
    return CountedSystemNumber(score, top);
}

void AddBarPosition(std::vector<std::int32_t>& positions, std::int32_t key)
{
    const auto at = std::lower_bound(positions.begin(), positions.end(), key);
    if (at == positions.end() || *at != key)
        positions.insert(at, key);
}

bool BarPositionBetween(const std::vector<std::int32_t>& positions, std::int32_t from, std::int32_t to)
{
    const auto at = std::lower_bound(positions.begin(), positions.end(), from);
    return at != positions.end() && *at <= to;
}

// A key beyond MIDI's 0..127 sounds as many octaves nearer as bring it
// within them: the note keeps its pitch class (and with it its track in a
// temperament of pitch-class tracks), and a passage climbing past the top
// key goes on moving instead of sticking there.
std::uint8_t KeyWithinMidi(int key)
{
    if (key > 127)
        key -= 12 * ((key - 127 + 11) / 12);
    else if (key < 0)
        key += 12 * ((11 - key) / 12);
    return std::uint8_t(key);
}

double StaccatoFactor(int stac)
{
    switch (stac) {
    case 1:
    case 3:
        return 5.0 / 8;
    case 2:
    case 4:
        return 5.0 / 16;
    default:
        return 91.0 / 96;
    }
}

// The note's stem in the score decides its voice; a stem left to the
// program counts as it resolves, a missing one as the upper voice.
int VoiceOf(int stored, int resolved)
{
    if (stored == stemUp || stored == stemDown)
        return stored;
    return resolved == stemDown ? stemDown : stemUp;
}

int ResolvedVoice(const TNoteData& n)
{
    TNoteData copy = n;
    ResolveStemAuto(copy);
    return VoiceOf(n.s, copy.s);
}

// The note's column holds a stem-up and a stem-down note of normal size, as
// the voices resolve.
bool BothStemsAt(const TStave& st, int i)
{
    const int x = st.objects[i].x;
    bool up = false, down = false;
    const playback::IndexRun run = playback::SameXRun(st, i);
    for (int j = run.first; j <= run.last; ++j) {
        const TScoreObject& o = st.objects[j];
        if (o.typ != otNote || o.note.rest || o.x != x || o.note.nsize != 0)
            continue;
        (ResolvedVoice(o.note) == stemDown ? down : up) = true;
    }
    return up && down;
}

// The stave holds two voices somewhere from the bar of object a through
// object b: a column where both stems meet. Two voices are timed apart only
// from such a column to the end of its bar; elsewhere the stave is one
// voice, whichever way its stems point.
bool TwoVoicesAround(const TStave& st, int a, int b)
{
    int first = std::min(a, b);
    while (first > 1 && st.objects[first - 1].typ != otBarline)
        --first;
    const int last = std::max(a, b);
    for (int j = first; j <= last; ++j)
        if (st.objects[j].typ == otNote && !st.objects[j].note.rest && BothStemsAt(st, j))
            return true;
    return false;
}

// A note of note a's voice stands strictly between the x of left and right
// on the stave. Where the stave holds one voice (over the objects a through
// `to`) every note and rest between counts; where it holds two, a note of
// the same stem. A grace note sounds in the time of the note it leads to
// and stands in no tie's way.
bool VoiceNoteWithin(const TStave& st, int a, int to, int left, int right)
{
    const int count = ObjectCount(st);
    const bool twoVoices = TwoVoicesAround(st, a, to);
    const int voice = ResolvedVoice(st.objects[a].note);
    for (int j = 1; j <= count; ++j) {
        const TScoreObject& o = st.objects[j];
        if (o.typ != otNote || o.x <= left || o.x >= right || (twoVoices && (o.note.rest || ResolvedVoice(o.note) != voice)))
            continue;
        if (o.note.rest || o.note.nsize == 0 || IsCueNote(st, j))
            return true;
    }
    return false;
}

// A slur and a tie are one link; a link to the same pitch is a tie only
// when it reaches the next note of its voice. Slurred from C over D back
// to C, the second C is played again and the first is not held on.
bool VoiceNoteBetween(const TStave& st, int a, int b)
{
    const int count = ObjectCount(st);
    if (a < 1 || b < 1 || a > count || b > count)
        return false;
    // The records are packed: their fields are read as values.
    const int ax = st.objects[a].x;
    const int bx = st.objects[b].x;
    return VoiceNoteWithin(st, a, b, std::min(ax, bx), std::max(ax, bx));
}

} // namespace

// The note that note i's tie goes on to, where it holds the note on: on the
// same stave it stands at the same position and is the next note of the
// voice; across the break the tie leaves the last note of its voice on its
// stave for the first of its voice on the next system's.
std::optional<TiePartner> NextTiedNote(const Score& score, int stave, int i)
{
    const TiePartner partner = FindTiePartnerNextSystem(score, stave, i);
    if (partner.index < 1 || partner.index > AddLimit)
        return std::nullopt;
    const TStave& st = score.Stave(stave);
    if (partner.stave != stave) {
        const TStave& next = score.Stave(partner.stave);
        if (VoiceNoteWithin(st, i, ObjectCount(st), st.objects[i].x, std::numeric_limits<int>::max())
            || VoiceNoteWithin(next, partner.index, partner.index, std::numeric_limits<int>::min(),
                               next.objects[partner.index].x))
            return std::nullopt;
        return partner;
    }
    if (partner.data.p == st.objects[i].note.p && !VoiceNoteBetween(st, i, partner.index))
        return partner;
    return std::nullopt;
}

bool TieHoldsOnInStave(const TStave& st, int i)
{
    const int count = ObjectCount(st);
    if (i < 1 || i > count || st.objects[i].typ != otNote)
        return false;
    const int partner = st.objects[i].note.t_rt;
    if (partner < 1 || partner > count || st.objects[partner].typ != otNote || st.objects[partner].note.rest)
        return false;
    return st.objects[partner].note.p == st.objects[i].note.p && !VoiceNoteBetween(st, i, partner);
}

bool TiedFromPrevSystem(const Score& score, int stave, int i)
{
    const TiePartner from = FindTiePartnerPrevSystem(score, stave, i);
    if (from.index == 0)
        return false;
    const std::optional<TiePartner> on = NextTiedNote(score, from.stave, from.index);
    return on && on->stave == stave && on->index == i;
}

namespace {

std::uint32_t NoteKey(int stave, int i)
{
    return std::uint32_t(stave) << 8 | std::uint32_t(i);
}

class StaveEmitter {
public:
    StaveEmitter(const Score& score, int stave, const TEmissionSettings& settings,
                 std::vector<std::int32_t>& barPositions, TiedNoteLengths& tiedNotes)
        : barPositions_(barPositions), tiedNotes_(tiedNotes), score_(score), s_(stave), st_(score_.Stave(stave)), settings_(settings), system_(GetStaveGroup(score, stave)),
          top_(system_.first == stave), key_(st_.pipeStyle == 2 ? 2 : 0)
    {
        // Played without its system's top stave, the stave sounds the
        // tempo changes of the system all the same.
        if (!top_ && settings.leadsSystem && settings.leadsSystem(stave)) {
            const TStave& top = score_.Stave(system_.first);
            for (int i = 1; i <= ObjectCount(top); ++i)
                if (top.objects[i].typ == otTempo)
                    Tempo(top, i);
        }
        if (top_) {
            std::uint32_t timeSig = settings.sigBefore ? settings.sigBefore(stave) : TimeSigBeforeStave(score_, stave);
            if (TimeSigTop(timeSig) == 0 && (timeSig >> 24) == 0)
                timeSig = PackTimeSig(4, 4);
            barLength_ = BarQuarters(timeSig);
        }
    }

    void Run()
    {
        for (int i = 1; i <= ObjectCount(st_); ++i) {
            const TScoreObject& o = st_.objects[i];
            switch (o.typ) {
            case otClef:
                clef_ = o.clef.clef;
                clefOctave_ = ClefOctaveSemitones(o.clef);
                accidentals_.fill(0);
                break;
            case otKeysig: {
                // The key the music sounds in: a transposing stave's is
                // not the one written.
                TPlayEvent e = Event(i, pkKeySig);
                e.value1 = std::uint8_t(KeyOnTransposedStave(o.keysig.ks, st_.xpose, 0));
                Append(e);
                key_ = o.keysig.ks;
                break;
            }
            case otTimesig:
                if (top_) {
                    TPlayEvent e = Event(i, pkTimeSig);
                    e.value1 = o.timesig.top;
                    e.value2 = o.timesig.bot;
                    e.soundingLength = BarQuarters(PackTimeSig(o.timesig));
                    barLength_ = e.soundingLength;
                    Append(e);
                }
                break;
            case otAccidental:
                AccidentalTest(o.x);
                accidentals_[std::size_t(o.accidental.ap + 128)] = std::uint8_t(AccidentalCode(o.accidental.atyp));
                break;
            case otNote:
                Note(i);
                break;
            case otBarline:
                Barline(i);
                break;
            case otLine:
                if (settings_.repeats) {
                    const int x = VoltaBracketX(score_, s_, i);
                    if (x >= 0)
                        AddRepeatMarker(score_, s_, i, Key(x), true, false);
                }
                break;
            case otTempo:
                if (top_)
                    Tempo(st_, i);
                break;
            default:
                break;   // loudness comes from the note velocities alone
            }
        }
    }

private:
    std::int32_t Key(int x) const { return x + SystemKeyStep * systemNo_; }

    TPlayEvent Event(int i, TPlayEventKind kind) const
    {
        TPlayEvent e;
        e.positionKey = Key(st_.objects[i].x);
        e.voiceSlot = 2 * s_ - 1;
        e.stave = std::uint16_t(s_);
        e.object = std::uint8_t(i);
        e.continuation = 1;
        e.kind = kind;
        return e;
    }

    static void Append(const TPlayEvent& e) { PlayEvents.push_back(e); }

    // On a stave below its system's top the bar lines were dropped again
    // after grouping; the bar positions of the build stand in for them.
    void AccidentalTest(int x)
    {
        const std::int32_t key = Key(x);
        if (!top_ && BarPositionBetween(barPositions_, previousMarkKey_, key))
            accidentals_.fill(0);
        previousMarkKey_ = key;
    }

    // Where the bar holding x ends on a lower stave, whose bar lines are
    // those of the system's top stave (met before it); a top stave's own
    // bar lines end its bars.
    int BarEnd(int x) const
    {
        if (top_)
            return std::numeric_limits<int>::max();
        const auto at = std::upper_bound(barPositions_.begin(), barPositions_.end(), Key(x));
        return at != barPositions_.end() && *at / SystemKeyStep == systemNo_ ? *at % SystemKeyStep
                                                                             : std::numeric_limits<int>::max();
    }

    void Note(int i)
    {
        const TScoreObject& o = st_.objects[i];
        const TNoteData& n = o.note;
        // A cue note keeps its time in the bar, whether small notes are
        // played or not, and is never heard.
        const bool cue = IsCueNote(st_, i, BarEnd(o.x));
        if (!settings_.graceNotes && n.nsize != 0 && !cue)
            return;
        AccidentalTest(o.x);
        TNoteData copy = n;
        ResolveStemAuto(copy);
        if (!copy.rest
            && (!InPlaySet(settings_.stems, copy.s) || (!cue && !InPlaySet(settings_.sizes, copy.nsize))
                || StaveChannelBit(score_, s_, i)))
            return;
        // A head that is not played (a cross head, say) silences the note
        // but not its time: the bar still holds its value.
        const bool silent = cue || (!copy.rest && !InPlaySet(settings_.heads, copy.head));

        TPlayEvent e = Event(i, pkNote);
        e.note = TPlayNote::Of(copy);
        e.writtenLength = NoteLength(copy);
        bool tiedOn = false;
        e.noteLength = tiedNotes_.Held(score_, s_, i, e.writtenLength, tiedOn);
        e.tiedOn = tiedOn;
        e.soundingLength = e.noteLength;
        e.fullLength = e.noteLength;
        if (n.t_rt == 0 && !n.legato && n.emp != 1 && n.emp != 4)
            e.soundingLength = e.writtenLength * StaccatoFactor(n.stac);

        const int accidental = accidentals_[std::size_t(n.p + 128)];
        const double pitch =
            NoteMidiPitch(n.p, clef_, key_, accidental, st_.xpose + clefOctave_ + octaveShifts_[std::size_t(i)]);
        const double whole = std::trunc(pitch);
        e.midiKey = KeyWithinMidi(int(whole));
        e.quarterTone = pitch != whole;
        e.letter = copy.rest ? 'Z' : NoteLetter(clef_, n.p);
        e.continuation = silent || TiedFromPrevSystem(score_, s_, i) || TiedFromSamePitch(i);
        if (n.nsize != 0 && !copy.rest && !cue)
            e.ornaments = OrnamentedNote(i);

        const std::int32_t pos = e.positionKey;
        const int voice = VoiceOf(n.s, copy.s);
        TrackVoices(i, pos, voice, e.writtenLength);
        if (twoVoices_ && voice == stemDown)
            e.voiceSlot = 2 * s_;
        e.downbeat = downbeat_;
        Append(e);
        if (pos != previousPos_)
            downbeat_ = false;
        previousPos_ = pos;
        previousLength_ = e.writtenLength;
        previousVoice_ = voice;
    }

    // The note a grace note at i ornaments: the next note of normal size
    // before the bar line; 0 when a rest or the bar line comes first.
    std::uint8_t OrnamentedNote(int i) const
    {
        for (int j = i + 1; j <= ObjectCount(st_); ++j) {
            const TScoreObject& o = st_.objects[j];
            if (o.typ == otBarline)
                return 0;
            if (o.typ == otNote && o.note.nsize == 0)
                return o.note.rest ? 0 : std::uint8_t(j);
        }
        return 0;
    }

    bool TiedFromSamePitch(int i) const
    {
        const TNoteData& n = st_.objects[i].note;
        if (n.t_lf < 1 || n.t_lf > AddLimit || n.t_lf > ObjectCount(st_))
            return false;
        const TScoreObject& from = st_.objects[n.t_lf];
        return from.typ == otNote && from.note.p == n.p && !VoiceNoteBetween(st_, n.t_lf, i);
    }

    // While a stave holds two voices its stem-down notes are timed as a
    // voice of their own. Two voices begin where both stems meet at one x
    // and end when both have used up the same time.
    void TrackVoices(int i, std::int32_t pos, int voice, double len)
    {
        const bool moved = pos != previousPos_;
        const int other = 1 - voice;
        if (twoVoices_ && moved) {
            voiceTime_[0] -= previousLength_;
            voiceTime_[1] -= previousLength_;
        }
        if (!moved && voice != previousVoice_ && previousVoice_ <= 1) {
            // The previous note's stem has its length to go, this note's
            // stem this note's.
            twoVoices_ = true;
            voiceTime_[std::size_t(previousVoice_)] = previousLength_;
            voiceTime_[std::size_t(voice)] = len;
        } else if (moved && BothVoicesAt(st_, i, true)) {
            twoVoices_ = true;
            voiceTime_[std::size_t(voice)] = len;
            voiceTime_[std::size_t(other)] = 0;
        }
        if (twoVoices_ && moved) {
            // Sums of tuplet lengths are not exact in binary.
            if (std::abs(voiceTime_[0] - voiceTime_[1]) < 1e-9) {
                twoVoices_ = false;
                voiceTime_ = {0, 0};
            } else {
                voiceTime_[std::size_t(voice)] += len;
            }
        }
        if (!twoVoices_)
            voiceTime_ = {0, 0};
    }

    void Barline(int i)
    {
        const TScoreObject& o = st_.objects[i];
        const std::int32_t key = Key(o.x);
        const int type = o.barline.btyp;
        const bool ordinary = type == blNormal || type == blDouble;
        if (downbeat_ && EmptyBarLastsABar(type) && top_ && (barSeen_ || settings_.openingBarFills)
            && NoNotesInXRange(score_, system_.first, system_.last, lastBarX_, false, o.x)) {
            // A bar with no note on any stave still lasts a bar.
            TPlayEvent filler = Event(i, pkNote);
            filler.positionKey = SystemKeyStep * systemNo_ + (o.x + lastBarX_) / 2;
            TNoteData data;
            std::memcpy(&data, o.data, sizeof data);
            filler.note = TPlayNote::Of(data);
            filler.noteLength = barLength_;
            filler.writtenLength = barLength_;
            filler.soundingLength = barLength_;
            filler.fullLength = barLength_;
            filler.letter = 'Z';
            filler.downbeat = 1;
            Append(filler);
        }
        if (ordinary)
            Append(Event(i, pkBarline));
        accidentals_.fill(0);
        downbeat_ = true;
        barSeen_ = true;
        lastBarX_ = o.x;
        AddBarPosition(barPositions_, key);
        if (settings_.repeats && top_) {
            if (type == blRepeatStart) {
                AddRepeatMarker(score_, s_, i, key, false, false);
            } else if (type == blRepeatEnd) {
                AddRepeatMarker(score_, s_, i, key, false, true);
            } else if (type == blRepeatBoth) {
                AddRepeatMarker(score_, s_, i, key, false, true);
                AddRepeatMarker(score_, s_, i, key, false, false);
            }
        }
    }

    // Tempo mark i of `from`, this stave or its system's top stave.
    void Tempo(const TStave& from, int i)
    {
        const TTempoData& mark = from.objects[i].tempo;
        int tempo = TempoValue(mark);
        if (mark.trel) {
            if (!previousTempo_)
                previousTempo_ = settings_.startingTempo ? settings_.startingTempo() : 120;
            tempo = int(RoundHalfEven(TempoRatio(mark) * *previousTempo_));
        }
        previousTempo_ = tempo;
        TPlayEvent e = Event(i, pkTempo);
        e.positionKey = Key(from.objects[i].x);
        e.tempo = tempo;
        e.delay = TempoMarkDelay(mark);
        e.letter = ' ';
        Append(e);
    }

    // The position keys of the bar lines the build has emitted, ascending.
    std::vector<std::int32_t>& barPositions_;
    TiedNoteLengths& tiedNotes_;
    const Score& score_;
    const int s_;
    const TStave& st_;
    const TEmissionSettings& settings_;
    const StaveRange system_;
    const bool top_;
    const int systemNo_ = PlaySystemNumber(score_, s_);

    int clef_ = ckTreble;
    int clefOctave_ = 0;   // the clef's octave mark, in semitones
    int key_;
    // Indexed by stave position + 128: the accidental code, 0 for none.
    std::array<std::uint8_t, 256> accidentals_{};
    // The octave sign in force at each object.
    const std::vector<int> octaveShifts_ = OctaveShifts(st_);
    std::optional<int> previousTempo_;
    double barLength_ = 4.0;
    bool downbeat_ = true;
    int lastBarX_ = 0;
    bool barSeen_ = false;   // a bar line of this stave has been met
    std::int32_t previousMarkKey_ = 0;

    std::int32_t previousPos_ = 0;
    double previousLength_ = 0;
    int previousVoice_ = stemNone;
    bool twoVoices_ = false;
    std::array<double, 2> voiceTime_{};
};

} // namespace

int PlayEventCount()
{
    return PlayEvents.empty() ? 0 : int(PlayEvents.size()) - 1;
}

int PlayXtoTCount()
{
    return PlayXtoTMap.empty() ? 0 : int(PlayXtoTMap.size()) - 1;
}

int PlaySystemNumber(const Score& score, int stave)
{
    if (!StaveOrNull(score, stave))
        return 0;
    const int top = GetStaveGroup(score, stave).first;
    if (top == LastSystem.top)
        return LastSystem.number;
    int number;
    if (LastSystem.top != 0 && top > LastSystem.top) {
        // Staves are read in order: count on from the last system.
        number = LastSystem.number;
        for (int k = LastSystem.top; k < top; ++k) {
            const TStave* st = StaveOrNull(score, k);
            if (!st || !st->join)
                ++number;
        }
    } else {
        number = ListedOrCountedSystemNumber(score, top);
    }
    LastSystem = {top, number};
    return number;
}

void BeginPlayEvents()
{
    PlayEvents.assign(1, TPlayEvent{});
    LastSystem = {};
}

void ShareStaccatoInChords(Score& score, int stave)
{
    TStave* st = StaveOrNull(score, stave);
    if (!st)
        return;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ != otNote || o.note.rest || o.note.stac == 0)
            continue;
        const IndexRun run = SameXRun(*st, i);
        for (int j = run.first; j <= run.last; ++j) {
            TScoreObject& m = st->objects[j];
            if (j != i && m.typ == otNote && !m.note.rest && m.x == o.x && m.note.s == o.note.s)
                m.note.stac = o.note.stac;
        }
    }
}

double TiedNoteLengths::Held(const Score& score, int stave, int i, double written, bool& tiedOn)
{
    // The chain is followed from the note to its end, or to a note whose
    // length is known; the values are added in the chain's order. A chain
    // is at most one note per slot of each stave it crosses; the bound
    // only stops damaged links that go round in a circle.
    path_.clear();
    double held = written;
    After rest;
    for (int s = stave, k = i, guard = 0; guard < MaxStaves; ++guard) {
        if (const auto known = after_.find(NoteKey(s, k)); known != after_.end()) {
            rest = known->second;
            held += rest.length;
            break;
        }
        const std::optional<TiePartner> next = NextTiedNote(score, s, k);
        if (!next)
            break;
        const double value = NoteLength(next->data);
        held += value;
        path_.emplace_back(NoteKey(s, k), value);
        s = next->stave;
        k = next->index;
    }
    // Each note of the chain followed holds on for the notes after it.
    for (auto at = path_.rbegin(); at != path_.rend(); ++at) {
        rest.length += at->second;
        rest.tiedOn = true;
        after_[at->first] = rest;
    }
    tiedOn = !path_.empty() || rest.tiedOn;
    return held;
}

void EmitStaveEvents(Score& score, int stave, const TEmissionSettings& settings, std::vector<std::int32_t>& barPositions,
                     TiedNoteLengths& tiedNotes)
{
    if (!StaveOrNull(score, stave))
        return;
    StaveEmitter(score, stave, settings, barPositions, tiedNotes).Run();
}
