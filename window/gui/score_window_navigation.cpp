// The score window's side of moving about the score: the current stave,
// the insertion point and its caret, and the page shown.

#include "window/gui/score_window.h"

#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/object_kinds.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/strings.h"
#include "playback/performance_timing.h"
#include "render/gui/feedback.h"
#include "widgets/tiled_scroll_box.h"
#include "window/edit_state.h"
#include "model/curve_chains.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/pending_object.h"
#include "window/gui/note_editing.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/placing.h"
#include "window/pointer_hits.h"
#include "window/placing.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>


// ---------------------------------------------------------------------------
// The current stave, the insertion point and the caret

void TMDIChild::SetCurrentStave(int stave, bool /*show*/)
{
    EditSession& session = Session();
    if (session.EditMode == emNone || session.EditMode == emPreview) {
        session.CurStave = std::uint16_t(stave);
        return;
    }
    // The object in hand stands unfinished in the current stave's reserved
    // slot: going to another stave (a click of a tool there, Page Down)
    // places it first, unless it went along with its slot.
    if (stave != session.CurStave && session.ObjectPending)
        PlaceInHandFirst(EditedScore(), session, edit_, "Going to another " + StaveWordLower(Settings().Terminology));
    // The object under the pointer on a page other than the new stave's is
    // out of sight: keys act on the new stave's caret, not on it.
    const Score& score = EditedScore();
    if (session.FocusStave >= 1 && StaveExists(score, session.FocusStave) && StaveExists(score, stave)
        && score.Stave(session.FocusStave).pagen != score.Stave(stave).pagen && ForgetFocus(session, edit_)) {
        edit_.hoverStave = -1;
        edit_.hoverObject = -1;
        CanAutoSave(session, edit_);
    }
    // The caret comes off the stave it is on before the stave changes.
    const bool shown = pageImage_.CaretShown;
    if (shown)
        DrawInsertMarker(false);
    session.CurStave = std::uint16_t(stave);
    pageArea_.SetWorkingAreaLimits(stave, stave);
    Frame().ShowStaveInfo();
    UpdateMenus();
    if (shown)
        DrawInsertMarker(true);
}

void TMDIChild::GotoStave(int stave, bool redraw)
{
    const Score& score = EditedScore();
    if (!redraw || !StaveExists(score, stave))
        return;
    if (stave != Session().CurStave)
        PlaceInHandFirst(EditedScore(), Session(), edit_, "Going to another " + StaveWordLower(Settings().Terminology));
    // The keys go with the insertion point to the stave gone to.
    LetGoOfFocus(Session(), edit_);
    const std::uint16_t page = score.Stave(stave).pagen;
    const bool samePage = page == Session().CurrentPage();
    Session().SetCurrentPage(page);
    if (samePage)
        DrawInsertMarker(false);
    SetCurrentStave(stave);
    if (samePage)
        DrawInsertMarker(true);
    else
        pageImage_.drawall(page);
}

void TMDIChild::ShowStaveCursor(bool show) { DrawInsertMarker(show); }

void TMDIChild::DrawInsertMarker(bool show)
{
    const Score& score = EditedScore();
    const EditSession& session = Session();
    if (pageImage_.Printing() || CaretHiddenMode(session.EditMode) || !StaveExists(score, session.CurStave)
        || pageImage_.CaretShown == show || pageImage_.PageBitmap().isNull())
        return;
    const Point at{session.InsertX, score.Stave(session.CurStave).sy};
    // Hiding takes the caret off where it was shown.
    const QPoint shown = pageArea_.ShownCaret().value_or(QPoint(at.x, at.y));
    if (show)
        pageArea_.SetCaret(QPoint(at.x, at.y));
    else
        pageArea_.SetCaret(std::nullopt);
    pageArea_.MainImage()->update(StaveCaretRect(Settings(), shown.x(), shown.y()));
    pageImage_.CaretShown = show;
    // The view follows the caret where it is shown anew or has moved. Taken
    // off and put back where it stood (around a drawing over it, as the
    // ghost of a carried symbol is drawn at every move of the pointer), it
    // leaves the view alone: following it there would fight the pointer's
    // own following at the other edge of the view, each scroll moving the
    // pointer into the next.
    const CaretPlace place{at, session.CurrentPage()};
    if (!show) {
        caretHiddenAt_ = place;
        return;
    }
    const bool putBack = caretHiddenAt_ == place;
    caretHiddenAt_.reset();
    if (!putBack)
        pageArea_.ScrollToPoint(at);
}

void TMDIChild::PointAtObject(int stave, int object)
{
    Score& score = EditedScore();
    if (!StaveExists(score, stave) || object < 1 || object > score.Stave(stave).nobj)
        return;
    const TScoreObject& o = score.Stave(stave).objects[object];
    Point at{o.x, o.y};
    if (const auto handle = ObjectKind(o.typ).handlePoint) {
        if (!handle(o, GrabbedPart, at))
            return;
    } else {
        ObjectAnchorPoint(score, stave, object, at);
    }
    MovePointerTo(at.x, at.y);
}

void TMDIChild::MovePointerTo(int x, int y) { ::MovePointerTo(Context(), x, y); }

void TMDIChild::FocusLetGo() { LetGoOfHoverHighlight(Context()); }

void TMDIChild::FormResize()
{
    // Automatic scrolling works only while the window fills the frame.
    edit_.noAutoScroll = followed_ && followed_->width() > width();
}

// ---------------------------------------------------------------------------
// Pages

void TMDIChild::PagesChanged()
{
    Frame().PageShown(Session().CurrentPage(), EditedScore().PageCount);
}

void TMDIChild::GotoPage(int page, bool draw)
{
    Score& score = EditedScore();
    const EditSession& session = Session();
    if (page < 1 || page > score.PageCount)
        return;
    if (session.EditMode == emBlockCopy || session.EditMode == emBlockMove) {
        // The block target moves by pages instead, a page at a time.
        const int pages = page - int(Session().CurrentPage());
        for (int k = 0; k < std::abs(pages); ++k)
            MoveTargetByPages(Context(), pages > 0 ? 1 : -1);
        return;
    }
    if (firststaveonpage(score, std::uint16_t(page)) != session.CurStave)
        PlaceInHandFirst(score, Session(), edit_, "Going to another page");
    LetGoOfFocus(Session(), edit_);
    Session().SetCurrentPage(std::uint16_t(page));
    SetCurrentStave(firststaveonpage(score, std::uint16_t(page)));
    if (draw)
        pageImage_.drawall(page);
}
