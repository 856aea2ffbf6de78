#pragma once

// Courtesy signs between systems. When a clef, key signature or time
// signature changes from one system to the next, the reader is warned at
// the end of the earlier system: a small clef before its last bar line,
// the new key after a double bar line, the new time signature at the end.
// Systems are compared stave by stave, the stave at position p of one
// system with the stave at the same position of the next (the systems of a
// score being reflowed all have the same number of staves). Each sign is
// made room for by squeezing the system's music to the left.
//
// Clefs are compared by kind, keys by their sharps or flats; time
// signatures count as changed only when the next system restates one that
// is not compatible with the one in force (TimeSigsCompatible).

#include "model/edit_transaction.h"
#include "model/score.h"

#include <string>

// How CheckSystemChanges asks whether to fix what it found. The reflow
// asks through its own questions; AskingSystemChangeQuestion asks in a
// message box.
class SystemChangeQuestion {
public:
    virtual ~SystemChangeQuestion() = default;
    // The text names each kind of change found and ends with the question
    // "Would you like me to fix this first?"; true for Yes.
    virtual bool FixFirst(const std::string& text) = 0;
};

// Asks with Yes and No, in a box captioned "Confirm".
class AskingSystemChangeQuestion final : public SystemChangeQuestion {
public:
    bool FixFirst(const std::string& text) override;
};

enum TSystemChangeResult : int {
    scNoChange = 0,    // every change between systems is announced
    scDeclined = 1,    // changes found; the user declined the fix
    scFixed = 2,       // changes found and courtesy signs added
};

// Gives every stave of first..last an empty opening key signature where
// its notes come before any, then looks for clef, key and time changes from
// each system of first..last to the next that the earlier system does not
// announce. With ask, the question names the first place of each kind and
// No leaves the score as it is (the key signatures apart); without it the
// changes are fixed at once. Part of the caller's edit, which has saved
// staves first to the end of the score; the staves changed are reported to
// it.
TSystemChangeResult CheckSystemChanges(Score& score, const EditSession& session, EditTransaction& edit, int first, int last, bool ask,
                                       SystemChangeQuestion& question);

// Whether stave k, of a later system than stave p, starts with another clef
// kind than p ends with; with another key than the one in force at p's end;
// with a time signature not compatible with the one in force on p (found
// back through the staves size apart; a stave that states none never
// changes).
bool ClefChanges(const Score& score, int p, int k);
bool KeyChanges(const Score& score, int p, int k);
bool TimeChanges(const Score& score, int p, int k, int size);

// Every stave of g's system ends with the clef kind that the stave at the
// same position of h's system starts with.
bool SameClefsAcross(const Score& score, int g, int h);
// ... ends in the key the corresponding stave of h's system starts with.
bool SameKeysAcross(const Score& score, int g, int h);
// ... has a time signature in force equal to, or of the same common or cut
// kind as, the one the corresponding stave of h's system starts with (4/4
// when it states none).
bool SameTimesAcross(const Score& score, int g, int h);

// Squeezes g's system and puts a small clef 10 units before its last bar
// line on each stave whose clef changes in h's system (the staves that hold
// 250 objects go without). Without a bar line the stave's right end stands
// for it.
void AddCourtesyClefs(Score& score, const EditSession& session, int g, int h);
// Squeezes g's system and puts the new key after its last bar line (made a
// double bar line when it was a single one) on each stave whose key changes
// in h's system. x receives the bar line's x, 0 when nothing was added.
void AddCourtesyKeys(Score& score, const EditSession& session, int g, int h, int& x);
// Squeezes the system of s and puts the next system's time signature at
// width w (0: the right end of stave s) on each stave where it changes
// incompatibly. The second stave is not used.
void AddCourtesyTimeSigs(Score& score, const EditSession& session, int s, int next, int w);
