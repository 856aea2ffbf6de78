/*
 * Shows explanations of controls in a balloon whose arrow points at them, and runs the what's-this
 * mode in which the user asks for them. In that mode an application-wide filter receives the
 * request for a control, resolves its text and opens the balloon. LayOutPopup chooses a place by
 * arithmetic alone, and the balloon then builds its outline, mask and text area from the result.
 * The placement code links the two halves: PlacePopup, MayTry and BuildShape must agree on what
 * each number means. One global pointer tracks the current balloon, and a new one closes the one
 * before.
 */
#include "widgets/popup_help.h"

#include "model/help.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWhatsThis>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

const char* const MoreText = "More help...";
const QColor BalloonColour(0xFF, 0xFF, 0xE8);
const QColor ShadowColour(0x80, 0x80, 0x80);
const QColor BorderColour(Qt::black);

// Edges as the placement counts them: right and bottom just past the box.
struct Edges {
    int l, t, r, b;
};

// QRect's own right() and bottom() lie on the last pixel inside, so the edges are summed from
// position and size.
Edges EdgesOf(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// Gives the top left corner of a w x h popup. Codes 0 to 3 are above right, above left, below left
// and below right; 4 and 5 are centred above and below; 6 and 7 are left and right. With an anchor
// ending at x 180 and y 70 and an offset of 20, code 3 gives (160, 72).
QPoint PlacePopup(int code, const Edges& a, int w, int h, int offset, const PopupLook& look)
{
    const int sd = look.shadowDepth;
    switch (code) {
    case 0:
        // The shadow is part of h, so adding its depth lets it lie over the anchor instead of
        // holding the box away.
        return {a.r - offset, a.t + sd - h + 2};
    case 1:
        return {a.l + sd - w + offset, a.t + sd - h + 2};
    case 2:
        return {a.l + sd - w + offset, a.b + 2};
    case 3:
        return {a.r - offset, a.b + 2};
    case 4:
        return {a.l + (a.r - a.l - w) / 2, a.t + sd - h};
    case 5:
        return {a.l + (a.r - a.l - w) / 2, a.b + look.arrowSize - sd};
    case 6:
        return {a.l - w, a.t + (a.b - a.t - h) / 2};
    default:
        return {a.r, a.t + (a.b - a.t - h) / 2};
    }
}

// A first test for room beside the anchor, before the exact position is known. It ignores the
// offset, and for codes 4 and 5 it compares just the width with the screen: a box 100 wide centred
// on an anchor at 760 to 780 passes on a screen 800 wide, but would end at 820, which FitsScreen
// refuses.
bool MayTry(int code, const Edges& a, int w, int h, const QSize& screen)
{
    const int sw = screen.width();
    const int sh = screen.height();
    switch (code) {
    case 1:
        return a.l - w > 0 && a.t - h > 0;
    case 0:
        return a.r + w < sw && a.t - h > 0;
    case 2:
        return a.l - w > 0 && a.b + h < sh;
    case 3:
        return a.r + w < sw && a.b + h < sh;
    case 5:
        return w < sw && a.b + h < sh;
    case 4:
        return w < sw && a.t - h > 0;
    case 6:
        return a.l - w > 0 && h < sh;
    default:
        return a.r + w < sw && h < sh;
    }
}

// The comparisons are strict, so at least one pixel stays free on each side. Positions count from
// the screen's own top left corner.
bool FitsScreen(const QPoint& at, int w, int h, const QSize& screen)
{
    return at.x() > 0 && at.x() + w < screen.width() && at.y() > 0 && at.y() + h < screen.height();
}

// The anchor, then its four quarters and its four 10-pixel corner squares.
std::array<Edges, 9> Anchors(const Edges& o)
{
    // An anchor of 80 x 20 gives corner patches of 20 x 5. The smaller anchors let the popup cover
    // part of a large control that leaves no room around it.
    const int q = (o.b - o.t) / 4;
    const int p = (o.r - o.l) / 4;
    return {{o,
             {o.l, o.t, o.l + p, o.t + q},
             {o.r - p, o.t, o.r, o.t + q},
             {o.r - p, o.b - q, o.r, o.b},
             {o.l, o.b - q, o.l + p, o.b},
             {o.l, o.t, o.l + 10, o.t + 10},
             {o.r - 10, o.t, o.r, o.t + 10},
             {o.r - 10, o.b - 10, o.r, o.b},
             {o.l, o.b - 10, o.l + 10, o.b}}};
}

// The text size includes the "More help..." line; w and h are the whole window with frame, arrow
// and shadow.
struct Measured {
    QSize text;
    int w = 0;
    int h = 0;
    int offset = 0;
};

// Measures the popup for one wrapping width. With a text of 200 x 50, margins 10, border 1, shadow
// 4 and arrow 10, the frame is 31, so the window is 231 x 91 and the offset 223 / 8 = 27.
Measured MeasureAt(const PopupLook& look, const MeasureHelpText& measure, int limit)
{
    Measured m;
    m.text = measure(limit);
    if (look.moreHeight > 0)
        m.text.rheight() += look.moreHeight + 3;
    const int frame = 2 * look.margins + 2 * look.borderWidth + look.shadowDepth + 5;
    m.w = m.text.width() + frame;
    m.h = m.text.height() + frame + look.arrowSize;
    // Must stay the same eighth of the body's width that BuildShape uses for the arrow, or the tip
    // would miss the anchor.
    m.offset = (m.text.width() + 2 * look.margins + 3) / 8;
    return m;
}

// ---------------------------------------------------------------------------
// The balloon

class THelpBalloon : public QWidget {
public:
    THelpBalloon(const QString& text, int context, const QFont& font)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), text_(text), context_(context)
    {
        setObjectName("MFMHelpPopUp");
        setAttribute(Qt::WA_DeleteOnClose);
        setAccessibleDescription(text_);
        // The font must be set before the next line, which derives the height of the "More
        // help..." line from it.
        setFont(font);
        // Context 0 means there is no topic to open; the height 0 then leaves the line out of both
        // layout and painting.
        look_.moreHeight = context_ != 0 ? MoreFontMetrics().height() : 0;
    }

    // The anchor is in global coordinates. The steps depend on each other: the layout gives the
    // geometry, BuildShape reads the layout and the window's size, and the mask needs the finished
    // shape.
    void ShowAt(const QRect& anchorOnScreen)
    {
        QScreen* screen = QGuiApplication::screenAt(anchorOnScreen.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        const QFontMetrics metrics(font());
        // The layout sees a screen that starts at (0, 0). On a screen starting at x 1920, an
        // anchor at 2000 is passed as 80, and the result is moved back afterwards.
        layout_ = LayOutPopup(look_, anchorOnScreen.translated(-area.topLeft()), area.size(), [&](int limit) {
            return metrics.boundingRect(QRect(0, 0, limit, 10), Qt::TextWordWrap, text_).size();
        });
        const QRect window = layout_.window.translated(area.topLeft());
        setGeometry(window);
        BuildShape();
        // The mask joins the outline with its shifted copy, so that the shadow stays visible and
        // the rest of the rectangle is cut away.
        setMask(QRegion(shape_.toFillPolygon().toPolygon()) +
                QRegion(shape_.translated(look_.shadowDepth, look_.shadowDepth).toFillPolygon().toPolygon()));
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Nothing here may throw: whatever does not fit is cut off and
        // scrolls.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The shadow goes first, so that the body covers all but its lower right rim.
        if (look_.shadowDepth > 0) {
            painter.setPen(ShadowColour);
            painter.setBrush(ShadowColour);
            painter.drawPath(shape_.translated(look_.shadowDepth, look_.shadowDepth));
        }
        painter.setPen(QPen(BorderColour, look_.borderWidth));
        painter.setBrush(BalloonColour);
        painter.drawPath(shape_);

        // Keeps scrolled text out of the margins and the border.
        painter.setClipRect(textRect_);
        painter.setPen(Qt::black);
        painter.setFont(font());
        const QRect textArea = textRect_.translated(0, -scroll_);
        QRect drawn;
        // The height really drawn comes back in drawn and places the "More help..." line right
        // below the text.
        painter.drawText(textArea, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_, &drawn);
        if (look_.moreHeight > 0) {
            painter.setFont(MoreFont());
            // Kept for MoreRect, so that a click is tested against the line where it was last
            // painted, scrolling included.
            moreTop_ = textArea.top() + drawn.height() + 2;
            painter.drawText(QRect(textArea.left(), moreTop_, textArea.width(), look_.moreHeight),
                             Qt::AlignRight | Qt::AlignTop, MoreText);
        }
    }

    // Whatever key is pressed closes the balloon; F1 opens the topic first if there is one.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F1 && context_ != 0)
            OpenTopic();
        close();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (context_ != 0 && MoreRect().contains(event->position().toPoint()))
            OpenTopic();
        close();
    }

    // A wheel notch of 120 moves the text by 30 pixels. With a text 500 high in a room of 400 the
    // scroll stops at 100; when the whole text fits, the overflow is 0 and nothing moves.
    void wheelEvent(QWheelEvent* event) override
    {
        const int overflow = std::max(0, layout_.text.height() - textRect_.height());
        scroll_ = std::clamp(scroll_ - event->angleDelta().y() / 4, 0, overflow);
        update();
    }

private:
    QFont MoreFont() const
    {
        QFont more = font();
        // Turns bold round rather than on, so that the line stands out from a bold text too.
        more.setBold(!more.bold());
        return more;
    }
    QFontMetrics MoreFontMetrics() const { return QFontMetrics(MoreFont()); }

    QRect MoreRect() const
    {
        const int width = MoreFontMetrics().horizontalAdvance(MoreText);
        return QRect(QPoint(textRect_.right() - width, moreTop_), QPoint(textRect_.right(), textRect_.bottom()));
    }

    // This just hides the balloon; its callers close it afterwards, which deletes it.
    void OpenTopic()
    {
        // Closed first: the topic may open a window of its own.
        const int context = context_;
        hide();
        ShowHelpContext(context);
    }

    // The body and its arrow, in the balloon's own coordinates.
    void BuildShape()
    {
        const int m = look_.margins;
        const int a = look_.arrowSize;
        const int code = layout_.code;
        QRect body(0, 0, layout_.text.width() + 2 * m + 3, layout_.text.height() + 2 * m);
        // An arrow on the top or left needs room before the body; for the other codes the body
        // starts at (0, 0).
        if (code == 2 || code == 3 || code == 5)
            body.translate(0, a);
        if (code == 7)
            body.translate(a, 0);
        // The window was cut to the screen, so the body is cut to the window. The text area then
        // becomes smaller than the text, which is what makes the wheel scroll.
        if (code < 0)
            body.setSize(QSize(std::min(body.width(), width() - look_.shadowDepth - 1),
                               std::min(body.height(), height() - look_.shadowDepth - 1)));
        // Takes off what was added to the body, the 3 extra pixels of width included, so an uncut
        // body leaves exactly the measured text size.
        textRect_ = body.adjusted(m, m, -m - 3, -m);
        shape_ = QPainterPath();
        shape_.addRoundedRect(QRectF(body), 4.5, 4.5);

        // With a body 223 wide this is 27. For code 3 the window starts 27 left of the anchor's
        // right edge, so the tip at x 27 points exactly at that edge.
        const int eighth = body.width() / 8;
        const int cx = body.left() + body.width() / 2;
        const int cy = body.top() + body.height() / 2;
        QPolygon arrow;
        switch (code) {
        case 0:   // arrow at the bottom left
            // The base runs from a to 2a inward of the tip, so the diagonal arrows slant out
            // towards the anchor.
            arrow << QPoint(body.left() + eighth + a, body.bottom()) << QPoint(body.left() + eighth, body.bottom() + a)
                  << QPoint(body.left() + eighth + 2 * a, body.bottom());
            break;
        case 1:   // at the bottom right
            arrow << QPoint(body.right() - eighth - 2 * a, body.bottom())
                  << QPoint(body.right() - eighth, body.bottom() + a) << QPoint(body.right() - eighth - a, body.bottom());
            break;
        case 2:   // at the top right
            arrow << QPoint(body.right() - eighth - 2 * a, body.top()) << QPoint(body.right() - eighth, body.top() - a)
                  << QPoint(body.right() - eighth - a, body.top());
            break;
        case 3:   // at the top left
            arrow << QPoint(body.left() + eighth + a, body.top()) << QPoint(body.left() + eighth, body.top() - a)
                  << QPoint(body.left() + eighth + 2 * a, body.top());
            break;
        case 4:
            arrow << QPoint(cx - a / 2, body.bottom()) << QPoint(cx, body.bottom() + a) << QPoint(cx + a / 2, body.bottom());
            break;
        case 5:
            arrow << QPoint(cx - a / 2, body.top()) << QPoint(cx, body.top() - a) << QPoint(cx + a / 2, body.top());
            break;
        case 6:
            arrow << QPoint(body.right(), cy - a / 2) << QPoint(body.right() + a, cy) << QPoint(body.right(), cy + a / 2);
            break;
        case 7:
            arrow << QPoint(body.left(), cy - a / 2) << QPoint(body.left() - a, cy) << QPoint(body.left(), cy + a / 2);
            break;
        default:
            break;   // fits nowhere: no arrow
        }
        if (!arrow.isEmpty()) {
            QPainterPath tip;
            tip.addPolygon(QPolygonF(arrow));
            tip.closeSubpath();
            // Uniting the two outlines keeps the border from being drawn across the arrow's base.
            shape_ = shape_.united(tip);
        }
    }

    QString text_;
    int context_ = 0;
    PopupLook look_;
    PopupLayout layout_;
    QPainterPath shape_;
    // The visible part of the text, in the balloon's own coordinates; smaller than layout_.text
    // when the balloon was cut.
    QRect textRect_;
    int moreTop_ = 0;
    int scroll_ = 0;
};

// Becomes null by itself when the balloon is deleted after closing.
QPointer<THelpBalloon> g_balloon;

void ShowBalloon(const QRect& anchor, const QString& text, int context, const QFont& font)
{
    if (g_balloon)
        g_balloon->close();
    g_balloon = new THelpBalloon(text, context, font);
    g_balloon->ShowAt(anchor);
}

// Catches the what's-this requests of every window: a control with an
// explanation shows it in the balloon; one without passes the request on to
// its parent. The mode ends when another program takes the focus: the
// user's next click, back in the program, is meant to act.
class HelpModeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationStateChange) {
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive
                && QWhatsThis::inWhatsThisMode())
                QWhatsThis::leaveWhatsThisMode();
            return false;
        }
        if (event->type() != QEvent::WhatsThis || !watched->isWidgetType())
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (ResolvedHelpText(control).isEmpty())
            return false;
        // The mode ends with the explanation, as it does for the toolkit's own.
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        ShowHelpFor(control);
        // Accepting the event and returning true together keep the request from going on to the
        // parent.
        event->accept();
        return true;
    }
};

// Ends the help mode when the window whose Explain button started it is
// hidden or goes first: closed from its title bar, or destroyed, in the
// middle of an explanation, it would otherwise leave the mode on to swallow
// the next key or click meant for another window. It goes itself when the
// mode ends.
class HelpModeEnd : public QObject {
public:
    // As a child of the window it is destroyed with it, and the destructor then ends the mode. The
    // filter on the window is for hiding.
    explicit HelpModeEnd(QWidget* window) : QObject(window)
    {
        window->installEventFilter(this);
        qApp->installEventFilter(this);   // for the end of the mode
    }
    ~HelpModeEnd() override
    {
        // Once the mode has ended, another window may have started a new one before the deferred
        // deletion runs; ended_ keeps this object from stopping that.
        if (!ended_ && QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (ended_)
            return false;
        if (event->type() == QEvent::LeaveWhatsThisMode) {
            ended_ = true;
            qApp->removeEventFilter(this);
            // The object is inside its own event filter here, so it can't be deleted on the spot.
            deleteLater();
        } else if (watched == parent() && event->type() == QEvent::Hide && QWhatsThis::inWhatsThisMode()) {
            // Leaving the mode sends the event tested above, which then lets this object go.
            QWhatsThis::leaveWhatsThisMode();
        }
        return false;
    }

private:
    bool ended_ = false;
};

} // namespace

// Tries the widest text first, at each anchor in turn and in eight directions around it, and takes
// the first place that fits. The text is made narrower only when all of them fail. Anchor and
// result are relative to the screen's top left corner.
PopupLayout LayOutPopup(const PopupLook& look, const QRect& anchor, const QSize& screen,
                        const MeasureHelpText& measure)
{
    // The diagonal places come first, above left leading; the centred and sideways ones follow.
    static constexpr int Order[] = {1, 0, 2, 3, 5, 4, 6, 7};
    const std::array<Edges, 9> anchors = Anchors(EdgesOf(anchor));
    for (int limit = std::max(look.maxWidth, 10);;) {
        const Measured m = MeasureAt(look, measure, limit);
        for (const Edges& a : anchors)
            for (int code : Order) {
                if (!MayTry(code, a, m.w, m.h, screen))
                    continue;
                const QPoint at = PlacePopup(code, a, m.w, m.h, m.offset, look);
                if (FitsScreen(at, m.w, m.h, screen))
                    return {code, QRect(at, QSize(m.w, m.h)), m.text, QRect(a.l, a.t, a.r - a.l, a.b - a.t),
                            m.offset};
            }
        if (limit <= 10)
            break;
        // Each round takes off a tenth, as in 300, 270, 243, 219, but at least one pixel, so the
        // loop reaches 10 and ends.
        limit = std::max(10, limit - std::max(1, limit / 10));
    }
    // Too big for the screen at any width: the widest text, cut to the
    // screen, below and right of the anchor as far as the screen allows.
    const Measured m = MeasureAt(look, measure, std::max(look.maxWidth, 10));
    const int w = std::max(1, std::min(m.w, screen.width() - 2));
    const int h = std::max(1, std::min(m.h, screen.height() - 2));
    const Edges o = EdgesOf(anchor);
    // The inner max keeps the upper bound from falling below 1, as std::clamp needs an ordered
    // range. On a screen 800 wide a popup cut to 798 gets x = 1.
    const int x = std::clamp(o.r - m.offset, 1, std::max(1, screen.width() - 1 - w));
    const int y = std::clamp(o.b + 2, 1, std::max(1, screen.height() - 1 - h));
    // Code -1 means no arrow. The text size is returned uncut, so that the balloon can tell how
    // far to scroll.
    return {-1, QRect(x, y, w, h), m.text, anchor, m.offset};
}

void StartHelpMode(QWidget* from)
{
    // Every Explain button comes here, so that every one gets the balloon
    // and the mode's end.
    static QPointer<HelpModeFilter> filter;
    // Installed once for the application and owned by it; the guarded pointer turns null if the
    // application goes.
    if (!filter && qApp) {
        filter = new HelpModeFilter(qApp);
        qApp->installEventFilter(filter);
    }
    // A second request while the mode is on must not add another HelpModeEnd.
    if (QWhatsThis::inWhatsThisMode())
        return;
    QWhatsThis::enterWhatsThisMode();
    if (from && QWhatsThis::inWhatsThisMode())
        new HelpModeEnd(from->window());
}

// A text of the form "->Name" borrows the explanation of the control with that name in the same
// window, and such references may be chained. A missing name or a circle gives an empty text.
QString ResolvedHelpText(const QWidget* control)
{
    if (!control)
        return {};
    QString text = control->whatsThis();
    QSet<QString> seen;
    while (text.startsWith("->")) {
        const QString name = text.mid(2, 255);
        // Names are compared without case, so they are remembered in lower case. If A says "->B"
        // and B says "->A", the second visit to B ends the search.
        if (seen.contains(name.toLower()))
            return {};
        seen.insert(name.toLower());
        const QWidget* window = control->window();
        const QWidget* target = nullptr;
        for (const QWidget* w : window->findChildren<const QWidget*>())
            if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                target = w;
                break;
            }
        if (!target)
            return {};
        text = target->whatsThis();
    }
    return text;
}

// A null control resolves to an empty text, so the return below also guards the uses of control
// that follow.
bool ShowHelpFor(QWidget* control)
{
    const QString text = ResolvedHelpText(control);
    if (text.isEmpty())
        return false;
    const QRect anchor(control->mapToGlobal(QPoint(0, 0)), control->size());
    // Without a "helpContext" property the number is 0, and the balloon has no "More help..."
    // line.
    ShowBalloon(anchor, text, control->property("helpContext").toInt(), control->window()->font());
    return true;
}

// The point becomes an anchor of one pixel. An empty text leaves a balloon that is already up
// alone.
void ShowHelpBalloonAt(const QPoint& point, const QString& text, int context)
{
    if (!text.isEmpty())
        ShowBalloon(QRect(point, QSize(1, 1)), text, context, QApplication::font());
}

QWidget* HelpBalloon() { return g_balloon && g_balloon->isVisible() ? g_balloon.data() : nullptr; }
