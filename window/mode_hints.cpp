/*
 * Chooses the help topic that fits the current editing state. ModeHelpId runs down a ladder of
 * tests on the shared editing state and the first match wins, so the order of the tests is the
 * priority of the hints.
 */
#include "window/mode_hints.h"

#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"

namespace {
namespace mode_hints_detail {

constexpr int StaveEditHint = 516;
constexpr int StartAfreshHint = 560;
constexpr int PendingNoteHint = 524;
constexpr int PendingObjectHint = 522;
constexpr int EmptyStaveHint = 506;
constexpr int NoClefHint = 526;
constexpr int NoKeyHint = 508;
constexpr int NoNotesHint = 518;
constexpr int GeneralHint = 514;

bool StaveHolds(const TStave& stave, std::uint8_t type)
{
    // Objects are numbered from 1, and nobj itself is a valid index.
    for (int i = 1; i <= stave.nobj; ++i)
        if (stave.objects[i].typ == type)
            return true;
    return false;
}

} // namespace mode_hints_detail
} // namespace

int ModeHelpId(bool startedNew)
{
    using namespace mode_hints_detail;
    if (EditMode == emStaveEdit)
        return StaveEditHint;
    if (EditMode != emMusic)
        return NoModeHint;
    if (!startedNew)
        return StartAfreshHint;
    if (ObjectPending)
        return PendingObject.typ == otNote ? PendingNoteHint : PendingObjectHint;
    // The hints below lead through filling stave 1 (clef, key, then notes), so they apply only
    // while that stave is the current one.
    if (CurStave != 1 || !StaveExists(1))
        return GeneralHint;
    const TStave& first = Stave(1);
    if (first.nobj == 0)
        return EmptyStaveHint;
    if (!StaveHolds(first, otClef))
        return NoClefHint;
    if (!StaveHolds(first, otKeysig))
        return NoKeyHint;
    if (!StaveHolds(first, otNote))
        return NoNotesHint;
    return GeneralHint;
}
