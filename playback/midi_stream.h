#pragma once

// Standard MIDI files: the header chunk "MThd", track chunks "MTrk",
// variable-length delta times and meta events, with one writing operation
// per kind of event the program makes.
//
// Callers give every event its absolute time in crotchets from the start of
// the track; the stream turns it into a delta in ticks against the previous
// event of the same track, rounding each time afresh so that conversion
// errors never accumulate. Running status is never used: every channel event
// carries its status byte.
//
// The file is made in memory and written whole by the caller (so a file on
// the disk is never seen half-written); see `bytes()`.

#include <cstdint>
#include <string>
#include <string_view>

// The MIDI channel of a channel index: index n plays on channel n, or n + 1
// from 9 on, so the General MIDI percussion channel (9, zero-based) is never
// used. The arithmetic is on one byte: index 255 gives channel 0.
std::uint8_t MidiChannelIndex(std::uint8_t index);

// A value's variable-length bytes packed into one word in file order, and
// their count (1..4). Values 0 .. 2^28 - 1.
struct MidiVarLen {
    std::uint32_t packed = 0;
    int count = 1;
};

class Tmidistream {
public:
    // "MThd", 6, format, track count, division; remembers the division.
    void WriteHeader(std::uint16_t format, std::uint16_t trackCount, std::uint16_t division);

    // A track header of length 0 here; the delta clock starts at 0.
    void BeginTrack();
    // "MTrk" and the length, here (position -1, remembered as the open
    // track's header) or over the header at the given position.
    void WriteTrackHeader(std::int32_t length, std::int32_t position = -1);
    // Writes the open track's length into its header.
    void EndTrack();
    // EndTrack when a track is open.
    void CloseTrack();

    // A text meta event at delta 0; texts are at most 127 characters.
    void WriteText(std::string_view text);
    // Nothing at all for a tempo below 1.
    void WriteTempo(std::int32_t bpm, double t);
    void WriteKeySignature(std::int8_t sharps, double t);
    void WriteTimeSignature(std::uint8_t numerator, std::uint8_t denominator, double t);
    // Programs are 1-based; 0 is written as 1.
    void WriteProgramChange(std::uint8_t channelIndex, std::uint8_t program, double t);
    void WriteNoteOn(std::uint8_t channelIndex, std::uint8_t key, double t, std::uint8_t velocity);
    void WriteNoteOff(std::uint8_t channelIndex, std::uint8_t key, double t);
    void WriteAllSoundOff(std::uint8_t channelIndex, double t);
    // 0..16383, 8192 no bend.
    void WritePitchBend(std::uint8_t channelIndex, std::uint16_t value, double t);
    void WriteEndOfTrack(double t);

    void WriteLongBE(std::uint32_t value);
    void WriteWordBE(std::uint16_t value);
    void WriteByte(std::uint8_t value);
    void WriteStringBytes(std::string_view text);
    static MidiVarLen EncodeVarLen(std::int32_t value);
    void WriteDeltaTime(double t);

    bool trackOpen() const { return trackOpen_; }
    const std::string& bytes() const { return bytes_; }

private:
    void WriteChannelEvent(std::uint8_t status, std::uint8_t channelIndex, std::uint8_t a, std::uint8_t b,
                           double t);
    void PutLongAt(std::size_t position, std::uint32_t value);

    std::string bytes_;
    std::int32_t trackHeader_ = 0;
    bool trackOpen_ = false;
    std::int32_t division_ = 96;
    std::int32_t lastTick_ = 0;
};
