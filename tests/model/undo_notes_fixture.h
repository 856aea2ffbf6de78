#pragma once

// A NotesTest whose edits each keep their undo step: the test builds its
// staves (BuildStaves), then the ring is opened on them as a window opens
// it, the caret on stave 1 and the score not modified. The ring's depth is
// put back after the test.

#include "model/notes_fixture.h"
#include "model/undo_ring.h"

#include <climits>
#include <cstdint>

class UndoNotesTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        savedUndoDepth_ = UndoDepth;
        UndoDepth = INT32_MAX;
        BuildStaves();
        if (HasFatalFailure())
            return;
        session.CurStave = 1;
        UndoOpen();
        session.Window().SetModified(false);
    }
    void TearDown() override
    {
        UndoClose();
        UndoDepth = savedUndoDepth_;
        NotesTest::TearDown();
    }

    // The staves the test starts from, before the ring is opened.
    virtual void BuildStaves() = 0;

private:
    std::int32_t savedUndoDepth_ = 0;
};
