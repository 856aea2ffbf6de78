/*
 * Covers the score view with one or two page miniatures and keeps them in step with the window's
 * size, the pages chosen and the two preview settings. Plain functions turn a page and a page
 * count into a TPreviewPages; the overlay widget keeps that record and paints from it. ShowPreview
 * finds or makes the overlay, sets the record, then calls Layout before Draw, since Layout makes
 * the images and the scale that Draw works with. Leaving only hides the overlay, so callers test
 * whether it is visible, not just whether it exists.
 */
#include "window/gui/print_preview.h"

#include "model/frame.h"
#include "model/score.h"
#include "model/utilities.h"
#include "render/gui/feedback.h"
#include "window/gui/command_context.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {
namespace preview_detail {

// 811, 812, 838
const char* const PageText = "Page ";
const char* const PagesText = "Pages ";
const char* const DetailsHintText = "Press details to see all the objects";

// Pixels kept at the top for the buttons; the pages are scaled and centred in the height that
// remains.
constexpr int PanelHeight = 40;

int Round(double v) { return int(RoundHalfEven(v)); }

// With 5 pages, first 0 gives "Page 1", since only the right side is filled, and first 2 gives
// "Pages 2 - 3". With 4 pages, first 4 has no right partner and gives "Page 4".
std::string LabelFor(const TPreviewPages& p, int pageCount)
{
    if (p.twoPages && p.first != pageCount) {
        if (p.first == 0)
            return std::string(PageText) + "1";
        return PagesText + std::to_string(p.first) + " - " + std::to_string(p.first + 1);
    }
    return PageText + std::to_string(p.first);
}

// Derives every other field from first and twoPages, so it must run after either of them changes.
// With 5 pages and first 4, pages 4 and 5 show, Previous is on, and Next is off because 4 + 1 is
// not below 5.
void Settle(TPreviewPages& p, int pageCount)
{
    p.leftShown = p.twoPages ? p.first > 0 : true;
    p.rightShown = p.twoPages && p.first + 1 <= pageCount;
    p.previousEnabled = p.first > 1;
    p.nextEnabled = p.twoPages && p.first + 1 < pageCount;
    p.label = LabelFor(p, pageCount);
}

// A miniature: paints its picture.
class Miniature : public QWidget {
public:
    explicit Miniature(QWidget* parent) : QWidget(parent) {}
    // Filled by the overlay. Painting only copies it to the screen, so a change to it shows after
    // update().
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }
};

// The scroll box the page image lies in: it has the keys while the page
// shows.
QScrollArea* ImageBox(QWidget* image)
{
    // The search starts at the widget itself and climbs its parents; a null image skips the loop
    // and gives null.
    for (QWidget* w = image; w; w = w->parentWidget())
        if (auto* box = qobject_cast<QScrollArea*>(w))
            return box;
    return nullptr;
}

// The preview over the score window: the button panel at the top and the
// two miniatures below. It follows the window's size.
class PreviewOverlay : public QWidget {
public:
    // The view's widget becomes the parent, so Qt deletes the overlay along with it. It must not
    // be null, because host_ is bound to what it points to.
    explicit PreviewOverlay(const CommandContext& context)
        : QWidget(context.view.DialogParent()), context_(context), host_(*context.view.DialogParent())
    {
        // OverlayOf looks the overlay up by this name; the two must stay the same, or each
        // ShowPreview would make another overlay.
        setObjectName("PrintPreview");
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(pal);

        panel = new QWidget(this);
        panel->setObjectName("previewpanel");
        panel->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(6, 4, 6, 4);
        sbprevious = new QPushButton("Pre&vious", panel);
        sbprevious->setObjectName("sbprevious");
        sbprevious->setToolTip("Show previous page(s)");
        sbNext = new QPushButton("Ne&xt", panel);
        sbNext->setObjectName("sbNext");
        sbNext->setToolTip("Show next page(s)");
        labPageNums = new QLabel(panel);
        labPageNums->setObjectName("labPageNums");
        labPageNums->setMinimumWidth(90);
        cbbareoutline = new QCheckBox("Bare Outline only", panel);
        cbbareoutline->setObjectName("cbbareoutline");
        cbPreviewmargins = new QCheckBox("Show Margins", panel);
        cbPreviewmargins->setObjectName("cbPreviewmargins");
        labHint = new QLabel(panel);
        labHint->setObjectName("labHint");
        bbCancel = new QPushButton("C&lose", panel);
        bbCancel->setObjectName("bbCancel");
        for (QWidget* w : {static_cast<QWidget*>(sbprevious), static_cast<QWidget*>(sbNext),
                           static_cast<QWidget*>(labPageNums), static_cast<QWidget*>(cbbareoutline),
                           static_cast<QWidget*>(cbPreviewmargins), static_cast<QWidget*>(labHint)})
            row->addWidget(w);
        row->addStretch(1);
        row->addWidget(bbCancel);

        left = new Miniature(this);
        left->setObjectName("previewimageleft");
        right = new Miniature(this);
        right->setObjectName("previewimageright");

        // A step is two pages because a spread holds two. ShowPreviewPages refuses a step that
        // would leave the score.
        connect(sbprevious, &QPushButton::clicked, this, [this] { ShowPreviewPages(context_.view, -2); });
        connect(sbNext, &QPushButton::clicked, this, [this] { ShowPreviewPages(context_.view, 2); });
        connect(bbCancel, &QPushButton::clicked, this, [this] { CloseClick(); });
        // The boxes use clicked, which setChecked does not emit, so ShowPreview can preset them
        // without running these handlers.
        connect(cbbareoutline, &QCheckBox::clicked, this, [this] { BareOutlineClick(); });
        connect(cbPreviewmargins, &QCheckBox::clicked, this, [this] { MarginsClick(); });
        // The overlay is in no layout of its parent, so it learns of a new size by watching the
        // parent's events.
        host_.installEventFilter(this);
        setGeometry(host_.rect());
    }

    CommandContext context_;
    // The view's widget the preview covers.
    QWidget& host_;
    TPreviewPages shown;
    // Pixels per inch, set by Layout. Draw and MarginsClick both use it, so that margin lines fall
    // on the same pixels when drawn and when erased.
    double scale = 1;
    QWidget* panel = nullptr;
    QPushButton* sbprevious = nullptr;
    QPushButton* sbNext = nullptr;
    QPushButton* bbCancel = nullptr;
    QCheckBox* cbbareoutline = nullptr;
    QCheckBox* cbPreviewmargins = nullptr;
    QLabel* labPageNums = nullptr;
    QLabel* labHint = nullptr;
    Miniature* left = nullptr;
    Miniature* right = nullptr;

    // Sizes and places the miniatures for the window's size.
    void Layout()
    {
        const Score& score = context_.score;
        setGeometry(host_.rect());
        panel->setGeometry(0, 0, width(), PanelHeight);
        const int W = width();
        const int H = height() - PanelHeight;
        scale = PreviewScaleFor(W, H, score.PageLayout.width, score.PageLayout.height, shown.twoPages);
        PreviewPixelsPerInch = scale;
        // A paper size of 0 would round to an empty image, which cannot be painted on; the floor
        // of 1 prevents that.
        const int w = std::max(1, Round(scale * score.PageLayout.width));
        const int h = std::max(1, Round(scale * score.PageLayout.height));
        // Images are replaced only when the size changes. A new QImage has undefined pixels, so
        // Draw has to follow.
        for (Miniature* m : {left, right})
            if (m->image.size() != QSize(w, h))
                m->image = QImage(w, h, QImage::Format_RGB32);
        if (shown.twoPages) {
            // The pair is centred with 40 pixels between the pages: for W 1000 and w 400 the left
            // page covers 80 to 480 and the right one starts at 520.
            const int lx = W / 2 - w - 20;
            left->setGeometry(lx, (H - h) / 2 + PanelHeight, w, h);
            right->setGeometry(lx + w + 40, (H - h) / 2 + PanelHeight, w, h);
        } else {
            left->setGeometry((W - w) / 2, (H - h) / 2 + PanelHeight, w, h);
        }
    }

    // Draws the miniatures of the pages shown, the margins as ticked, the
    // buttons and the label.
    void Draw()
    {
        const Score& score = context_.score;
        const FrameSettings& settings = context_.view.Settings();
        const bool details = settings.PreviewDetails;
        const bool facing = score.PageLayout.facing != 0;
        left->setVisible(shown.leftShown);
        right->setVisible(shown.rightShown);
        if (shown.leftShown) {
            // In a two-page preview first is 0 only when the left side is hidden. The floor of 1
            // matters for a single page, where the left miniature shows regardless of first.
            const int page = shown.twoPages ? shown.first : std::max(shown.first, 1);
            DrawPagePreview(score, settings, page, left->image, !facing, details);
            // The lines go into the same image as the page, after it, so that they lie on top.
            // Only the left page of a facing layout has its gutter on the right.
            if (settings.PreviewMargins)
                DrawPreviewMargins(score, left->image, scale, facing, false);
            left->update();
        }
        if (shown.rightShown) {
            DrawPagePreview(score, settings, shown.first + 1, right->image, true, details);
            if (settings.PreviewMargins)
                DrawPreviewMargins(score, right->image, scale, false, false);
            right->update();
        }
        sbprevious->setEnabled(shown.previousEnabled);
        sbNext->setEnabled(shown.nextEnabled);
        labPageNums->setText(QString::fromStdString(shown.label));
        ShowHint();
    }

    // Runs at the end of each Draw, so the hint follows the details setting; the other branch
    // undoes the font and colour as well as the text.
    void ShowHint()
    {
        if (!context_.view.Settings().PreviewDetails) {
            labHint->setText(DetailsHintText);
            QFont font = labHint->font();
            font.setItalic(true);
            font.setPointSize(12);
            labHint->setFont(font);
            labHint->setStyleSheet("color: red;");
        } else {
            labHint->clear();
            labHint->setFont(QFont());
            labHint->setStyleSheet(QString());
        }
    }

    void CloseClick()
    {
        // The mode switch normally leaves the preview by itself. The visibility test below covers
        // the case where the overlay is still up, for instance when the mode was not emPreview to
        // begin with.
        if (context_.session.EditMode == emPreview)
            context_.view.SetMode(emMusic);
        if (isVisible())
            LeavePreview(context_.view, context_.session.CurrentPage());
        if (QScrollArea* box = ImageBox(PageWidget(context_.view)))
            box->setFocus();
    }

    void BareOutlineClick()
    {
        // The box means the opposite of the setting: ticked is PreviewDetails false. The pages'
        // content changes, so they are drawn again in full.
        context_.view.ChangeSettings().PreviewDetails = !cbbareoutline->isChecked();
        Draw();
    }

    // Paints the lines red or white into the images already there, without drawing the pages
    // again. The scale and gutter side must therefore match those used in Draw.
    void MarginsClick()
    {
        const Score& score = context_.score;
        const bool margins = cbPreviewmargins->isChecked();
        context_.view.ChangeSettings().PreviewMargins = margins;
        const bool facing = score.PageLayout.facing != 0;
        if (shown.leftShown) {
            DrawPreviewMargins(score, left->image, scale, facing, !margins);
            left->update();
        }
        if (shown.rightShown) {
            DrawPreviewMargins(score, right->image, scale, false, !margins);
            right->update();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A hidden overlay can ignore resizes, because ShowPreview calls Layout before showing it
        // again.
        if (watched == &host_ && event->type() == QEvent::Resize && isVisible()) {
            Layout();
            Draw();
        }
        // The event is passed on, so the watched widget still handles its own resize.
        return QWidget::eventFilter(watched, event);
    }
};

// PreviewOverlay has no Q_OBJECT, so the type test accepts a plain QWidget and the name alone
// tells the overlay apart. No other direct child widget may be called "PrintPreview".
PreviewOverlay* OverlayOf(ScoreView& view)
{
    return view.DialogParent()->findChild<PreviewOverlay*>("PrintPreview", Qt::FindDirectChildrenOnly);
}

} // namespace preview_detail
} // namespace

// In a score of several pages first is made even, so an odd page opens with its left neighbour:
// page 5 gives first 4, page 1 gives first 0.
TPreviewPages PreviewPagesFor(int page, int pageCount)
{
    TPreviewPages p;
    p.twoPages = pageCount > 1;
    p.first = page;
    if (p.twoPages && page % 2 == 1)
        p.first = page - 1;
    if (!p.twoPages)
        p.first = std::max(page, 1);
    preview_detail::Settle(p, pageCount);
    return p;
}

TPreviewPages MovePreviewPages(const TPreviewPages& shown, int delta, int pageCount)
{
    // A single page has nowhere to go, but a delta of 0 passes through so that the fields are
    // worked out again for the present page count.
    if (delta != 0 && !shown.twoPages)
        return shown;
    int first = shown.first + delta;
    // With 5 pages, a step of 2 from first 4 would reach 6 and is refused; with 4 pages, the step
    // from 2 to 4 is allowed and shows page 4 alone.
    if (first < 0 || first > pageCount)
        return shown;
    if (first % 2 == 1 && pageCount > 1)
        --first;
    TPreviewPages p = shown;
    p.first = first;
    preview_detail::Settle(p, pageCount);
    return p;
}

double PreviewScaleFor(int width, int height, double paperWidth, double paperHeight, bool twoPages)
{
    if (paperWidth <= 0 || paperHeight <= 0)
        return 1;
    // The 120 pixels are 40 at each side and 40 between the pages. For an area of 1000 x 800 and
    // two pages of 8.5 x 11, across is 880 / 17 = 51.8 and down is 720 / 11 = 65.5, so 51.8 is
    // used.
    const double across = twoPages ? (width - 120) / (2 * paperWidth) : (width - 80) / paperWidth;
    const double down = (height - 80) / paperHeight;
    // The floor also catches windows smaller than the borders, where the quotients turn negative.
    return std::max(1.0, std::min(across, down));
}

void DrawPreviewMargins(const Score& score, QImage& image, double scale, bool gutterRight, bool erase)
{
    if (image.isNull())
        return;
    using preview_detail::Round;
    const TPageRecord& pl = score.PageLayout;
    const int w = image.width();
    const int h = image.height();
    // The gutter widens the margin at the binding side. With margins of 1, a gutter of 0.5, scale
    // 50 and a width of 425, the lines stand at 75 and 375, or at 50 and 350 with gutterRight.
    const int leftX = gutterRight ? Round(pl.leftMargin * scale) : Round((pl.leftMargin + pl.gutter) * scale);
    const int rightX = gutterRight ? w - Round((pl.rightMargin + pl.gutter) * scale) : w - Round(pl.rightMargin * scale);
    QPainter painter(&image);
    painter.setPen(QPen(erase ? Qt::white : Qt::red, 1));
    painter.drawLine(leftX, 0, leftX, h - 1);
    painter.drawLine(rightX, 0, rightX, h - 1);
    const int top = Round(pl.topMargin * scale);
    const int bottom = h - Round(pl.bottomMargin * scale);
    painter.drawLine(0, top, w - 1, top);
    painter.drawLine(0, bottom, w - 1, bottom);
    // The header margin counts from the top margin, not from the paper's edge, and its line runs
    // only between the side margins; the footer mirrors this.
    if (pl.headerMargin > 0) {
        const int y = Round((pl.headerMargin + pl.topMargin) * scale);
        painter.drawLine(leftX, y, rightX, y);
    }
    if (pl.footerMargin > 0) {
        const int y = h - Round((pl.footerMargin + pl.bottomMargin) * scale);
        painter.drawLine(leftX, y, rightX, y);
    }
}

void ShowPreview(const CommandContext& context, int page)
{
    const Score& score = context.score;
    ScoreView& view = context.view;
    using namespace preview_detail;
    PreviewOverlay* overlay = OverlayOf(view);
    if (!overlay)
        overlay = new PreviewOverlay(context);
    if (PageWidget(view))
        PageWidget(view)->hide();
    // Must precede Layout, which chooses scale and places by twoPages.
    overlay->shown = PreviewPagesFor(page, score.PageCount);
    overlay->cbbareoutline->setChecked(!view.Settings().PreviewDetails);
    overlay->cbPreviewmargins->setChecked(view.Settings().PreviewMargins);
    overlay->Layout();
    overlay->show();
    overlay->raise();
    overlay->Draw();
}

void ShowPreviewPages(ScoreView& view, int delta)
{
    using namespace preview_detail;
    PreviewOverlay* overlay = OverlayOf(view);
    if (!overlay || !overlay->isVisible())
        return;
    const Score& score = overlay->context_.score;
    const TPreviewPages moved = MovePreviewPages(overlay->shown, delta, score.PageCount);
    // A refused move comes back with first unchanged, and nothing is drawn. A delta of 0 goes on
    // to Draw, which makes it a redraw.
    if (delta != 0 && moved.first == overlay->shown.first)
        return;
    overlay->shown = moved;
    overlay->Draw();
}

void LeavePreview(ScoreView& view, int page)
{
    using namespace preview_detail;
    PreviewOverlay* overlay = OverlayOf(view);
    // Makes a second call harmless, as when the mode switch has already left the preview before
    // its caller does.
    if (!overlay || !overlay->isVisible())
        return;
    overlay->hide();
    if (PageWidget(view))
        PageWidget(view)->show();
    view.Pages()->drawall(page);
    view.ShowStaveCursor(true);
}

TPreviewPages ShownPreviewPages(ScoreView& view)
{
    preview_detail::PreviewOverlay* overlay = preview_detail::OverlayOf(view);
    return overlay && overlay->isVisible() ? overlay->shown : TPreviewPages{};
}

// Gives the overlay even while it is hidden, so callers must test isVisible themselves.
QWidget* PreviewPanel(ScoreView& view)
{
    return preview_detail::OverlayOf(view);
}

void acPreviewExecute(const CommandContext& context)
{
    const EditSession& session = context.session;
    ScoreView& view = context.view;
    QWidget* overlay = PreviewPanel(view);
    if (session.EditMode == emMusic) {
        view.SetMode(emPreview);
        // Mode 19 shows the preview; shown here too should the mode switch
        // not have done it.
        if (session.EditMode == emPreview && !(overlay = PreviewPanel(view), overlay && overlay->isVisible()))
            ShowPreview(context, session.CurrentPage());
    } else if (session.EditMode == emPreview) {
        // EditMode is read again after the switch, so the preview stays up if the mode did not
        // change.
        view.SetMode(emMusic);
        if (session.EditMode != emPreview)
            LeavePreview(view, session.CurrentPage());
    }
}
