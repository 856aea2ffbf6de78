// The MIDI note reader the comparisons with abc2midi rest on: files of any
// writer read into the notes they sound, in quarter notes.

#include "support/midi_notes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Format and track count fill only the low byte of their fields, so both must stay below 256. The
// division is written high byte first: 480 becomes 0x01 0xE0. A division such as 0xE728 sets the
// top bit, which marks time code instead of ticks per quarter.
Bytes Header(int format, int tracks, int division)
{
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, std::uint8_t(format), 0, std::uint8_t(tracks),
            std::uint8_t(division >> 8), std::uint8_t(division & 0xFF)};
}

// The length is taken from the events given, up to 65535 bytes, as the two upper length bytes stay
// 0. No end-of-track event is added: callers join kEnd themselves, or leave it out to cut an event
// short.
Bytes Track(const Bytes& events)
{
    Bytes b = {'M', 'T', 'r', 'k', 0, 0, std::uint8_t(events.size() >> 8), std::uint8_t(events.size() & 0xFF)};
    b.insert(b.end(), events.begin(), events.end());
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An error replaces the whole text; otherwise all tempi come first, then the notes as
// key@onset/length.
std::string Text(const MidiNotes& m)
{
    if (!m.error.empty())
        return "error: " + m.error;
    std::string text;
    // Cutting to five characters truncates, it does not round: 80.000000 gives "80.00" and
    // 120.000000 gives "120.0", so the expected strings differ in decimals.
    for (const MidiTempo& t : m.tempi)
        text += "q=" + std::to_string(t.bpm).substr(0, 5) + "@" + std::to_string(t.onset).substr(0, 5) + " ";
    for (const MidiNote& n : m.notes)
        text += std::to_string(n.key) + "@" + std::to_string(n.onset).substr(0, 5) + "/"
                + std::to_string(n.length).substr(0, 5) + " ";
    return text;
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

TEST(MidiNotes, FilesOfEveryWriterReadAsTheNotesTheySound)
{
    struct Case {
        const char* name;
        Bytes file;
        // The complete text expected from Text(), trailing space included, or its "error: " form.
        std::string notes;
    };
    // Delta times carry seven bits a byte: 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one quarter at
    // division 480. Tempi are microseconds a quarter: 0x0B71B0 is 750000, hence 80 a minute. The
    // tempo event with only two data bytes must add no tempo. For the key struck twice, ons at
    // ticks 0 and 48 and offs at 96 and 192 give lengths 1 and 1.5; pairing the last on with the
    // first off would give 2 and 0.5.
    const std::vector<Case> cases = {
        {"a crotchet and a quaver at 96 ticks a quarter",
         Join({Header(0, 1, 96), Track(Join({{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0x90, 62, 90, 0x30, 0x80, 62, 0}, kEnd}))}),
         "60@0.000/1.000 62@1.000/0.500 "},
        {"running status and note-ons of velocity 0 as note-offs, 480 ticks a quarter",
         Join({Header(0, 1, 480),
               Track(Join({{0x00, 0x90, 60, 80, 0x83, 0x60, 60, 0, 0x00, 64, 80, 0x81, 0x70, 64, 0}, kEnd}))}),
         "60@0.000/1.000 64@1.000/0.500 "},
        {"tracks and channels merged, sorted by onset and key; the tempo kept, programs and text pass",
         Join({Header(1, 3, 96), Track(Join({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x01, 0x02, 'h', 'i'}, kEnd})),
               Track(Join({{0x00, 0xC0, 5, 0x60, 0x90, 67, 1, 0x60, 0x80, 67, 0}, kEnd})),
               Track(Join({{0x00, 0x91, 64, 1, 0x00, 0xB1, 7, 100, 0x81, 0x40, 0x81, 64, 0, 0x00, 0x91, 60, 1, 0x60, 0x91, 60, 0}, kEnd}))}),
         "q=120.0@0.000 64@0.000/2.000 67@1.000/1.000 60@2.000/1.000 "},
        {"tempo changes of any track, by onset: 80 at the start, 150 after a crotchet",
         Join({Header(1, 2, 96),
               Track(Join({{0x60, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x00, 0xFF, 0x51, 0x02, 0, 0}, kEnd})),
               Track(Join({{0x00, 0xFF, 0x51, 0x03, 0x0B, 0x71, 0xB0, 0x00, 0x90, 60, 1, 0x81, 0x40, 0x80, 60, 0}, kEnd}))}),
         "q=80.00@0.000 q=150.0@1.000 60@0.000/2.000 "},
        {"a key struck again while it sounds: first on, first off",
         Join({Header(0, 1, 96), Track(Join({{0x00, 0x90, 60, 1, 0x30, 0x90, 60, 1, 0x30, 0x80, 60, 0, 0x60, 0x80, 60, 0}, kEnd}))}),
         "60@0.000/1.000 60@0.500/1.500 "},
        {"system-exclusive events and chunks of other kinds are passed over",
         Join({Header(0, 1, 96), Bytes{'X', 'x', 'x', 'x', 0, 0, 0, 2, 1, 2},
               Track(Join({{0x00, 0xF0, 0x03, 1, 2, 0xF7, 0x00, 0x90, 60, 1, 0x60, 0x80, 60, 0}, kEnd}))}),
         "60@0.000/1.000 "},
        {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "error: no MIDI header"},
        {"time code divisions are refused", Join({Header(0, 1, 0xE728)}),
         "error: the division is not in ticks per quarter note"},
        {"a track longer than the file", Join({Header(0, 1, 96), Bytes{'M', 'T', 'r', 'k', 0, 0, 1, 0, 0x00}}),
         "error: track 1 is cut short"},
        {"an event cut off by the track's end", Join({Header(0, 1, 96), Track({0x00, 0x90, 60})}),
         "error: track 1: a channel event without its data"},
        {"a data byte before any status", Join({Header(0, 1, 96), Track(Join({{0x00, 60, 1}, kEnd}))}),
         "error: track 1: running status before any status"},
        {"a note left sounding", Join({Header(0, 1, 96), Track(Join({{0x00, 0x90, 60, 1}, kEnd}))}),
         "error: track 1: a note is never switched off"},
    };
    // Comparing the whole text also catches surplus notes and wrong order, and a failing case does
    // not keep the later ones from running.
    for (const Case& c : cases)
        EXPECT_EQ(Text(ReadMidiNotes(c.file)), c.notes) << c.name;
}

} // namespace
