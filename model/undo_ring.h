#pragma once

// The undo ring: before an operation changes staves it saves their whole
// records here, and one undo step puts them back. The records live in a
// private scratch file used as a ring of UndoDepth fixed-size slots, so a deep
// ring costs disk, not memory. Each record also carries the page record, the
// stave size, the current stave and the insertion point, which every step
// restores. There is no redo.
//
// An operation may write several records; its newest record says by its kind
// and count how many older ones belong to it, and a step takes them all back
// as "nested" steps. Entry numbers stamped into the records tell a slot that
// a later save has overwritten (the ring is shallower than the history).
//
// A step reads every record it needs before it changes anything: a failed
// read leaves the score and the ring as they were and throws
// std::system_error, as does a failed write (the ring drops that save whole).
// A write that finds the disk full is the exception: undo is switched off
// for the rest of the run (UndoDepth 0, the file removed), the user is told
// once, and the save returns so that the edit goes on without its record.

#include "model/score.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct FrameSettings;

// What a save covers and how its step restores it.
enum TUndoKind : std::uint8_t {
    ukStave = 1,          // one stave changes
    ukDelete = 2,         // the stave (and perhaps others after it) is deleted
    ukInsert = 3,         // count staves are inserted after the stave
    ukMoveBelow = 4,      // the stave moves with every stave below it
    ukStaveAndNext = 5,   // the stave and the next one change
    ukRange = 6,          // a range of staves changes
    ukMarker = 7,         // writes nothing
    ukAllStaves = 8,      // every stave changes, their number does not
    ukWholeScore9 = 9,    // stored as ukWholeScore
    ukWholeScore = 10,    // every stave; their number may change
};

// The record header, little-endian as the machine stores it. The stave size
// is kept in full precision so that an undo never moves the page scale.
#pragma pack(push, 1)
struct TUndoHeader {
    std::int32_t entry;       // UndoCount when the record was written
    std::int32_t count;       // staves or records the operation covers
    TPageRecord page;         // PageLayout
    double staveSize;         // StaveSize, inches
    std::uint8_t kind;        // TUndoKind
    std::uint8_t unused[3];
    std::int32_t stave;       // the stave of the image; negative: none
    std::int32_t curStave;    // CurStave
    std::int32_t insertX;     // InsertX
};
#pragma pack(pop)

// A slot of the ring file: the header, then the image of the stave record.
constexpr std::size_t UndoHeaderSize = sizeof(TUndoHeader);
constexpr std::size_t UndoRecordSize = UndoHeaderSize + sizeof(TStave);

// Slots of the ring; 0 switches undo off. Read from the settings at start-up;
// range saves raise it for the rest of the run when one operation needs more
// slots than the ring has left.
extern std::int32_t UndoDepth;
// The slot the next record goes to, 0..UndoDepth-1.
extern std::int32_t UndoWritePos;
// Records taken and not undone, also the entry number of the next record.
// Not capped at UndoDepth: older records are overwritten, and their steps
// then report that the ring is exhausted.
extern std::int32_t UndoCount;

// UndoDepth := the setting "Undo" of section "Options" (default 2147483647);
// a negative value counts as 0.
void LoadUndoDepth(const FrameSettings& settings);

// Starts a fresh, empty ring for a new or loaded score: a new scratch file
// (mode 0600, unique name "SCVundo-......") in the program's data folder, or
// in its own temporary folder (platform/files.h) when that cannot be used.
// The program holds a lock on the file for as long as the ring is open, so
// that it is known to be in use. Nothing when UndoDepth is 0. Throws
// std::system_error when no file can be made.
void UndoOpen(ScoreWindow* window = nullptr);
// Removes the ring files that programs no longer running left behind (a
// killed run never deletes its ring): those in the folders UndoOpen uses
// whose lock nobody holds. The rings of programs still running stay.
// Returns how many files were removed.
int RemoveAbandonedUndoFiles();
// Closes and deletes the ring file; errors are ignored.
void UndoClose();
// The ring file's name, "" while the ring is closed.
const std::string& UndoFileName();

// Saves one stave (kinds 1, 2, 4, 5, 6), the whole score (kind 9, any
// stave), or nothing (kind 7). markModified marks the score modified first;
// the caller may instead do it itself.
void UndoSaveStave(const Score& score, const EditSession& session, int stave, int kind, bool markModified = false);
// Saves a multi-stave operation: kind 3 an insertion of count staves after
// first, kind 6 first..first+count-1, kinds 8 and 10 every stave, kind 2 the
// deleted stave after the caller's own records, kind 1 only first.
void UndoSaveRange(const Score& score, const EditSession& session, int first, int kind, int count, bool markModified = false);
// Saves an insertion of count staves after `after` (kind 3). The staves
// below come back with the next one, moved as it moves; with eachBelow every
// one of them is saved and restored as it was (an insertion after which
// they moved to other pages).
void UndoSaveInsertion(const Score& score, const EditSession& session, int after, int count, bool eachBelow);
// Saves staves first..last: with kind 6 one step restores them all, with
// kind 1 each is a step of its own, first the newest.
void UndoSaveInsert(const Score& score, const EditSession& session, int first, int last, int kind);
// Saves the system holding the stave as one range.
void UndoSaveSystem(const Score& score, const EditSession& session, int stave);
// Drops the count newest records without restoring them; callers drop only
// records they have just written.
void UndoDiscard(int count, ScoreWindow* window = nullptr);

// Taking back an all-staves entry (a strong repagination) paginates the
// score again, which saves a whole-score entry of its own. The pagination
// lies above the ring, so the caller of a step supplies it; an empty one
// skips it.
using UndoRepaginate = std::function<void()>;

// Takes the newest entry back. stave receives the record's stave (not for a
// whole-score entry); restored is true when a record was taken or the page
// shown changed. Warns with 982 when undo is off and 981 when there is
// nothing (left) to undo.
void UndoStep(Score& score, EditSession& session, int& stave, bool& restored, bool checkPage, const UndoRepaginate& repaginate);
// The silent rollback of an operation's own save: one step, results dropped,
// never repaginating.
void Undo(Score& score, EditSession& session);
bool UndoAvailable();
// Enables the window's Undo command exactly while there is something to
// undo (none: no window shows the ring).
void UpdateUndoAction(ScoreWindow* window);
