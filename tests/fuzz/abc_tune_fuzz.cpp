// An ABC tune read line by line as the import reads it: the escapes of each
// line decoded, field lines to their readers, music lines to the line
// reader, with either chord character.

#include "fuzz_support.h"

#include "interchange/abc_header.h"
#include "interchange/abc_music_line.h"

#include <cctype>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InstallQuietBoxes();
    AbcHeaderState state;
    AbcReaderOptions options;
    options.chordChar = size > 0 && (data[0] & 1) ? '+' : '[';
    options.tildeIsRoll = size > 0 && (data[0] & 2);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    bool header = true;
    for (std::string line; std::getline(in, line);) {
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
            case 'X': ParseAbcTuneNumber(state, line, value); header = true; break;
            default: StoreAbcTextField(state, line); break;
            }
            continue;
        }
        const AbcMusicLine music = ParseAbcMusicLine(state, line, options);
        if (music.Count() > AbcMaxEvents)
            std::abort();
    }
    return 0;
}
