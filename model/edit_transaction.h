#pragma once

// Every command that changes the score runs in one EditTransaction:
//
//     EditTransaction edit(score, session, UndoScope::Stave(session.CurStave));
//     ... change the records of the stave ...   // (undo record written first)
//     edit.Changed(session.CurStave);           // what it touched
//     // leaving the scope commits
//
// Opening writes the undo record of the staves the command names, before
// anything changes. An object in hand is no part of the score: a command
// that saves staves while one is in hand drops it first, as Esc does, so
// that neither the record nor the command's work holds its reserved slot
// (only the placing of the object itself saves beside it). The command then
// changes records only and tells the transaction which staves it changed
// (or that the whole page changed).
// Committing packs and refreshes the changed staves, and the staves changed
// in place that an object moved past another left out of order (the
// session's focus and selection, and what the window holds by index,
// follow their objects through the pack), runs the layout work
// the command asked for, has the window number the bars again, marks the
// score modified and asks the window to repaint the damaged part of the
// page once.
// A command cannot forget any of these: the destructor commits. A command
// that finds it has nothing to do after all cancels, which drops the undo
// records it wrote; one that fails with an exception is rolled back to its
// undo records.
//
// Drawing belongs to the window: the engine only reports the damage.

#include "model/score.h"
#include "model/score_window.h"

#include <cstdint>
#include <functional>
#include <vector>

// Which staves a command saves for undo before it changes them, and how one
// undo step restores them (the undo ring's kinds).
struct UndoScope {
    int kind = 0;   // TUndoKind; 0 saves nothing
    int first = 0;
    int count = 0;

    // One stave.
    static UndoScope Stave(int stave);
    // Staves first..last, restored in one step.
    static UndoScope Staves(int first, int last);
    // The system of the score that holds the stave, restored in one step.
    static UndoScope System(const Score& score, int stave);
    // Staves first..last, each restored by a step of its own (first is the
    // newest).
    static UndoScope EachStave(int first, int last);
    // The stave moves together with every stave below it.
    static UndoScope MoveBelow(int stave);
    // count staves are inserted after the stave. The staves below it move
    // together; with eachBelow each of them may move on its own (to another
    // page), and all of them are saved.
    static UndoScope Insert(int after, int count, bool eachBelow = false);
    // The stave is deleted; the bindings of the stave above it change and
    // the staves below it move, together or, with eachBelow, each on its
    // own.
    static UndoScope Delete(int stave, bool eachBelow = false);
    // Every stave of the score changes; their number does not.
    static UndoScope AllStaves(const Score& score);
    // Every stave of the score; their number may change.
    static UndoScope WholeScore(const Score& score);
    // Nothing is saved (the change cannot be undone, or its records were
    // written already).
    static UndoScope None() { return {}; }
};

class EditTransaction {
public:
    // A command on the score, edited in the session: writes the scope's undo
    // records. Throws std::system_error when they cannot be written; nothing
    // has changed then and nothing is committed.
    EditTransaction(Score& score, EditSession& session, UndoScope scope);
    // Commits, unless the transaction was committed or cancelled; while an
    // exception leaves the command, the score is rolled back instead.
    ~EditTransaction();
    EditTransaction(const EditTransaction&) = delete;
    EditTransaction& operator=(const EditTransaction&) = delete;

    // Saves more staves as a further undo step of this command (it learnt
    // that it changes them, e.g. after a question).
    void Save(UndoScope scope);
    // The same for the placing of the object in hand, which keeps its
    // reserved slot out of the records itself.
    void SaveBesideObjectInHand(UndoScope scope);

    // Staves first..last changed: they are packed, refreshed and repainted.
    void Changed(int first, int last);
    void Changed(int stave) { Changed(stave, stave); }
    // The staves changed in place: their objects keep their count (a
    // value, a position along x, a stave's own mark), or packing must not
    // see them yet (a pending object's reserved slot). They are repainted;
    // one that an object moved along x left out of order is packed as well,
    // and what the session and window hold by index follows its object.
    void Repaint(int first, int last);
    void Repaint(int stave) { Repaint(stave, stave); }
    // The change reaches beyond a band of staves: the page is repainted.
    void ChangedPage();
    // Layout work that follows from the change (bar numbering, say), run at
    // commit after packing and before the repaint.
    void AtCommit(std::function<void()> work) { atCommit_.push_back(std::move(work)); }

    // The command changed nothing after all: its undo records are dropped,
    // the score is not marked and nothing is repainted.
    void Cancel();
    // Packs and refreshes the changed staves, runs the layout work, marks
    // the score modified and repaints the damage once. Nothing after the
    // first call.
    void Commit();
    // The command failed part way: the score goes back to the undo records
    // the transaction wrote, and the page is repainted.
    void RollBack();

    bool Open() const { return open_; }
    const EditDamage& Damage() const { return damage_; }
    // The window of the session edited, which the commit reports to.
    ScoreWindow& Window() const { return session_.Window(); }

private:
    void Write(UndoScope scope, bool besideObjectInHand = false);
    // Packs and refreshes stave s; what is held by index follows.
    void Refresh(int s);
    // Whether stave s, changed in place, is to be packed at commit.
    bool LeftOutOfOrder(int s) const;
    // Ends the transaction: from here on the window counts it as closed.
    void Close();

    Score& score_;
    EditSession& session_;
    bool open_ = true;
    int entries_ = 0;             // undo steps written
    int records_ = 0;             // undo records written
    int refreshFirst_ = 0;        // staves to pack and refresh
    int refreshLast_ = -1;
    EditDamage damage_;
    std::vector<std::function<void()>> atCommit_;
    int uncaught_;                // exceptions in flight at the start
};

// The boundary of one user command (a menu item, a key): runs it and, when
// it raises an error, takes the score back to where it stood before the
// command began: every undo record the command wrote is taken back, newest
// first, the modified flag is put back as it was, and the user is told what
// went wrong. The program never goes on with a half-applied edit. False
// when the command failed.
bool RunAtCommandBoundary(Score& score, EditSession& session, const std::function<void()>& command);
