// scvtool wav: the whole score's Save MIDI file rendered to sound.
#include "tools/scvtool/commands.h"

#include "playback/synth.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace scvtool {

int RunWav(FrameSettings& settings, const Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: scvtool wav FILE OUT.wav\n");
        return 2;
    }
    const std::string font = GeneralMidiSoundFont();
    if (font.empty()) {
        std::fprintf(stderr, "scvtool wav: no General MIDI sound font is installed\n");
        return 1;
    }
    // The MIDI file goes beside the sound file for the time of rendering.
    const std::string midiName = args[1] + ".mid.part";
    if (const int result = RunMidi(settings, {args[0], midiName}); result != 0)
        return result;
    std::vector<std::uint8_t> midi;
    const bool read = ReadFileBytes(midiName, midi);
    std::error_code ec;
    std::filesystem::remove(midiName, ec);
    RenderedSound sound;
    std::string error = "cannot read the MIDI file";
    if (!read || !RenderMidi(midi, font, sound, error) || !WriteWavFile(args[1], sound, error)) {
        std::fprintf(stderr, "scvtool wav: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace scvtool
