// An ABC tune book read line by line as the import reads it: the escapes of each
// line decoded, field lines to their readers, music lines to the line
// reader, with either chord character, and each line built into a stave.

#include "fuzz_support.h"

#include "interchange/abc_book.h"
#include "interchange/abc_header.h"
#include "interchange/abc_music_line.h"
#include "interchange/abc_stave.h"
#include "model/frame.h"

#include <cctype>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InstallQuietBoxes();
    AbcHeaderState state;
    AbcReaderOptions options;
    options.chordChar = size > 0 && (data[0] & 1) ? '+' : '[';
    options.tildeIsRoll = size > 0 && (data[0] & 2);
    bool header = true;
    const FrameSettings settings;
    AbcStaveBuilder builder;
    builder.settings = &settings;
    // Two staves in turn: each line goes on from the one before, as the
    // import's own breaks do, ties over the break included.
    auto staveA = std::make_unique<TStave>();
    auto staveB = std::make_unique<TStave>();
    int staves = 0;
    for (std::string line : AbcBookLines(std::string_view(reinterpret_cast<const char*>(data), size))) {
        line = DecodeAbcTextEscapes(line);
        if (line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':') {
            int value = 0;
            AbcMeter meter;
            switch (line[0]) {
            case 'K': ParseAbcKey(state, line, value); header = false; break;
            case 'M': ParseAbcMeter(state, line, header, meter); break;
            case 'L': ParseAbcUnitLength(state, line); break;
            case 'Q': ParseAbcTempo(state, line); break;
            case 'U': ParseAbcUserSymbol(state, line); break;
            case 'X':
                ParseAbcTuneNumber(state, line, value);
                header = true;
                builder = AbcStaveBuilder();
                builder.settings = &settings;
                staves = 0;
                break;
            default: StoreAbcTextField(state, line); break;
            }
            continue;
        }
        const AbcMusicLine music = ParseAbcMusicLine(state, line, options);
        if (music.Count() < 1)
            continue;
        ++staves;
        TStave* stave = staves % 2 ? staveA.get() : staveB.get();
        TStave* before = staves == 1 ? nullptr : staves % 2 ? staveB.get() : staveA.get();
        BuildAbcStave(builder, *stave, staves, music, state, staves == 1, before);
        if (stave->nobj > AddLimit)
            std::abort();
    }
    return 0;
}
