// From timed events to MIDI events, and from MIDI events to the file.

#include "playback/midi_events.h"

#include "model/measures.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "playback/midi_stream.h"
#include "playback/repeats.h"
#include "playback/timed_events.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr int Division = 96;
const char* const ProducedBy = "Produced by Scorvane 6";

// A pitch of a chord member: its MIDI key and whether it is a quarter tone
// above it.
struct MemberPitch {
    std::uint8_t key = 0;
    std::uint8_t quarterTone = 0;
};

class Converter {
public:
    Converter(const Score& score, const MidiConversion& c, const PlayTrackTable& tracks)
        : score_(score), c_(c), tracks_(tracks)
    {
    }

    std::vector<TMidiEvent> Run()
    {
        RepeatWalk walk;
        out_.reserve(2 * std::size_t(PlayEventCount()) + 1);
        bool keySeen = false;
        bool timeSeen = false;
        // Repeats play each section at most twice; the bound only stops a
        // walk that a damaged structure would send round for ever.
        const long limit = 64L * (PlayEventCount() + 1);
        long steps = 0;
        for (int i = 1; i <= PlayEventCount() && steps < limit; ++steps) {
            const TPlayEvent& e = PlayEvents[std::size_t(i)];
            const double offset = c_.repeats ? walk.offset() : 0.0;
            if (e.kind == pkNote)
                Reached(e, e.startTime + offset);
            if (!e.continuation || (e.kind >= pkKeySig && e.kind <= pkProgram))
                Convert(e, e.startTime + offset, offset, keySeen, timeSeen);
            i = c_.repeats ? walk.After(i) : i + 1;
        }
        Place(voiceEnd_);
        if (out_.empty())
            return out_;
        // Ties keep the order the events were made in; the order they carry
        // spares the sort a buffer of its own as large as the events.
        std::sort(out_.begin(), out_.end(), [](const TMidiEvent& a, const TMidiEvent& b) {
            if (a.time != b.time)
                return a.time < b.time;
            if (a.track != b.track)
                return a.track < b.track;
            if (a.kind != b.kind)
                return a.kind < b.kind;
            return a.order < b.order;
        });
        const TMidiEvent last = out_.back();
        Route();
        TMidiEvent off;
        off.time = last.time + 0.5;
        // A note of a temperament left its voice's track (none) for its
        // pitch class's: the all-sound-off goes where the note went.
        off.track = last.track != 0 ? last.track : out_.back().track;
        off.kind = mkAllSoundOff;
        out_.push_back(off);
        return out_;
    }

private:
    int TrackOf(const TPlayEvent& e) const { return tracks_.TrackOfSlot(e.voiceSlot); }

    void Add(double time, int track, std::uint8_t kind, std::uint8_t value, std::uint8_t value2 = 0,
             std::uint8_t velocity = 0, std::int32_t tempo = 0)
    {
        out_.push_back(TMidiEvent{time, track, kind, value, value2, velocity, tempo, std::uint32_t(out_.size())});
    }

    // A note sounds a whole number of ticks, its length rounded once: were
    // its end rounded as a time, a length that ends in half a tick (91/96 of
    // a quaver is 45.5 ticks) would come out a tick longer from an even tick
    // than from an odd one.
    void Note(double t, int track, MemberPitch pitch, std::uint8_t velocity, double sounding)
    {
        Add(t, track, mkNoteOn, pitch.key, pitch.quarterTone, velocity);
        Add(t + std::round(sounding * Division) / Division, track, mkNoteOff, pitch.key, pitch.quarterTone);
    }

    void Convert(const TPlayEvent& e, double t, double offset, bool& keySeen, bool& timeSeen)
    {
        switch (e.kind) {
        case pkNote:
            if (!e.note.rest && !e.repeatMarker)
                ConvertNote(e, t, offset);
            break;
        case pkKeySig:
            Hold(e, keySeen ? TrackOf(e) : 1, mkKeySig, e.value1);
            keySeen = true;
            break;
        case pkTimeSig:
            Hold(e, timeSeen ? TrackOf(e) : 1, mkTimeSig, e.value1, e.value2);
            timeSeen = true;
            break;
        case pkTempo:
            Add(t, 1, mkTempo, 0, 0, 0, std::int32_t(std::nearbyint(e.tempo * c_.tempoScale)));
            break;
        case pkProgram:
            Hold(e, TrackOf(e), mkProgram, e.value1);
            break;
        default:
            break;
        }
    }

    // A signature or a program change takes effect where the music after it
    // starts: the next note, rest or bar of its voice (of any voice when
    // repeats walk the events by position, where the next one starts there
    // too), whether that sounds or not; after the last one of its voice,
    // where that ends.
    void Hold(const TPlayEvent& e, int track, std::uint8_t kind, std::uint8_t value, std::uint8_t value2 = 0)
    {
        if (!held_.empty() && !SameVoice(e))
            Place(voiceEnd_);
        held_.push_back({0, track, kind, value, value2, 0, 0, 0});
        heldSlot_ = e.voiceSlot;
    }

    bool SameVoice(const TPlayEvent& e) const { return c_.repeats || e.voiceSlot == heldSlot_; }

    // A note event met at t: the held events of its voice are placed there,
    // those of a voice that has ended where it ended.
    void Reached(const TPlayEvent& e, double t)
    {
        if (!held_.empty())
            Place(SameVoice(e) ? t : voiceEnd_);
        if (e.voiceSlot != voiceSlot_ || t + e.writtenLength > voiceEnd_)
            voiceEnd_ = t + e.writtenLength;
        voiceSlot_ = e.voiceSlot;
    }

    void Place(double t)
    {
        for (const TMidiEvent& m : held_)
            Add(t, m.track, m.kind, m.value, m.value2);
        held_.clear();
    }

    std::uint8_t Velocity(const TPlayEvent& e) const
    {
        if (e.downbeat && !c_.flatAccents)
            return e.note.velocity;
        return std::uint8_t(std::max(0.0, std::nearbyint(e.note.velocity * 0.9)));
    }

    void ConvertNote(const TPlayEvent& e, double t, double offset)
    {
        const int track = TrackOf(e);
        const MemberPitch own{e.midiKey, e.quarterTone};
        if (const int beamBars = BeamedTremoloBars(score_, e.stave, e.object); beamBars != 0) {
            BeamedTremolo(e, track, offset, beamBars);
        } else if (StaveChannelBit(score_, e.stave, e.object)) {
            // it already sounds within another chord
        } else if (const int stemBars = NoteTremoloValue(score_, e.stave, e.object); stemBars != 0) {
            const int n = TremoloNoteCount(e.note, stemBars);
            if (n < 1)
                return;
            const double sounding = e.soundingLength / n;
            const double full = e.fullLength / n;
            double now = e.startTime;
            for (int k = 1; k <= n; ++k, now += full) {
                Note(now + offset, track, own, e.note.velocity, sounding);
            }
        } else {
            Note(t, track, own, Velocity(e), e.soundingLength);
        }
    }

    // The pitches of the chord of a note: its members that sound.
    std::vector<MemberPitch> Chord(int stave, int object)
    {
        if (pitches_.empty()) {
            for (int i = 1; i <= PlayEventCount(); ++i) {
                const TPlayEvent& e = PlayEvents[std::size_t(i)];
                if (e.kind == pkNote && !e.repeatMarker && !e.note.rest)
                    pitches_[{e.stave, e.object}] = MemberPitch{e.midiKey, e.quarterTone};
            }
        }
        std::vector<MemberPitch> chord;
        if (stave < 1 || stave > score_.NStaves || !score_.Staves[stave] || object < 1 || object > score_.Stave(stave).nobj)
            return chord;
        const TScoreObject& o = score_.Stave(stave).objects[object];
        const TObjectSet members = ChordMembers(score_, stave, o.x, o.note.s);
        for (int m = 1; m <= score_.Stave(stave).nobj; ++m) {
            if (m != object && !members.test(std::size_t(m)))
                continue;
            if (const auto found = pitches_.find({stave, m}); found != pitches_.end())
                chord.push_back(found->second);
        }
        return chord;
    }

    // A note and its beam partner (on this stave or the one above or
    // below) sounding in turn.
    void BeamedTremolo(const TPlayEvent& e, int track, double offset, int bars)
    {
        const TNoteData& n = score_.Stave(e.stave).objects[e.object].note;
        const int partnerStave = n.boup ? e.stave - 1 : n.bodn ? e.stave + 1 : e.stave;
        const int count = TremoloNoteCount(e.note, bars);
        if (count < 1)
            return;
        const std::vector<MemberPitch> first = Chord(e.stave, e.object);
        const std::vector<MemberPitch> second = Chord(partnerStave, n.b_rt);
        const double sounding = e.soundingLength / count;
        const double full = e.fullLength / count;
        double now = e.startTime;
        for (int k = 1; k <= count; ++k, now += full) {
            for (const MemberPitch& p : k % 2 == 1 ? first : second)
                Note(now + offset, track, p, e.note.velocity, sounding);
        }
    }

    // Quarter tones sound on the bent twin of the voice's track; the other
    // temperaments play every pitch class on its own track.
    void Route()
    {
        if (c_.temperament == tmEqual)
            return;
        for (TMidiEvent& m : out_) {
            if (m.kind != mkNoteOn && m.kind != mkNoteOff)
                continue;
            if (c_.temperament == tmQuarterTone) {
                if (m.value2)
                    m.track += 1;
            } else {
                m.track = PitchClassTrack(m.value);
            }
        }
    }

    const Score& score_;
    const MidiConversion& c_;
    const PlayTrackTable& tracks_;
    std::map<std::pair<int, int>, MemberPitch> pitches_;   // by stave and object, made when first asked
    std::vector<TMidiEvent> out_;
    std::vector<TMidiEvent> held_;   // signatures and program changes waiting for their time
    std::int32_t heldSlot_ = 0;      // the voice they belong to
    std::int32_t voiceSlot_ = 0;     // the voice of the last note event met
    double voiceEnd_ = 0;            // where that voice's notes have come to
};

} // namespace

int TremoloNoteCount(const TPlayNote& n, int bars)
{
    const int ticks = NoteValueTicks(bars + 3);
    int k = ticks > 0 ? NoteValueTicks(n.d) / ticks : 0;
    if (n.dots == 1)
        k = k * 3 / 2;
    else if (n.dots == 2)
        k = k * 7 / 4;
    else if (n.dots >= 3)
        k = k * 15 / 8;
    return k;
}

std::vector<TMidiEvent> ConvertPlayEvents(const Score& score, const MidiConversion& conversion,
                                          const PlayTrackTable& tracks)
{
    return Converter(score, conversion, tracks).Run();
}

std::string PerformanceFileBytes(const std::vector<TMidiEvent>& events, const PlayTrackTable& tracks,
                                 const MidiFileSettings& settings)
{
    const bool pitchClasses = settings.temperament != tmEqual && settings.temperament != tmQuarterTone;
    Tmidistream midi;
    midi.WriteHeader(1, std::uint16_t(tracks.count), Division);
    for (int t = 1; t <= tracks.count; ++t) {
        const auto channel = std::uint8_t(t - 2);
        const std::uint8_t program = tracks.TrackProgram[std::size_t(t)];
        const bool sounds = program <= 128;
        double last = 0;
        midi.BeginTrack();
        if (t == 1) {
            midi.WriteText(ProducedBy);
            midi.WriteTempo(std::int32_t(std::nearbyint(settings.startingTempo * settings.tempoScale)), 0);
        } else if (sounds) {
            midi.WriteProgramChange(channel, program, 0);
            if (tracks.Bent(t))
                midi.WritePitchBend(channel, 10240, 0);
        }
        bool tuned = false;
        for (const TMidiEvent& m : events) {
            if (m.track != t)
                continue;
            const double time = m.time + settings.startOffset;
            last = time;
            switch (m.kind) {
            case mkNoteOn:
                if (pitchClasses && !tuned) {
                    midi.WriteProgramChange(channel, program, time);
                    midi.WritePitchBend(channel, TemperamentBend(t - 2, settings.temperament), time);
                    tuned = true;
                }
                if (sounds)
                    midi.WriteNoteOn(channel, m.value, time, m.velocity);
                break;
            case mkNoteOff:
                if (sounds)
                    midi.WriteNoteOff(channel, m.value, time);
                break;
            case mkProgram:
                midi.WriteProgramChange(channel, m.value, time);
                break;
            case mkKeySig:
                midi.WriteKeySignature(std::int8_t(m.value), time);
                break;
            case mkTimeSig:
                midi.WriteTimeSignature(m.value, m.value2, time);
                break;
            case mkTempo:
                if (!settings.fixedTempo)
                    midi.WriteTempo(m.tempo, time);
                break;
            case mkAllSoundOff:
                midi.WriteAllSoundOff(0, time);
                break;
            default:
                break;
            }
        }
        midi.WriteEndOfTrack(last);
        midi.EndTrack();
    }
    midi.CloseTrack();
    return midi.bytes();
}
