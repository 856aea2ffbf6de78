#include "window/gui/typed_text_overlay.h"

#include "model/frame.h"
#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"
#include "model/text_objects.h"
#include "render/gui/canvas.h"
#include "render/gui/score_text.h"
#include "window/edit_state.h"
#include "window/text_entry.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {
namespace typed_text_overlay_detail {

// The attach line from the current stave's centre line to the attach point.
// A word of lyrics or chord names goes to a note: its line stands straight
// over (under) that note, so that where it meets the stave shows the note
// the word goes to. Other text leans back from its attach point.
bool AttachLine(const Score& score, const EditSession& session, const TEditState& edit, QPoint& from, QPoint& to)
{
    if (TypedTextStave(edit, session) == 0 || !StaveExists(score, session.CurStave))
        return false;
    const TStave& st = score.Stave(session.CurStave);
    const TTextEntry& entry = edit.text;
    const Point a = entry.attach;
    const int lean = entry.lyrics || entry.chords ? 0 : std::abs(st.sy - a.y);
    const int xs = std::clamp<int>(a.x - lean, st.minx, std::max<int>(st.minx, st.maxx));
    from = QPoint(xs, st.sy);
    to = QPoint(a.x, a.y);
    return true;
}

struct TextBox {
    int left, top, right, bottom;
};

TextBox TypedTextBox(const TTextEntry& s)
{
    const int w = ScoreTextWidth(s.font, s.buffer);
    const int h = TextHeightIn(s.font, s.buffer.empty() ? std::string_view("M") : std::string_view(s.buffer));
    return {s.caret.x - w, s.caret.y - h, s.caret.x, s.caret.y};
}

bool Boxed(const TTextEntry& s) { return s.flags & (1u << tfBoxed); }

} // namespace typed_text_overlay_detail
} // namespace

QRect TypedTextRect(const Score& score, const EditSession& session, const TEditState& edit)
{
    using namespace typed_text_overlay_detail;
    if (session.EditMode != emText)
        return {};
    const TTextEntry& s = edit.text;
    const TextBox box = TypedTextBox(s);
    // The text's picture reaches an "M" either side of its letters; the
    // frame of boxed text a space.
    const int margin = ScoreTextWidth(s.font, "M") + ScoreTextWidth(s.font, " ") + 2;
    QRect r(QPoint(box.left - margin, box.top - 2), QPoint(box.right + margin, box.bottom + 2));
    QPoint from, to;
    if (AttachLine(score, session, edit, from, to))
        r |= QRect(from, to).normalized().adjusted(-2, -2, 2, 2);
    return r;
}

void DrawTypedTextOn(const Score& score, const EditSession& session, const TEditState& edit, const FrameSettings& settings,
                     QImage& patch, QPoint origin)
{
    using namespace typed_text_overlay_detail;
    if (session.EditMode != emText || patch.isNull())
        return;
    const TTextEntry& s = edit.text;
    const TextBox box = TypedTextBox(s);
    if (!s.buffer.empty())
        DrawScoreText(patch, s.buffer, s.font, box.left - origin.x(), box.top - origin.y(), settings.PutativeColour, 1, true,
                      false, settings);
    Canvas canvas(patch);
    if (Boxed(s)) {
        const int space = ScoreTextWidth(s.font, " ");
        canvas.SetPen(settings.PutativeColour, 1, PenMode::Xor);
        canvas.SetClearBrush();
        canvas.Rectangle(box.left - space - origin.x(), box.top - origin.y(), box.right + space - origin.x(),
                         box.bottom - origin.y());
    }
    QPoint from, to;
    if (AttachLine(score, session, edit, from, to)) {
        canvas.SetPen(settings.StringsColour ^ 0xFFFFFF, 1, PenMode::Xor);
        canvas.Line(from.x() - origin.x(), from.y() - origin.y(), to.x() - origin.x(), to.y() - origin.y());
    }
}
