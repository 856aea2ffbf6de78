#pragma once

// The notes of a standard MIDI file, for comparing what two programs play:
// every track and channel merged into one list of (onset, key, length),
// onsets and lengths in quarter notes from the header's ticks per quarter,
// so that tempo, velocity, programs and controllers do not count; with the
// pitch bend of the note's channel when it began, in semitones of the
// standard range of two, so that a quarter tone may be told apart. Reads
// files of any writer: running status, note-ons of velocity 0 as note-offs,
// system-exclusive and meta events of any length.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct MidiNote {
    double onset = 0;    // quarter notes from the start
    int key = 0;
    double length = 0;   // quarter notes
    double bend = 0;     // semitones, -2..2

    double Pitch() const { return key + bend; }
};

// A tempo the file sets, from its onset on.
struct MidiTempo {
    double onset = 0;   // quarter notes from the start
    double bpm = 0;     // quarter notes a minute

    bool operator==(const MidiTempo&) const = default;
};

struct MidiNotes {
    std::string error;   // empty when the file was read to its end
    std::vector<MidiNote> notes;   // by onset, then key, then length
    std::vector<MidiTempo> tempi;  // by onset

    // The tempo in force at the onset: the last change at or before it (a
    // hundredth of a quarter early counts), 120 before any, as players take it.
    double TempoAt(double onset) const
    {
        double tempo = 120;
        for (const MidiTempo& t : tempi)
            if (t.onset <= onset + 0.01)
                tempo = t.bpm;
        return tempo;
    }
};

namespace midi_notes_detail {

class Cursor {
public:
    Cursor(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t end)
        : bytes_(bytes), at_(at), end_(std::min(end, bytes.size())) {}
    bool AtEnd() const { return at_ >= end_; }
    std::size_t Position() const { return at_; }
    bool Byte(int& value)
    {
        if (at_ >= end_)
            return false;
        value = bytes_[at_++];
        return true;
    }
    bool Number(int size, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < size; ++i) {
            int b = 0;
            if (!Byte(b))
                return false;
            value = value << 8 | std::uint32_t(b);
        }
        return true;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    bool Variable(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int b = 0;
            if (!Byte(b))
                return false;
            value = value << 7 | std::uint32_t(b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool Skip(std::uint32_t count)
    {
        if (count > end_ - at_)
            return false;
        at_ += count;
        return true;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_;
    std::size_t end_;
};

// Reads one track's events from the cursor; note-ons wait in `open` (by
// channel and key, first on first off) until their note-off.
inline std::string ReadTrack(Cursor& c, double ticksPerQuarter, std::vector<MidiNote>& notes,
                             std::vector<MidiTempo>* tempi = nullptr)
{
    std::map<std::pair<int, int>, std::vector<std::size_t>> open;
    double bend[16] = {};
    std::uint64_t tick = 0;
    int status = 0;
    while (!c.AtEnd()) {
        std::uint32_t delta = 0;
        if (!c.Variable(delta))
            return "a delta time runs past the track";
        tick += delta;
        int first = 0;
        if (!c.Byte(first))
            return "a delta time without its event";
        if (first == 0xFF || first == 0xF0 || first == 0xF7) {
            int type = 0;
            if (first == 0xFF && !c.Byte(type))
                return "a meta event without its type";
            std::uint32_t length = 0;
            if (!c.Variable(length))
                return "an event runs past the track";
            std::uint32_t microseconds = 0;
            if (first == 0xFF && type == 0x51 && length == 3 && c.Number(3, microseconds)) {
                if (tempi && microseconds > 0)
                    tempi->push_back({double(tick) / ticksPerQuarter, 60e6 / microseconds});
            } else if (!c.Skip(length)) {
                return "an event runs past the track";
            }
            if (first == 0xFF && type == 0x2F)
                break;
            continue;
        }
        int data1 = first;
        if (first & 0x80) {
            status = first;
            if (!c.Byte(data1))
                return "a channel event without its data";
        } else if (status == 0) {
            return "running status before any status";
        }
        const int kind = status & 0xF0;
        const int channel = status & 0x0F;
        int data2 = 0;
        if (kind != 0xC0 && kind != 0xD0 && !c.Byte(data2))
            return "a channel event without its data";
        const double at = double(tick) / ticksPerQuarter;
        if (kind == 0xE0) {
            bend[channel] = ((data1 | data2 << 7) - 8192) / 4096.0;
        } else if (kind == 0x90 && data2 > 0) {
            open[{channel, data1}].push_back(notes.size());
            notes.push_back({at, data1, -1, bend[channel]});
        } else if (kind == 0x80 || kind == 0x90) {
            auto& waiting = open[{channel, data1}];
            if (waiting.empty())
                continue;   // a note-off of nothing sounding changes nothing
            MidiNote& n = notes[waiting.front()];
            n.length = at - n.onset;
            waiting.erase(waiting.begin());
        }
    }
    for (const auto& [key, waiting] : open)
        if (!waiting.empty())
            return "a note is never switched off";
    return {};
}

} // namespace midi_notes_detail

// With `tempi`, the tempi the file sets go there too, by onset (a later one
// at the same onset wins).
inline MidiNotes ReadMidiNotes(const std::vector<std::uint8_t>& bytes, std::vector<MidiTempo>* tempi = nullptr)
{
    using midi_notes_detail::Cursor;
    MidiNotes result;
    Cursor header(bytes, 0, bytes.size());
    std::uint32_t tag = 0, length = 0, format = 0, tracks = 0, division = 0;
    if (!header.Number(4, tag) || tag != 0x4D546864 || !header.Number(4, length) || length < 6
        || !header.Number(2, format) || !header.Number(2, tracks) || !header.Number(2, division)
        || !header.Skip(length - 6)) {
        result.error = "no MIDI header";
        return result;
    }
    if (division == 0 || (division & 0x8000)) {
        result.error = "the division is not in ticks per quarter note";
        return result;
    }
    std::size_t at = header.Position();
    for (std::uint32_t t = 0; t < tracks;) {
        Cursor chunk(bytes, at, bytes.size());
        if (!chunk.Number(4, tag) || !chunk.Number(4, length) || length > bytes.size() - chunk.Position()) {
            result.error = "track " + std::to_string(t + 1) + " is cut short";
            return result;
        }
        at = chunk.Position() + length;
        if (tag != 0x4D54726B)   // a chunk of another kind is passed over
            continue;
        ++t;
        Cursor track(bytes, chunk.Position(), at);
        const std::string error = midi_notes_detail::ReadTrack(track, division, result.notes, &result.tempi);
        if (!error.empty()) {
            result.error = "track " + std::to_string(t) + ": " + error;
            return result;
        }
    }
    std::stable_sort(result.notes.begin(), result.notes.end(), [](const MidiNote& a, const MidiNote& b) {
        return std::tie(a.onset, a.key, a.length) < std::tie(b.onset, b.key, b.length);
    });
    std::stable_sort(result.tempi.begin(), result.tempi.end(),
                     [](const MidiTempo& a, const MidiTempo& b) { return a.onset < b.onset; });
    if (tempi)
        *tempi = result.tempi;
    return result;
}

inline MidiNotes ReadMidiNotesFile(const std::string& path, std::vector<MidiTempo>* tempi = nullptr)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MidiNotes result;
        result.error = "cannot open " + path;
        return result;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return ReadMidiNotes(bytes, tempi);
}
