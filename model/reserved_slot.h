#pragma once

// While an object is in hand (ObjectPending) the current stave's last slot
// holds it, unfinished: it is no part of the score yet.

#include <functional>

struct EditSession;
struct Score;

// Runs work on the score as if the reserved slot of the object in hand were
// not there: the current stave counts one object fewer and the earlier
// notes whose forward beam or tie link names the slot show no link. The
// score is as it
// was afterwards, also when the work throws. Every undo record an edit
// transaction writes is written so (calls do not nest).
void WithoutReservedSlot(Score& score, const EditSession& session, const std::function<void()>& work);
