#include "window/play_control.h"

#include "model/groups.h"
#include "model/score.h"

PerformanceOptions PlayOptions(const PlayChoice& choice, int curStave, std::uint16_t page,
                               const std::string& fileName, bool saveMode)
{
    StaveRange group{std::uint16_t(curStave), std::uint16_t(curStave)};
    switch (choice.range) {
    case 1:
        group = GetBraceGroup2(curStave);
        break;
    case 2:
        group = GetStaveGroup(curStave);
        break;
    case 3: {
        const int first = firststaveonpage(page);
        group = GetStaveGroup(first >= 1 ? first : curStave);
        break;
    }
    case 4:
        group = GetStaveGroup(1);
        break;
    default:
        break;
    }
    PerformanceOptions o;
    o.fileName = fileName;
    o.saveMode = saveMode;
    // A score that never had its tempo set plays its tempo marks as written.
    o.tempo = ScoreSettings.tempo != 0 ? ScoreSettings.tempo : -120;
    o.firstStave = std::uint16_t(group.first);
    o.lastStave = std::uint16_t(group.last);
    o.extent = std::uint8_t(choice.range >= 0 && choice.range <= 4 ? choice.range : 0);
    o.continueToEnd = choice.andOn || choice.range == 4;
    o.repeats = choice.repeats && choice.range >= 3;
    o.graceNotes = choice.graceNotes;
    o.proximity = choice.proximity;
    return o;
}

bool SavesWholePiece(const PlayChoice& choice)
{
    return choice.range == 4 || (choice.andOn && (choice.range == 2 || choice.range == 3));
}
