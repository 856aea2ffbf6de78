/*
 * Carries a score's repeats into playback in two stages. The structure check walks the bar lines
 * and volta brackets of each system's top stave and throws when the repeats cannot be followed.
 * Marker events go into the shared PlayEvents list, and a RepeatWalk steps through that list by
 * index, jumping back at repeat ends and past first-time bars while it adjusts the offset that
 * keeps start times running on.
 */
#include "playback/repeats.h"

#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/score.h"
#include "playback/stave_voices.h"

#include <cstdio>
#include <string>

void AddRepeatMarker(const Score& score, int stave, int object, std::int32_t positionKey, bool volta, bool repeatEnd)
{
    if (!IsSystemTop(score, stave))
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

bool CheckRepeatStructure(const Score& score)
{
    bool startSeen = false;
    bool atBeginning = true;   // one repeat end may go back to the start
    bool firstTimeOpen = false;
    bool closedFirstTime = false;
    int firstTimeTop = 0;   // the system where the open first-time bar was closed
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
        const TStave* st = playback::StaveOrNull(score, top);
        if (!st)
            continue;
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            const TScoreObject& o = st->objects[i];
            if (VoltaBracketX(score, top, i) >= 0) {
                // A bracket that follows a closed first-time bar is the second-time bar and opens
                // nothing. Any other opens a first-time bar, and one still open means no repeat
                // end came between the two.
                if (closedFirstTime) {
                    closedFirstTime = false;   // the second-time bar
                } else {
                    if (firstTimeOpen)
                        RepeatStructureError(1, top);
                    firstTimeOpen = true;
                }
                continue;
            }
            if (o.typ == otNote && closedFirstTime)
                closedFirstTime = false;   // the second time goes on after the repeat end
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
                // The first repeat end may lack a start, but later ones may not: end, end fails at
                // the second with code 4, while start, both, end passes because the double sign
                // leaves startSeen set.
                if (!atBeginning && !startSeen)
                    RepeatStructureError(4, top);
                atBeginning = false;
                closedFirstTime = firstTimeOpen;
                if (closedFirstTime)
                    firstTimeTop = top;
                firstTimeOpen = false;
                startSeen = o.barline.btyp == blRepeatBoth;
                break;
            default:
                break;
            }
        }
    }
    // A first-time bar closed by its repeat end that no second-time bar and
    // no music follows before the end of the score.
    if (closedFirstTime)
        RepeatStructureError(0, firstTimeTop);
    return true;
}

void RepeatStructureError(int code, int stave)
{
    static const char* const messages[] = {
        "Final first time bar has no second time bar in stave %d.",
        "First/second time bars are not separated by a repeat end sign in stave %d.",
        "Consecutive repeat start bars found in stave %d.",
        "First time bar followed by repeat start in stave %d.",
        "Repeat end found without a repeat start in stave %d.",
    };
    if (code >= 0 && code <= 4) {
        char text[160];
        std::snprintf(text, sizeof text, messages[code], stave);
        ErrorBox(std::string(text) + "\n\nPlayback aborted.");
    }
    throw Ebadrepeats("Incorrect repeat structure");
}

bool IsRepeatEndOrVolta(const TPlayEvent& event)
{
    return event.repeatMarker && (event.repeatEnd || event.volta);
}

int RepeatWalk::After(int i)
{
    TPlayEvent& e = PlayEvents[std::size_t(i)];
    if (!e.repeatMarker)
        return i + 1;
    if (e.repeatEnd) {
        if (firstPass_) {
            // With a start at 4 and the end at 12, the offset grows by 8, so the note at 4 sounds
            // again at 12. A start_ of 0 is the beginning, taken as time 0, and the walk resumes
            // at event 1.
            offset_ += e.startTime - (start_ == 0 ? 0.0 : PlayEvents[std::size_t(start_)].startTime);
            firstPass_ = false;
            return start_ + 1;
        }
        firstPass_ = true;
        start_ = i;
        return i + 1;
    }
    if (e.volta) {
        if (firstPass_)
            return i + 1;
        // The repeat end that closes the first-time bar: where the second
        // time goes on when no second-time bar begins there.
        int closing = 0;
        for (int k = i + 1; k <= PlayEventCount(); ++k) {
            TPlayEvent& m = PlayEvents[std::size_t(k)];
            // Past the closing repeat end, the first ordinary event that starts later shows that
            // no second-time bar begins there, so the search stops.
            if (closing != 0 && !m.repeatMarker && m.startTime > PlayEvents[std::size_t(closing)].startTime)
                break;
            if (!m.repeatMarker)
                continue;
            if (m.volta) {
                // With a repeat from 0 to 12 and the volta at 8, the offset falls from 12 to 8,
                // and the second-time bar at 12 sounds at 20, just when the volta's bar would
                // have.
                offset_ -= m.startTime - e.startTime;
                // The change lets the caller convert this event as an ordinary one, but it stays
                // in PlayEvents: another walk over the same list would not find this volta.
                m.kind = pkBarline;
                m.repeatMarker = 0;
                firstPass_ = true;
                return k;
            }
            if (m.repeatEnd && closing == 0)
                closing = k;
            else if (!m.repeatEnd && closing == 0)
                start_ = k;
        }
        if (closing == 0)
            return PlayEventCount() + 1;
        offset_ -= PlayEvents[std::size_t(closing)].startTime - e.startTime;
        firstPass_ = true;
        return closing + 1;
    }
    start_ = i;
    firstPass_ = true;
    return i + 1;
}
