#pragma once

// Timed events and the x-to-time map.
//
// Nothing in a score holds times: a note has a written value and an x. A
// performance is therefore built in two passes. First every stave of the
// range is read object by object into timed events (notes and rests with
// their lengths and pitches, key and time signatures, bar lines, tempo
// marks, repeat markers), each carrying a position key. Then the map gives
// every distinct position one start time: positions that several voices or
// staves share are simultaneous, and a voice whose notes need more time than
// the positions already timed by another voice pushes every later position
// forward. Page layout reads the map after a build without a file. Where
// every stave of a bar adds up, the builder has first stood the bar's notes
// in the columns of the times their own values give them
// (playback/value_timing.h), so the map times them by their values.
//
// Times and lengths are reals in crotchets (a crotchet is 1.0). A position
// key is x + 10000 x the number of the system that holds the stave, so the
// positions of later systems sort after earlier ones.
//
// The lists are 1-based (slot 0 is never used) and keep their contents
// until the next build starts them again.

#include "model/beam_links.h"
#include "model/records.h"
#include "model/score.h"
#include "playback/stave_voices.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

enum TPlayEventKind : std::uint8_t {
    pkNote = 0,       // note, rest, bar filler or repeat marker
    pkKeySig = 1,
    pkTimeSig = 2,
    pkBarline = 3,    // also a spent marker
    pkTempo = 4,
    pkProgram = 5,    // defined for the MIDI conversion; never emitted
};

// What an event keeps of its note: what the time map and the MIDI
// conversion read of it. An event holds this much rather than the whole
// note record, as a large score's build holds an event for nearly every
// one of its objects.
struct TPlayNote {
    std::uint8_t d = 0;          // duration code
    std::uint8_t dots = 0;
    std::uint8_t s = 0;          // stem, which is the voice
    std::uint8_t nsize = 0;
    std::uint8_t velocity = 0;
    Bool8 rest = 0;

    static TPlayNote Of(const TNoteData& note)
    {
        return {note.d, note.dots, note.s, note.nsize, note.velocity, note.rest};
    }
};

struct TPlayEvent {
    double startTime = 0;      // written by the map
    double noteLength = 0;     // the written length plus the notes tied on
    std::int32_t positionKey = 0;
    std::int32_t voiceSlot = 0;   // 2s - 1, or 2s for the lower of two voices
    std::uint16_t stave = 0;
    std::uint8_t object = 0;
    std::uint8_t continuation = 0;   // 1: the event never sounds
    std::uint8_t kind = pkNote;      // TPlayEventKind
    std::uint8_t value1 = 0;   // key: sharps (+) or flats (-) as a byte; time: numerator
    double delay = 0;          // tempo: sounds this long after the last column before it (0: at its own column)
    std::uint8_t value2 = 0;   // time: denominator
    double soundingLength = 0; // time signatures: the bar length
    std::int32_t tempo = 0;    // tempo marks only
    double fullLength = 0;
    double writtenLength = 0;
    std::uint8_t midiKey = 0;
    std::uint8_t quarterTone = 0;
    std::uint8_t tiedOn = 0;
    std::uint8_t downbeat = 0;
    TPlayNote note{};          // stem resolved; rests have the rest flag
    char letter = 0;           // 'A'..'G', 'Z' rests and fillers, ' ' tempo, 0 markers
    std::uint8_t repeatMarker = 0;
    std::uint8_t volta = 0;
    std::uint8_t repeatEnd = 0;
    // A grace note: the object of the note it ornaments (the next note of
    // normal size in its bar), whose time it sounds in; 0 for none.
    std::uint8_t ornaments = 0;
};

struct TPlayXtoTRow {
    std::int32_t key = 0;
    double time = 0;           // -1.0 while untimed
    double longest = 0;        // the longest written length starting here
    double shortest = 0;
    std::uint8_t downbeat = 0;
};
using TxtoTarray = std::vector<TPlayXtoTRow>;

// The events of the last build, 1..PlayEventCount().
extern std::vector<TPlayEvent> PlayEvents;
int PlayEventCount();

// The x-to-time map of the last build: rows 1..PlayXtoTCount() in
// increasing key order; row 0 holds zeros, so a key without a row maps to
// time 0.0.
extern TxtoTarray PlayXtoTMap;
int PlayXtoTCount();
// The row of the key (binary search); 0 when it has none.
int PlayXtoTRowOf(std::int32_t key);

constexpr std::int32_t SystemKeyStep = 10000;

// The number of the stave's system, counted from 1 at the top of the score,
// as the list of systems numbers it; read from that list when it is current
// for the stave, else counted. The builder never rebuilds the score's own
// list, which would rewrite every stave. Within a build the staves are read
// in order and the count goes on from the last system asked for;
// BeginPlayEvents forgets it.
int PlaySystemNumber(const Score& score, int stave);
inline std::int32_t PlayPositionKey(const Score& score, int x, int stave)
{
    return x + SystemKeyStep * PlaySystemNumber(score, stave);
}

// Sets of small numbers: bit n for member n.
constexpr std::uint32_t PlaySetOf(std::initializer_list<int> members)
{
    std::uint32_t set = 0;
    for (int m : members)
        set |= std::uint32_t(1) << m;
    return set;
}
constexpr bool InPlaySet(std::uint32_t set, int n) { return n >= 0 && n < 32 && ((set >> n) & 1); }

// What one build tells the emission of every stave.
struct TEmissionSettings {
    bool repeats = false;            // emit repeat markers
    bool graceNotes = false;         // small notes and acciaccaturas sound
    // An empty stretch before a stave's first bar line (a stave that opens
    // with a bar line) lasts a bar, as page layout times it; a performance
    // that is heard starts at once.
    bool openingBarFills = true;
    std::uint32_t stems = PlaySetOf({stemUp, stemDown});
    std::uint32_t sizes = PlaySetOf({0});
    std::uint32_t heads = PlaySetOf({0});
    // The build's starting tempo, asked for when a relative tempo mark
    // first needs a tempo to scale.
    std::function<int()> startingTempo;
    // The time signature in force where a stave starts (the build's part
    // links); unset, it is worked out for the stave alone.
    std::function<std::uint32_t(int stave)> sigBefore;
    // The stave is the first played of its system, whose top stave is not
    // played: it sounds the tempo marks of the top stave (unset: none is).
    std::function<bool(int stave)> leadsSystem;
};

// Empties the events and the system numbers of the last build.
void BeginPlayEvents();

// Bar preparation over staves first..last: the bar lines of each system's
// top stave are copied into its other staves, a whole-bar rest alone in its
// bar becomes a rest of the bar's length on the bar's first beat, and a
// multi-bar rest becomes one rest of all its bars (of one bar unless
// multiRestsCountBars). True when a whole-bar rest was met with no time
// signature in force (4/4 is then used).
// The time signature in force at each stave's start is the signatures'.
bool PrepareBarsForPlayback(Score& score, const EditSession& session, int first, int last, bool multiRestsCountBars,
                            playback::StaveStartSignatures& signatures);

// The staccato of each sounding note goes to the other notes of its chord.
void ShareStaccatoInChords(Score& score, int stave);

// The note that note i's tie holds on into: the next note of its voice at
// the same pitch, on its stave or, over a system's end, the note the tie
// reaches on the next system when no note of the voice stands after i or
// before that note; nothing when the tie holds no note on (a link to
// another pitch, or over notes between, is played as a slur).
std::optional<TiePartner> NextTiedNote(const Score& score, int stave, int i);
// The same for a tie to a note of its own stave, with the stave's notes
// where they stand (a copy lined up in its columns, say): note i's tie
// holds on into the note it links to.
bool TieHoldsOnInStave(const TStave& st, int i);
// Note i is held on from the system before: the tie over the break that
// reaches it holds on into it.
bool TiedFromPrevSystem(const Score& score, int stave, int i);

// How long a tied note holds: its own value and those of the notes its tie
// goes on through, across system breaks too. Each chain is followed once,
// from the first of its notes that a build asks about; the notes after that
// one find what they hold on for here, so that a chain of n notes costs n
// steps, not n * n. One build asks one object.
class TiedNoteLengths {
public:
    // Note i of the stave, of its own written length: its length with the
    // notes tied on, and whether any is.
    double Held(const Score& score, int stave, int i, double written, bool& tiedOn);

private:
    struct After {
        double length = 0;   // the values of the notes tied on
        bool tiedOn = false;
    };
    std::unordered_map<std::uint32_t, After> after_;
    // The notes of a chain being followed, each with the value of the note
    // after it.
    std::vector<std::pair<std::uint32_t, double>> path_;
};

// Appends the stave's events. barPositions holds the position keys of the
// bar lines the build has emitted so far, ascending; the stave's own are
// added.
void EmitStaveEvents(Score& score, int stave, const TEmissionSettings& settings, std::vector<std::int32_t>& barPositions,
                     TiedNoteLengths& tiedNotes);

// Builds the map and gives every event its start time and downbeat flag.
// A grace note that ornaments a note takes no time of its own: it sounds
// at the start of that note's time, which the note gives up to it (at most
// half of it), so bars with grace notes last as long as those without.
// The events are left sorted by voice.
void BuildPlayTimeMap();

// By position key, a repeat end before anything else at its key, then by
// voice slot, then by stem.
void SortPlayEventsByPosition();
// By voice slot, then position key, then stem.
void SortPlayEventsByVoice();

// The offset a saved file adds to every event so that its bar lines fall
// where the score's do: the part of the first bar that a pickup leaves out.
double UpbeatOffset(const Score& score, int firstStave);
