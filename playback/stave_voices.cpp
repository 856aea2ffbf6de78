#include "playback/stave_voices.h"

#include "model/groups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/symbols.h"
#include "model/text_compare.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace playback {

TStave* StaveOrNull(Score& score, int n)
{
    return n >= 1 && n <= score.NStaves ? score.Staves[n].get() : nullptr;
}

const TStave* StaveOrNull(const Score& score, int n)
{
    return n >= 1 && n <= score.NStaves ? score.Staves[n].get() : nullptr;
}

bool IsFullBarRest(const Score& score, const TNoteData& note)
{
    return note.rest && note.d == score.ScoreSettings.fullbarrest && note.dots == 0;
}

bool IsMultiRestObject(const TScoreObject& object)
{
    return object.typ == otSymbolRow && object.sy == SymMultiBarRest;
}

IndexRun SameXRun(const TStave& stave, int i)
{
    // Packing sorts by x less at most 20: once an object lies more than 20
    // units left (right) of x, no earlier (later) object can stand at x.
    constexpr int MaxPackShift = 20;
    const int x = stave.objects[i].x;
    IndexRun run{i, i};
    while (run.first > 1 && stave.objects[run.first - 1].x >= x - MaxPackShift)
        --run.first;
    const int count = ObjectCount(stave);
    while (run.last < count && stave.objects[run.last + 1].x <= x + MaxPackShift)
        ++run.last;
    return run;
}

int StaveChordsMixed(const Score& score, int stave, bool withSmall)
{
    const TStave* st = StaveOrNull(score, stave);
    if (!st)
        return 0;
    bool examined = false;
    int lastX = 0;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ != otNote || (!withSmall && o.note.nsize != 0) || (examined && o.x == lastX))
            continue;
        examined = true;
        lastX = o.x;
        bool rests = false, ups = false, downs = false;
        const IndexRun run = SameXRun(*st, i);
        for (int j = i; j <= run.last; ++j) {
            const TScoreObject& m = st->objects[j];
            if (m.typ != otNote || m.x != o.x)
                continue;
            if (m.note.rest)
                rests = true;
            else if (m.note.s == stemUp)
                ups = true;
            else if (m.note.s == stemDown)
                downs = true;
        }
        if (int(rests) + int(ups) + int(downs) >= 2)
            return 2;
    }
    return examined ? 1 : 0;
}

void OrientRestsInChords(Score& score, int stave)
{
    TStave* st = StaveOrNull(score, stave);
    if (!st)
        return;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        TScoreObject& rest = st->objects[i];
        if (rest.typ != otNote || !rest.note.rest)
            continue;
        // The first non-rest note at the rest's x.
        int r = 0;
        const IndexRun run = SameXRun(*st, i);
        for (int j = run.first; j <= run.last && r == 0; ++j) {
            const TScoreObject& m = st->objects[j];
            if (m.typ == otNote && !m.note.rest && m.x == rest.x)
                r = j;
        }
        if (r == 0) {
            rest.note.s = rest.note.p < 0 ? stemDown : stemUp;
            continue;
        }
        TScoreObject& note = st->objects[r];
        // A breve or semibreve has no stem to keep on its side.
        const bool stemless = note.note.d < durMinim;
        if (rest.note.p < note.note.p) {
            rest.note.s = stemDown;
            if (stemless)
                note.note.s = stemUp;
        } else if (rest.note.p > note.note.p) {
            rest.note.s = stemUp;
            if (stemless)
                note.note.s = stemDown;
        } else {
            rest.note.s = rest.y >= note.y ? stemDown : stemUp;
        }
    }
}

void ResolveAutoVoices(Score& score, int first, int last)
{
    for (int s = std::max(first, 1); s <= last; ++s) {
        TStave* st = StaveOrNull(score, s);
        if (!st)
            continue;
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            TScoreObject& o = st->objects[i];
            if (o.typ != otNote || o.note.s != stemNone)
                continue;
            int low = o.note.p, high = o.note.p;
            const IndexRun run = SameXRun(*st, i);
            for (int j = run.first; j <= run.last; ++j) {
                const TScoreObject& m = st->objects[j];
                if (m.typ == otNote && m.x == o.x) {
                    low = std::min<int>(low, m.note.p);
                    high = std::max<int>(high, m.note.p);
                }
            }
            if (o.note.p == low)
                o.note.s = stemDown;
            else if (o.note.p == high)
                o.note.s = stemUp;
            else
                o.note.s = o.note.p > 0 ? stemDown : stemUp;
        }
    }
}

bool BothVoicesAt(const TStave& stave, int i, bool withSmall)
{
    const int x = stave.objects[i].x;
    bool up = false, down = false;
    const IndexRun run = SameXRun(stave, i);
    for (int j = run.first; j <= run.last; ++j) {
        const TScoreObject& o = stave.objects[j];
        if (o.typ != otNote || o.x != x || (!withSmall && o.note.nsize != 0))
            continue;
        up = up || o.note.s == stemUp;
        down = down || o.note.s == stemDown;
    }
    return up && down;
}

std::uint32_t TimeSigBeforeStave(const Score& score, int stave)
{
    const TStave* self = StaveOrNull(score, stave);
    if (!self)
        return 0;
    const int top = GetStaveGroup(score, stave).first;
    // StaveTimeSigBefore answers its defaults (255 below) when a stave has none.
    for (int i = top - 1; i >= 1; --i) {
        const TStave* above = StaveOrNull(score, i);
        if (above && (above->brace != 0) == (self->brace != 0)
            && SameTextTrimmed(above->sname.view(), self->sname.view())) {
            const std::uint32_t r = StaveTimeSigBefore(score, i, 255, 255, INT_MAX);
            if (TimeSigBot(r) != 255)
                return r;
        }
    }
    for (int i = top - 1; i >= 1; --i) {
        const std::uint32_t r = StaveTimeSigBefore(score, i, 255, 255, INT_MAX);
        if (TimeSigBot(r) != 255)
            return r;
    }
    return 0;
}

void WarningBox(const std::string& text)
{
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Warning, "Warning", text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace playback
