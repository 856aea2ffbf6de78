#pragma once

// Notes on staves, with a window that records repaints and an undo ring
// that is closed after each test: the setting for engines that edit.

#include "model/notes_fixture.h"
#include "model/stave_bytes.h"

#include "model/selection.h"
#include "model/undo_ring.h"

class WindowedNotesTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        window_.SetPageImageSize(800, 1100);
    }
    void TearDown() override
    {
        UndoClose();
        session.SelectionCount = 0;
        NotesTest::TearDown();
    }
    RepaintRecorder window_{session};
};
