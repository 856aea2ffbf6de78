/*
 * Paints the symbols into one large picture shown by a label in a scroll area, and turns points of
 * that picture back into symbol codes. BuildGrid makes the code list, the picture and the grid
 * measurements together, and the hint and click lookups rely on the three agreeing, so they need a
 * grid built first. Showing or resizing the palette builds it again. An event filter on the label
 * feeds releases and tooltip requests to the lookups; a release on a cell stores its code and
 * accepts the dialog.
 */
#include "dialogs/symbol_palette.h"

#include "model/program_settings.h"
#include "model/score.h"
#include "model/symbols.h"
#include "render/gui/draw_glyph.h"
#include "widgets/dialog_look.h"
#include "widgets/popup_help.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <initializer_list>

namespace {
namespace symbol_palette_detail {

// The grid gives a column to every 44 pixels of the picture's width (one
// pixel spare); a row is a cell high. At first the palette is 13 columns
// wide, as its resource was.
constexpr int ColumnPitch = 44;
// The picture's height is reckoned with this height per row, while BuildGrid steps down by the
// height of the glyph picture itself.
constexpr int CellHeight = 64;
constexpr int FirstColumns = 13;

} // namespace symbol_palette_detail
} // namespace

// The options are kept by reference and read again at each BuildGrid, so they must outlive the
// palette.
TSymbolForm::TSymbolForm(const ProgramOptions& options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      options_(options)
{
    setWindowTitle("Select Symbol");
    setObjectName("TSymbolForm");
    setSizeGripEnabled(true);
    scrollBox1_ = new QScrollArea(this);
    scrollBox1_->setObjectName("ScrollBox1");
    scrollBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width the same however many rows there are;
    // one that came and went would change the number of columns.
    scrollBox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The label keeps the size BuildGrid gives it, so a tall picture scrolls instead of being
    // fitted to the viewport.
    scrollBox1_->setWidgetResizable(false);
    symbolimage_ = new QLabel;
    symbolimage_->setObjectName("symbolimage");
    symbolimage_->setToolTip("Choose your symbol!");
    symbolimage_->setCursor(Qt::PointingHandCursor);
    // A plain label has no click signal, so its mouse releases are caught in eventFilter.
    symbolimage_->installEventFilter(this);
    scrollBox1_->setWidget(symbolimage_);

    auto* panbottom = new QWidget(this);
    panbottom->setObjectName("Panbottom");
    cbMany_ = new QCheckBox("&More than one", panbottom);
    cbMany_->setObjectName("cbMany");
    cbMany_->setToolTip("Check for many placings of the one symbol");
    cbhints_ = new QCheckBox("&With Hints", panbottom);
    cbhints_->setObjectName("cbhints");
    cbhints_->setChecked(true);
    labhint_ = new QLabel(panbottom);
    labhint_->setObjectName("labhint");
    QFont italic = labhint_->font();
    italic.setItalic(true);
    labhint_->setFont(italic);
    labhint_->setWordWrap(true);
    bbExplain_ = new QPushButton("Explain", panbottom);
    bbExplain_->setObjectName("bbExplain");
    bbExplain_->setToolTip("Double click here to find out what this button does.");
    bbAbort_ = new QPushButton("&Abort", panbottom);
    bbAbort_->setObjectName("bbAbort");
    symbolimage_->setWhatsThis("Click a symbol to place it; Ctrl and a click to place it more than once.");
    cbMany_->setWhatsThis("Ticked, the symbol stays in hand after each placing until Esc.");
    auto* bottom = new QHBoxLayout(panbottom);
    bottom->addWidget(cbMany_);
    bottom->addWidget(cbhints_);
    bottom->addWidget(labhint_, 1);
    bottom->addWidget(bbExplain_);
    bottom->addWidget(bbAbort_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scrollBox1_, 1);
    layout->addWidget(panbottom);

    connect(bbAbort_, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbExplain_, &QPushButton::clicked, this, [this] {
        helpClick_ = true;
        StartHelpMode(this);
    });
    // Only the user's click switches the hints; ticking from code does not.
    connect(cbhints_, &QCheckBox::clicked, this, [this](bool on) { hintsShown_ = on; });
    cbMany_->setFocus();
    ApplyDialogLook(this);
    resize(594, 416);
}

bool TSymbolForm::GetPlaceMany() const { return cbMany_->isChecked(); }
void TSymbolForm::SetPlaceMany(bool on) { cbMany_->setChecked(on); }

void TSymbolForm::SetHintsShown(bool on)
{
    hintsShown_ = on;
    cbhints_->setChecked(on);
}

// Lays the cells out from left to right and wraps when the next one would not fit. The
// measurements in grid_ are taken from what was really drawn, not from the estimate that sizes the
// picture.
void TSymbolForm::BuildGrid()
{
    codes_ = PaletteCodes(options_.DebugOption('~'));
    const int width = std::max(scrollBox1_->viewport()->width(), 60);
    // One pixel is left for the closing frame line: a width of 573 gives 572 / 44 = 13 columns.
    const int perRow = std::max((width - 1) / symbol_palette_detail::ColumnPitch, 1);
    // Rounds up, so a part-filled row gets its height: 100 codes at 13 per row give 112 / 13 = 8
    // rows.
    const int rows = (int(codes_.size()) + perRow - 1) / perRow;
    // At least one pixel high even without codes, as an image of height 0 is null and cannot be
    // painted on.
    picture_ = QImage(width, std::max(rows * symbol_palette_detail::CellHeight, 1), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    QPainter painter(&picture_);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    int x = 10, y = 0;
    int cellWidth = 43, cellHeight = 64;
    // Holds for a palette that never fills a row; the first wrap below replaces it with the
    // counted columns.
    grid_.columns = perRow;
    for (std::uint8_t code : codes_) {
        const QImage& glyph = GlyphImageByName(SymbolScreenName(code));
        cellWidth = std::max(glyph.width(), 43);
        // A code without a picture still gets an empty framed cell, so that the cells stay in step
        // with codes_.
        cellHeight = glyph.isNull() ? 64 : glyph.height();
        if (!glyph.isNull())
            painter.drawImage(x, y, glyph);
        painter.drawRect(x, y, cellWidth, cellHeight);
        x += cellWidth;
        if (x > picture_.width() - cellWidth) {
            // Here x is already past the row's last cell: at width 573 with cells 43 wide, x is
            // 569 and (569 - 10) / 43 = 13.
            grid_.columns = std::max((x - 10) / cellWidth, 1);
            x = 10;
            y += cellHeight;
        }
    }
    painter.end();
    // One cell size, that of the last code, stands for the whole grid, so lookups match the
    // drawing as long as the glyph pictures share a size.
    grid_.cellWidth = cellWidth;
    grid_.cellHeight = cellHeight;
    grid_.count = int(codes_.size());
    symbolimage_->setPixmap(QPixmap::fromImage(picture_));
    symbolimage_->resize(picture_.size());
}

// Tries 13 columns, then one more at a time, until the rows fit the height of the room. For
// example, 200 codes need 16 rows (1024 pixels) at 13 columns but 10 rows (640 pixels) at 20.
QSize TSymbolForm::SizeShowingEveryCell(const QRect& room)
{
    using namespace symbol_palette_detail;
    // What the palette takes around its cells: the margins, the scroll
    // bar and the row of boxes and buttons below (higher where it is
    // narrow, as its hint wraps).
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * scrollBox1_->frameWidth();
    const QWidget* bottom = findChild<QWidget*>("Panbottom");
    const int aroundWidth = margins.left() + margins.right() + frame + scrollBox1_->verticalScrollBar()->sizeHint().width();
    // A layout's spacing can be negative when the style gives no single value, hence the floor of
    // 0.
    const int aroundHeight = margins.top() + margins.bottom() + frame + std::max(layout()->spacing(), 0);
    // Worked out anew for each width tried, since the wrapped hint makes the row lower as the
    // palette widens.
    auto bottomHeight = [&](int width) {
        if (!bottom)
            return 0;
        const int inner = width - margins.left() - margins.right();
        return std::max(bottom->hasHeightForWidth() ? bottom->heightForWidth(inner) : bottom->sizeHint().height(),
                        bottom->minimumSizeHint().height());
    };
    const int count = int(PaletteCodes(options_.DebugOption('~')).size());
    for (int columns = FirstColumns;; ++columns) {
        const int width = columns * ColumnPitch + 1 + aroundWidth;
        const int height = (count + columns - 1) / columns * CellHeight + aroundHeight + bottomHeight(width);
        // Also stops when another column would be wider than the room, or when all codes are in
        // one row, which ends the loop in any case. The result is then cut to the room and may
        // still need scrolling.
        if (height <= room.height() || width + ColumnPitch > room.width() || columns >= count)
            return QSize(std::min(width, room.width()), std::min(height, room.height()));
    }
}

QString TSymbolForm::SymbolAtPoint(QPoint at, QRect* cell) const
{
    // IndexAt counts cells from 1 and gives 0 for no cell, so index 1 is codes_[0]. On 0 the
    // caller's rectangle is left untouched.
    const int index = grid_.IndexAt(at.x(), at.y());
    if (index == 0)
        return {};
    if (cell)
        *cell = QRect(grid_.CellLeft(at.x()), grid_.CellTop(at.y()), grid_.cellWidth, grid_.cellHeight);
    const std::uint8_t code = codes_[std::size_t(index - 1)];
    if (options_.DebugOption('~'))
        return QString("%1: %2").arg(index - 1).arg(QString::fromStdString(SymbolBitmapName(code, false)));
    return QString::fromStdString(SymbolHint(code));
}

void TSymbolForm::PictureReleased(QPoint at, Qt::KeyboardModifiers modifiers)
{
    // The release that belongs to the help click is swallowed once; clearing the flag lets the
    // next one pick a symbol.
    if (helpClick_) {
        helpClick_ = false;
        return;
    }
    const int index = grid_.IndexAt(at.x(), at.y());
    if (index == 0)
        return;
    chosen_ = codes_[std::size_t(index - 1)];
    // Ticked before accept, so that GetPlaceMany already tells the caller about Ctrl when the
    // dialog returns.
    if (modifiers & Qt::ControlModifier)
        cbMany_->setChecked(true);
    accept();
}

bool TSymbolForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == symbolimage_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            PictureReleased(mouse->position().toPoint(), mouse->modifiers());
            return true;
        }
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            QRect cell;
            const QString hint = hintsShown_ ? SymbolAtPoint(help->pos(), &cell) : QString();
            // Switched-off hints and points outside the cells both arrive here as an empty text,
            // which takes down a tip still on view.
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, symbolimage_, cell, 10000);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The grid is built again on each showing, so a debug option changed while the palette was hidden
// takes effect.
void TSymbolForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    BuildGrid();
    cbhints_->setChecked(hintsShown_);
    labhint_->setText("Hint: This whole form can be resized to fit your monitor better.");
    PlaceBottomRow();
}

void TSymbolForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    BuildGrid();
    PlaceBottomRow();
}

void TSymbolForm::PlaceBottomRow()
{
    // The hint shows only while it has room beside the boxes and buttons.
    int needed = 140;
    for (QWidget* w : std::initializer_list<QWidget*>{cbMany_, cbhints_, bbExplain_, bbAbort_})
        needed += w->sizeHint().width();
    labhint_->setVisible(width() >= needed);
}
