/*
 * Builds a Standard MIDI file in one growing byte string. WriteHeader comes first, since it sets
 * the division that turns times into ticks. Each track then runs from BeginTrack, which writes a
 * provisional length and resets the clock, through its events to EndTrack, which fills in the real
 * length. Events pass through WriteDeltaTime, which measures against the tick of the event before,
 * so they must be written in time order.
 */
#include "playback/midi_stream.h"

#include <algorithm>
#include <cmath>

std::uint8_t MidiChannelIndex(std::uint8_t index)
{
    // Indexes 0 to 8 stay as they are and 9 becomes 10. The cast wraps 255 to 0.
    return index > 8 ? std::uint8_t(index + 1) : index;
}

void Tmidistream::WriteLongBE(std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes_.push_back(char((value >> shift) & 0xFF));
}

void Tmidistream::WriteWordBE(std::uint16_t value)
{
    bytes_.push_back(char(value >> 8));
    bytes_.push_back(char(value & 0xFF));
}

void Tmidistream::WriteByte(std::uint8_t value)
{
    bytes_.push_back(char(value));
}

void Tmidistream::WriteStringBytes(std::string_view text)
{
    bytes_.append(text);
}

// Overwrites four bytes that must already exist; the string does not grow.
void Tmidistream::PutLongAt(std::size_t position, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes_[position + std::size_t(k)] = char((value >> (24 - 8 * k)) & 0xFF);
}

void Tmidistream::WriteHeader(std::uint16_t format, std::uint16_t trackCount, std::uint16_t division)
{
    WriteStringBytes("MThd");
    WriteLongBE(6);
    WriteWordBE(format);
    WriteWordBE(trackCount);
    WriteWordBE(division);
    division_ = division;
}

void Tmidistream::BeginTrack()
{
    WriteTrackHeader(0);
    trackOpen_ = true;
    lastTick_ = 0;
}

void Tmidistream::WriteTrackHeader(std::int32_t length, std::int32_t position)
{
    // The sign is tested first, because a negative position cast to size_t would become huge. A
    // position without eight bytes after it also appends a new header.
    if (position < 0 || std::size_t(position) + 8 > bytes_.size()) {
        trackHeader_ = std::int32_t(bytes_.size());
        WriteStringBytes("MTrk");
        WriteLongBE(std::uint32_t(length));
        return;
    }
    trackHeader_ = position;
    // Four bytes replace four, so the events after the header do not move.
    bytes_.replace(std::size_t(position), 4, "MTrk");
    PutLongAt(std::size_t(position) + 4, std::uint32_t(length));
}

void Tmidistream::EndTrack()
{
    const auto end = std::int32_t(bytes_.size());
    // The length leaves out the header's own eight bytes: a header at 14 and an end at 40 give 18.
    WriteTrackHeader(end - trackHeader_ - 8, trackHeader_);
    trackOpen_ = false;
}

void Tmidistream::CloseTrack()
{
    if (trackOpen_)
        EndTrack();
}

MidiVarLen Tmidistream::EncodeVarLen(std::int32_t value)
{
    // Clamping to 28 bits keeps the result within four groups of seven, and turns a negative delta
    // into 0.
    auto v = std::uint32_t(std::clamp<std::int32_t>(value, 0, (1 << 28) - 1));
    MidiVarLen result;
    result.packed = v & 0x7F;
    result.count = 1;
    // For 200 the low group is 0x48 and the next is 1, marked 0x81, so packed is 0x8148 with count
    // 2.
    while ((v >>= 7) != 0) {
        // Each more significant group goes before the ones already made.
        result.packed |= (0x80 | (v & 0x7F)) << (8 * result.count);
        ++result.count;
    }
    return result;
}

void Tmidistream::WriteDeltaTime(double t)
{
    // Halves go to the even neighbour (the default rounding mode).
    const auto ticks = std::int32_t(std::nearbyint(double(division_) * t));
    // An event earlier than the one before it (never made by the builder)
    // follows it at once rather than moving the clock back.
    const MidiVarLen v = EncodeVarLen(ticks - lastTick_);
    // The highest byte goes out first, so 0x8148 is written as 81 48.
    for (int k = v.count - 1; k >= 0; --k)
        WriteByte(std::uint8_t((v.packed >> (8 * k)) & 0xFF));
    lastTick_ = std::max(lastTick_, ticks);
}

void Tmidistream::WriteChannelEvent(std::uint8_t status, std::uint8_t channelIndex, std::uint8_t a,
                                    std::uint8_t b, double t)
{
    WriteDeltaTime(t);
    WriteByte(std::uint8_t(status + MidiChannelIndex(channelIndex)));
    WriteByte(a);
    WriteByte(b);
}

void Tmidistream::WriteText(std::string_view text)
{
    // Up to 127 the length fits in a single variable-length byte.
    text = text.substr(0, 127);
    // Converting the last tick back to crotchets makes the delta come out as 0.
    WriteDeltaTime(double(lastTick_) / division_);
    WriteByte(0xFF);
    WriteByte(0x01);
    WriteByte(std::uint8_t(text.size()));
    WriteStringBytes(text);
}

void Tmidistream::WriteTempo(std::int32_t bpm, double t)
{
    if (bpm < 1)
        return;
    WriteDeltaTime(t);
    WriteByte(0xFF);
    WriteByte(0x51);
    WriteByte(0x03);
    // Microseconds per crotchet, in three bytes: 120 gives 500000, written 07 A1 20.
    const std::uint32_t microseconds = 60000000u / std::uint32_t(bpm);
    WriteByte(std::uint8_t(microseconds >> 16));
    WriteByte(std::uint8_t(microseconds >> 8));
    WriteByte(std::uint8_t(microseconds));
}

void Tmidistream::WriteKeySignature(std::int8_t sharps, double t)
{
    WriteDeltaTime(t);
    WriteByte(0xFF);
    WriteByte(0x59);
    WriteByte(0x02);
    WriteByte(std::uint8_t(sharps));
    // The mode byte is always major, so a minor key is written as its relative major.
    WriteByte(0x00);
}

void Tmidistream::WriteTimeSignature(std::uint8_t numerator, std::uint8_t denominator, double t)
{
    // The file stores the denominator as a power of two: 6/8 writes 6 and 3. A denominator not
    // listed is written as 4.
    std::uint8_t power = 2;
    switch (denominator) {
    case 1: power = 0; break;
    case 2: power = 1; break;
    case 8: power = 3; break;
    case 16: power = 4; break;
    case 32: power = 5; break;
    case 64: power = 6; break;
    case 128: power = 7; break;
    default: break;
    }
    WriteDeltaTime(t);
    WriteByte(0xFF);
    WriteByte(0x58);
    WriteByte(0x04);
    WriteByte(numerator);
    WriteByte(power);
    WriteByte(0x18);
    WriteByte(0x08);
}

void Tmidistream::WriteProgramChange(std::uint8_t channelIndex, std::uint8_t program, double t)
{
    WriteDeltaTime(t);
    WriteByte(std::uint8_t(0xC0 + MidiChannelIndex(channelIndex)));
    WriteByte(program == 0 ? 0 : std::uint8_t((program - 1) & 0x7F));
}

void Tmidistream::WriteNoteOn(std::uint8_t channelIndex, std::uint8_t key, double t, std::uint8_t velocity)
{
    // Data bytes must stay below 128, or a reader would take them for status bytes.
    WriteChannelEvent(0x90, channelIndex, std::min<std::uint8_t>(key, 127), std::min<std::uint8_t>(velocity, 127), t);
}

void Tmidistream::WriteNoteOff(std::uint8_t channelIndex, std::uint8_t key, double t)
{
    WriteChannelEvent(0x80, channelIndex, std::min<std::uint8_t>(key, 127), 0, t);
}

void Tmidistream::WriteAllSoundOff(std::uint8_t channelIndex, double t)
{
    WriteChannelEvent(0xB0, channelIndex, 0x78, 0, t);
}

void Tmidistream::WritePitchBend(std::uint8_t channelIndex, std::uint16_t value, double t)
{
    // The low seven bits go first: 10240 is sent as 0 and 80.
    WriteChannelEvent(0xE0, channelIndex, value & 0x7F, (value >> 7) & 0x7F, t);
}

void Tmidistream::WriteEndOfTrack(double t)
{
    WriteDeltaTime(t);
    WriteByte(0xFF);
    WriteByte(0x2F);
    WriteByte(0x00);
}
