#pragma once

// The list of systems with each stave's system number, the lookup of a stave
// by name, and copying, merging and deleting bar lines. A system's bar lines
// live on its top stave; operations that need them on the lower staves copy
// them there, often marked Temporary so that they can be dropped again.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// The number of systems in SystemList (records 1..SystemCount; record 0 is
// not used). Valid after BuildSystemList until the staves or their join
// flags change.
inline std::int32_t SystemCount(const Score& score)
{
    return score.SystemList.empty() ? 0 : std::int32_t(score.SystemList.size() - 1);
}

// The number of distinct bar-line x positions on a stave: its bar lines in
// object order, a run of them at one x counted once.
std::int32_t BarlinePositionCount(const TStave& stave);

// Bar-line position counts by stave number (entry 0 not used), as
// BarlinePositionCount gives them; only those of each system's first stave
// are read. A caller that has just walked every stave takes them on its way,
// so that the system list does not read the staves' objects from memory
// again.
using BarlineCounts = std::vector<std::int32_t>;

// Rebuilds SystemList from the join flags: first and last stave, the page of
// the first stave and the number of distinct bar-line positions on it; every
// stave gets its system number (systemNo).
void BuildSystemList(Score& score);
// The same with the first staves' counts already taken.
void BuildSystemList(Score& score, const BarlineCounts& counts);

// PageCount from the last stave, the system list rebuilt, the page shown
// made that of the current stave, and the window told of both.
void UpdatePageCount(Score& score, EditSession& session);
// The same with the first staves' bar-line counts already taken.
void UpdatePageCount(Score& score, EditSession& session, const BarlineCounts& counts);

// The header of a new stave: its y, left and right ends and page; no
// bracket, five lines of the normal size; a bagpipe score (spin 1) plays it
// a semitone up in the pipe style.
void SetupNewStaveHeader(const Score& score, TStave& stave, std::int32_t y, int left, std::uint16_t page, int right);

// Whether any stave of the system holding stave n holds a note, a rest or a
// multi-bar rest: music, as against a title system of texts.
bool SystemHoldsMusic(const Score& score, int n);
// The top stave of the first system, from that of stave n on, that holds
// music: where the piece opens for its upbeat and its first tempo, past any
// title system before it; 0 when none does.
int OpeningMusicSystem(const Score& score, int n = 1);

// The first stave of first..last whose trimmed, upper-cased name equals the
// trimmed, upper-cased name; 0 when none.
std::uint16_t FindStaveNamed(const Score& score, const std::string& name, int first, int last);
std::uint16_t FindStaveInFirstSystem(const Score& score, const std::string& name);

// False when the stave holds a bar line less than 5 pixels from x.
bool NoBarlineNear(const TStave& stave, int x);

// Appends to the target a copy of every bar line of the source that has no
// bar line of the target near it, at the target's y, marked Temporary when
// asked. Stops when the target holds 250 objects and says so by returning
// false.
bool CopyBarlineObjects(const TStave& source, TStave& target, bool temporary);

// A system's bar lines stand on its first stave. When that stave (from)
// goes, the stave below it (to) opens the system and takes them, with the
// bar numbers shown there. False when `to` filled up before every bar line
// was copied.
bool HandSystemBarlinesOver(Score& score, int from, int to);
void CopyBarlinesBetween(Score& score, int from, int to, bool temporary);

// Moves the bar lines of staves a + 1..b into stave a.
void MergeBarlinesIntoStave(Score& score, const EditSession& session, int a, int b);

// Removes every bar line of the stave and packs it.
void DeleteBarlines(Score& score, const EditSession& session, int n);
