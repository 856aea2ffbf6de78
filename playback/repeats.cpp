#include "playback/repeats.h"

#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/score.h"
#include "playback/stave_voices.h"

#include <cstdio>
#include <string>

void AddRepeatMarker(int stave, int object, std::int32_t positionKey, bool volta, bool repeatEnd)
{
    if (!IsSystemTop(stave))
        return;
    TPlayEvent marker;
    marker.positionKey = positionKey;
    marker.voiceSlot = 2 * stave - 1;
    marker.stave = std::uint16_t(stave);
    marker.object = std::uint8_t(object);
    marker.continuation = 1;
    marker.kind = pkNote;
    marker.repeatMarker = 1;
    marker.volta = volta;
    marker.repeatEnd = repeatEnd;
    PlayEvents.push_back(marker);
}

bool CheckRepeatStructure()
{
    bool startSeen = false;
    bool atBeginning = true;   // one repeat end may go back to the start
    bool firstTimeOpen = false;
    bool closedFirstTime = false;
    for (int top = 1; top <= NStaves; top = GetStaveGroup(top).last + 1) {
        const TStave* st = playback::StaveOrNull(top);
        if (!st)
            continue;
        for (int i = 1; i <= playback::ObjectCount(*st); ++i) {
            const TScoreObject& o = st->objects[i];
            if (VoltaBracketX(top, i) >= 0) {
                if (closedFirstTime) {
                    closedFirstTime = false;   // the second-time bar
                } else {
                    if (firstTimeOpen)
                        RepeatStructureError(1, top);
                    firstTimeOpen = true;
                }
                continue;
            }
            if (o.typ != otBarline)
                continue;
            switch (o.barline.btyp) {
            case blRepeatStart:
                if (startSeen)
                    RepeatStructureError(2, top);
                startSeen = true;
                atBeginning = false;
                if (firstTimeOpen)
                    RepeatStructureError(3, top);
                break;
            case blRepeatEnd:
            case blRepeatBoth:
                if (!atBeginning && !startSeen)
                    RepeatStructureError(4, top);
                atBeginning = false;
                closedFirstTime = firstTimeOpen;
                firstTimeOpen = false;
                startSeen = o.barline.btyp == blRepeatBoth;
                break;
            default:
                break;
            }
        }
    }
    return true;
}

void RepeatStructureError(int code, int stave)
{
    static const char* const messages[] = {
        "First/second time bars are not separated by a repeat end sign in stave %d.",
        "Consecutive repeat start bars found in stave %d.",
        "First time bar followed by repeat start in stave %d.",
        "Repeat end found without a repeat start in stave %d.",
    };
    if (code >= 1 && code <= 4) {
        char text[160];
        std::snprintf(text, sizeof text, messages[code - 1], stave);
        ErrorBox(std::string(text) + "\n\nPlayback aborted.");
    }
    throw Ebadrepeats("Incorrect repeat structure");
}

bool IsRepeatEndOrVolta(const TPlayEvent& event)
{
    return event.repeatMarker && (event.repeatEnd || event.volta);
}
