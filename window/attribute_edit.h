#pragma once

// The pieces every attribute command writes with: a selection's objects
// edited as one undoable change of their staves (dropped when nothing
// changed), the object in hand edited in place, answer bits and values
// common to the selection.

#include "model/edit_transaction.h"
#include "model/object_access.h"
#include "model/score.h"
#include "window/attribute_commands.h"
#include "window/placing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace attrcmd::edit_detail {

inline TScoreObject& Obj(Score& score, const TObjectRef& r)
{
    return score.Stave(r.stave).objects[r.object];
}

// The bytes of the staves the objects lie on, to see whether answers
// changed anything.
struct Snapshot {
    int first = 0;
    int last = -1;
    std::vector<std::uint8_t> bytes;
};

inline Snapshot Take(const Score& score, const std::vector<TObjectRef>& refs)
{
    Snapshot s;
    s.first = refs.front().stave;
    s.last = s.first;
    for (const TObjectRef& r : refs) {
        s.first = std::min(s.first, r.stave);
        s.last = std::max(s.last, r.stave);
    }
    for (int n = s.first; n <= s.last; ++n) {
        if (!StaveExists(score, n))
            continue;
        const auto* b = reinterpret_cast<const std::uint8_t*>(score.Staves[n].get());
        s.bytes.insert(s.bytes.end(), b, b + sizeof(TStave));
    }
    return s;
}

inline bool Differs(const Score& score, const Snapshot& before)
{
    std::size_t at = 0;
    for (int n = before.first; n <= before.last; ++n) {
        if (!StaveExists(score, n))
            continue;
        if (std::memcmp(before.bytes.data() + at, score.Staves[n].get(), sizeof(TStave)) != 0)
            return true;
        at += sizeof(TStave);
    }
    return false;
}

// Runs write over the objects as one edit of their staves; an edit that
// changed nothing is dropped (no undo record, no modified mark).
template <typename Write> bool Edit(Score& score, EditSession& session, const std::vector<TObjectRef>& refs, Write write)
{
    if (refs.empty())
        return false;
    const Snapshot before = Take(score, refs);
    EditTransaction edit(score, session, before.first == before.last ? UndoScope::Stave(before.first)
                                                     : UndoScope::Staves(before.first, before.last));
    write();
    if (!Differs(score, before)) {
        edit.Cancel();
        return false;
    }
    edit.Changed(before.first, before.last);
    if (before.first == 0)
        edit.ChangedPage();
    edit.Commit();
    return true;
}

// Writes into the object in hand: its slot, then PendingObject.
template <typename Write> bool EditInHand(Score& score, EditSession& session, int type, Write write)
{
    if (!session.ObjectPending || !TypesMatch(session.PendingObject.typ, type))
        return false;
    TScoreObject before = session.PendingObject;
    write(session.PendingObject);
    if (PendingSlot(score, session) > 0)
        CopyPendingToSlot(score, session);
    return std::memcmp(&before, &session.PendingObject, sizeof before) != 0;
}

// Answer 1 sets, 0 clears the bit; any other leaves it.
inline void SetBit(std::uint8_t& byte, int bit, int answer)
{
    if (answer == 1)
        byte = std::uint8_t(byte | (1u << bit));
    else if (answer == 0)
        byte = std::uint8_t(byte & ~(1u << bit));
}

// The value common to the objects, or various.
template <typename Value> int Common(Score& score, const std::vector<TObjectRef>& refs, Value value, int various)
{
    if (refs.empty())
        return various;
    const int first = value(Obj(score, refs.front()));
    for (const TObjectRef& r : refs)
        if (value(Obj(score, r)) != first)
            return various;
    return first;
}

} // namespace attrcmd::edit_detail
