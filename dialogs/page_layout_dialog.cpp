/*
 * Edits a page record and a stave size and shows the page to scale while they change. page_ and
 * staveSize_ hold the values in inches; the boxes hold text in the chosen unit. Typing restarts a
 * timer, after which ReadBoxes parses the boxes into the values and ShowValues writes them back to
 * boxes and buttons; a button click changes the values and calls ShowValues directly. The unit,
 * page, size and sample are set before the dialog is shown, as the first show runs Activate, which
 * keeps the starting values and turns on the range check.
 */
#include "dialogs/page_layout_dialog.h"

#include "layout/page_setup.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/services.h"
#include "model/stave_size.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "widgets/tiled_scroll_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {
namespace page_layout_detail {

const char* const OutOfRangeText = "Values given are outside acceptable range";
const char* const BadBoxText = "Box contains invalid numeric format or value out of acceptable range";
const char* const MostSpaceWarning =
    "This button sets the paper size to the smallest margins that THIS printer can handle. It could give "
    "you problems later on trying to print on other printers which cannot handle the same margin "
    "settings.\nIt's not really a good idea to maximise like this: I recommend 0.5\" (13mm) margin on all "
    "sides for safety.\n\nDo you still wish to do this?";

// Indexed by the same item as StandardStaveSizes, so the two need the same order and length.
const char* const StaveSizeNames[] = {"Instruction Large", "Instruction",      "Instrumental Parts",
                                      "Sheet music",       "Choral music",     "Full scores",
                                      "Miniature Scores",  "Pocket Editions",  "Tiny"};

// The boxes' captions and object names by number.
struct BoxCaption {
    const char* name;
    const char* caption;
};
// Entry n - 1 belongs to box number n, so the rows must stay in the order of the Box numbers. The
// letter after & is the Alt shortcut, which reaches the box through the label's buddy.
const BoxCaption BoxCaptions[] = {
    {"EditWid", "Page &Width"},   {"EditLen", "Page Le&ngth"},      {"EditTop", "&Top Margin"},
    {"EditRight", "Ri&ght"},      {"EditBottom", "&Bottom"},        {"EditLeft", "&Left"},
    {"EditGutter", "Margin &size"}, {"editHeader", "&Header Margin"}, {"editfooter", "&Footer Margin"},
    {"edstavesize", "Sta&ve"},
};

// The order the typing pause reads the boxes in.
const int ReadOrder[] = {TPageLayout2::BoxTop,    TPageLayout2::BoxBottom, TPageLayout2::BoxLeft,
                         TPageLayout2::BoxRight,  TPageLayout2::BoxLength, TPageLayout2::BoxWidth,
                         TPageLayout2::BoxHeader, TPageLayout2::BoxFooter, TPageLayout2::BoxGutter,
                         TPageLayout2::BoxStaveSize};

constexpr int TypingPauseMs = 1000;
constexpr int PreviewBorder = 12;
const QColor PanelColour(106, 57, 21);   // $15396A

// Gives the record's length behind a box as a reference, for reading and writing alike. A number
// without a case of its own, BoxStaveSize among them, lands on the footer margin, so callers deal
// with the stave size before they come here.
double& Field(TPageRecord& page, int number)
{
    switch (number) {
    case TPageLayout2::BoxWidth: return page.width;
    case TPageLayout2::BoxLength: return page.height;
    case TPageLayout2::BoxTop: return page.topMargin;
    case TPageLayout2::BoxRight: return page.rightMargin;
    case TPageLayout2::BoxBottom: return page.bottomMargin;
    case TPageLayout2::BoxLeft: return page.leftMargin;
    case TPageLayout2::BoxGutter: return page.gutter;
    case TPageLayout2::BoxHeader: return page.headerMargin;
    default: return page.footerMargin;
    }
}

void Uncheck(QButtonGroup* group)
{
    // An exclusive group cannot be emptied while it is exclusive.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

bool ScoreHoldsAnObject(const Score& score)
{
    for (int n = 1; n <= score.NStaves; ++n)
        if (score.Staves[n] && score.Stave(n).nobj > 0)
            return true;
    return false;
}

// The part of the sample right of the page's edge is darkened, and where it
// runs off the picture it is torn off raggedly.
void MarkOverflow(QImage& picture, int pageRight, const QRect& sample)
{
    const QRgb panel = PanelColour.rgb();
    // Rows are clipped to the picture, since the sample may start above it or end below it and
    // scanLine accepts only rows that exist.
    for (int y = std::max(0, sample.top()); y <= std::min(picture.height() - 1, sample.bottom()); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = std::max(pageRight, sample.left()); x <= std::min(picture.width() - 1, sample.right()); ++x) {
            if (row[x] == panel)
                continue;
            // Each channel loses 100 and stops at 0, so white becomes a grey of 155 and a value of
            // 60 becomes 0.
            row[x] = qRgb(std::max(0, qRed(row[x]) - 100), std::max(0, qGreen(row[x]) - 100),
                          std::max(0, qBlue(row[x]) - 100));
        }
    }
    if (sample.right() < picture.width())
        return;
    // The seed depends only on the sample's top, so redrawing the same layout gives the same tear
    // and the edge does not flicker.
    std::minstd_rand random(std::uint32_t(sample.top() + 1));
    int tear = 0;
    for (int y = std::max(0, sample.top()); y <= std::min(picture.height() - 1, sample.bottom()); ++y) {
        if ((y - sample.top()) % 2 == 0)
            tear = int(random() % 5);
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = picture.width() - tear; x < picture.width(); ++x)
            row[x] = panel;
    }
}

} // namespace page_layout_detail
} // namespace


// Gives the tooltip for a standard size in the chosen unit: a size of 0.5 inch would start with
// 12.7mm for unit 1 and with 0.50 and an inch mark otherwise. An item outside the table gives an
// empty text.
std::string StaveSizeHint(int item, int units)
{
    using namespace page_layout_detail;
    if (item < 0 || item >= int(StandardStaveSizes.size()))
        return {};
    const double inches = StandardStaveSizes[std::size_t(item)];
    char text[80];
    if (units == 1)
        std::snprintf(text, sizeof text, "%.1fmm: %s", inches * 25.4, StaveSizeNames[item]);
    else
        std::snprintf(text, sizeof text, "%.2f\": %s", inches, StaveSizeNames[item]);
    return text;
}

TPageLayout2::TPageLayout2(Score& score, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      score_(score)
{
    using namespace page_layout_detail;
    setWindowTitle("Page Layout");
    setObjectName("TPageLayout2");
    setMinimumSize(720, 540);

    // The boxes are made before the labels, because labelled() takes the finished box as its
    // buddy. Box numbers start at 1 and indexes at 0.
    for (int number = BoxWidth; number <= BoxStaveSize; ++number) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(BoxCaptions[number - 1].name);
        edit->setProperty("tag", number);
        boxes_[std::size_t(number - 1)] = edit;
    }
    const auto labelled = [this](int number) {
        auto* label = new QLabel(BoxCaptions[number - 1].caption, this);
        label->setBuddy(box(number));
        return label;
    };

    // Paper sizes, two columns.
    auto* paperBox = new QGroupBox(" Standard Paper Si&zes ", this);
    paperBox->setObjectName("rgStandardPaper");
    papers_ = new QButtonGroup(this);
    auto* paperGrid = new QGridLayout(paperBox);
    // The button's id is the item, with Custom last after the standard sizes. Six go to a column,
    // so item 7 stands in row 1 of column 1.
    for (int item = 0; item <= CustomPaper; ++item) {
        const QString name = item == CustomPaper ? "Custom" : StandardPaperSizes()[std::size_t(item)].name;
        paperGrid->addWidget(AddRadioButton(papers_, paperBox, name, item), item % 6, item / 6);
    }

    QGroupBox* orientationBox = RadioButtonBox(this, "rgOrient", " Orientation ", orientation_, {"&Portrait", "Lan&dscape"});

    QGroupBox* unitsBox = RadioButtonBox(this, "rgUnits", " Units ", unitGroup_, {"&inch", "&mm"});
    unitGroup_->button(0)->setChecked(true);

    // The page's lengths.
    auto* pageGrid = new QGridLayout;
    const int pageBoxes[] = {BoxWidth, BoxLength, BoxTop, BoxBottom, BoxLeft, BoxRight, BoxHeader, BoxFooter};
    for (int row = 0; row < 8; ++row) {
        pageGrid->addWidget(labelled(pageBoxes[row]), row, 0);
        pageGrid->addWidget(box(pageBoxes[row]), row, 1);
    }
    auto* gutterBox = new QGroupBox(" Gutter details ", this);
    gutterBox->setObjectName("GroupGutter");
    auto* gutterGrid = new QGridLayout(gutterBox);
    gutterGrid->addWidget(labelled(BoxGutter), 0, 0);
    gutterGrid->addWidget(box(BoxGutter), 0, 1);
    facing_ = new QCheckBox("Facing pages", gutterBox);
    facing_->setObjectName("cbFacing");
    gutterGrid->addWidget(facing_, 1, 0, 1, 2);

    // The stave size.
    auto* staveBox = new QGroupBox(" Stave Size ", this);
    staveBox->setObjectName("GroupStaveSize");
    auto* staveGrid = new QGridLayout(staveBox);
    staveGrid->addWidget(labelled(BoxStaveSize), 0, 0);
    staveGrid->addWidget(box(BoxStaveSize), 0, 1, 1, 3);
    unitLabel_ = new QLabel("inch", staveBox);
    unitLabel_->setObjectName("labStaveUnit");
    staveGrid->addWidget(unitLabel_, 0, 4);
    staveSizes_ = new QButtonGroup(this);
    // The digit shown is also the Alt shortcut. Five go to a row below the box, so item 7 stands
    // in row 2, column 2.
    for (int item = 0; item < int(StandardStaveSizes.size()); ++item)
        staveGrid->addWidget(AddRadioButton(staveSizes_, staveBox, QString("&%1").arg(item), item), 1 + item / 5,
                             item % 5);
    largest_ = new QPushButton("Larg&est", staveBox);
    largest_->setObjectName("bbStavebig");
    largest_->setEnabled(false);
    staveGrid->addWidget(largest_, 3, 0, 1, 5);

    mostSpace_ = new QPushButton("Most sp&ace", this);
    mostSpace_->setObjectName("bbmostspace");
    revert_ = new QPushButton("&Revert", this);
    revert_->setObjectName("bbRevert");

    // The preview.
    panel_ = new QWidget(this);
    panel_->setObjectName("panappears");
    panel_->setProperty("tag", 1);
    panel_->setMinimumSize(260, 340);
    picture_ = new QLabel(panel_);
    picture_->setObjectName("Impaper");
    picture_->setToolTip("No score loaded");

    timerUserEntry_ = new QTimer(this);
    timerUserEntry_->setObjectName("timerUserEntry");
    timerUserEntry_->setSingleShot(true);
    timerUserEntry_->setInterval(TypingPauseMs);

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"bbOK", "&OK"}, .cancel = {"bbCancel", "&Cancel"}, .explain = {"bbExplain", "Explain"}});
    ok_ = buttons.ok;

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(paperBox);
    leftColumn->addWidget(orientationBox);
    leftColumn->addWidget(unitsBox);
    leftColumn->addStretch(1);
    auto* middleColumn = new QVBoxLayout;
    middleColumn->addLayout(pageGrid);
    middleColumn->addWidget(gutterBox);
    middleColumn->addWidget(staveBox);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(mostSpace_);
    actionRow->addWidget(revert_);
    middleColumn->addLayout(actionRow);
    middleColumn->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(leftColumn);
    columns->addLayout(middleColumn);
    columns->addWidget(panel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons.layout);

    paperBox->setWhatsThis("Choosing a standard size sets the page's width and length; a page of any other "
                           "size shows as Custom.");
    staveBox->setWhatsThis("The height of a five-line stave: one of the standard sizes, typed (a fraction "
                           "such as 1/4 too), or Largest: the largest at which the music still fits the "
                           "page's width.");
    mostSpace_->setWhatsThis("Sets the paper size and the smallest margins the current printer can handle.");
    revert_->setWhatsThis("Puts back the values the dialog started with.");
    panel_->setWhatsThis("The page to scale with its margins in red and the current page of the score at "
                         "the new stave size. F5 draws it again.");

    // textChanged also comes from setText, so ShowValues starts the timer too. Each start begins
    // the wait again, so the boxes are read one second after the last change.
    for (QLineEdit* edit : boxes_)
        connect(edit, &QLineEdit::textChanged, timerUserEntry_, qOverload<>(&QTimer::start));
    connect(timerUserEntry_, &QTimer::timeout, this, [this] { ReadBoxes(); });
    // idClicked comes from a user's click and not from setChecked, so ShowValues can mark the
    // buttons without running these handlers.
    connect(papers_, &QButtonGroup::idClicked, this, &TPageLayout2::PaperClicked);
    connect(orientation_, &QButtonGroup::idClicked, this, [this](int id) { OrientationClicked(id == 1); });
    connect(unitGroup_, &QButtonGroup::idClicked, this, &TPageLayout2::UnitsClicked);
    connect(staveSizes_, &QButtonGroup::idClicked, this, &TPageLayout2::StaveSizeClicked);
    connect(facing_, &QCheckBox::toggled, this, [this](bool on) { page_.facing = on ? 1 : 0; });
    connect(mostSpace_, &QPushButton::clicked, this, &TPageLayout2::MostSpaceClicked);
    connect(largest_, &QPushButton::clicked, this, &TPageLayout2::LargestClicked);
    connect(revert_, &QPushButton::clicked, this, &TPageLayout2::RevertClicked);
    // OK reads what was typed before it closes.
    ok_->disconnect(this);
    // Any link from the button to the dialog has just been cut, so OK cannot close it before
    // OkClicked has checked the values.
    connect(ok_, &QPushButton::clicked, this, &TPageLayout2::OkClicked);

    ApplyDialogLook(this, true);
    SetWidgetColour(panel_, FromQColor(PanelColour));
    WriteStaveSizeHints();
}

QRadioButton* TPageLayout2::paperButton(int item) const
{
    return qobject_cast<QRadioButton*>(papers_->button(item));
}

QRadioButton* TPageLayout2::staveSizeButton(int item) const
{
    return qobject_cast<QRadioButton*>(staveSizes_->button(item));
}

QRadioButton* TPageLayout2::unitButton(int units) const
{
    return qobject_cast<QRadioButton*>(unitGroup_->button(units));
}

QRadioButton* TPageLayout2::orientationButton(bool landscape) const
{
    return qobject_cast<QRadioButton*>(orientation_->button(landscape ? 1 : 0));
}

// Metrics given to this dialog come before PrinterMetrics. The result can be null, and the callers
// here test it.
Tpagedata* TPageLayout2::Metrics() const { return metrics_ ? metrics_ : PrinterMetrics; }

void TPageLayout2::SetScoreLoaded(bool loaded)
{
    scoreLoaded_ = loaded;
    largest_->setEnabled(loaded);
    picture_->setToolTip(loaded ? "Margins show in red, current page is shown as a sample" : "No score loaded");
}

// Everything except 1 counts as inches. The boxes keep their old text until ShowValues rewrites
// them, so the unit has to be set before the values or be followed by ShowValues, as in
// UnitsClicked.
void TPageLayout2::SetUnits(int units)
{
    units_ = units == 1 ? 1 : 0;
    unitGroup_->button(units_)->setChecked(true);
    unitLabel_->setText(units_ == 1 ? "mm" : "inch");
    WriteStaveSizeHints();
}

void TPageLayout2::SetPageRecord(const TPageRecord& page)
{
    page_ = page;
    ShowValues(false);
}

void TPageLayout2::SetStaveSize(double inches)
{
    staveSize_ = inches;
    ShowValues(false);
}

void TPageLayout2::WriteStaveSizeHints()
{
    for (int item = 0; item < int(StandardStaveSizes.size()); ++item)
        staveSizes_->button(item)->setToolTip(QString::fromStdString(StaveSizeHint(item, units_)));
}

// Writes the values to the boxes and buttons and brings the record's orientation in line with its
// shape. Once the range check is on, out-of-range values are reported instead and the boxes stay
// as they are. With redraw false the preview waits until the timer has read the boxes back.
void TPageLayout2::ShowValues(bool redraw)
{
    using namespace page_layout_detail;
    if (validityActive_ && !PageRecordValid(page_, staveSize_)) {
        ErrorBox(OutOfRangeText);
        return;
    }
    // PaperClicked and StaveSizeClicked return at once while this is set.
    updating_ = true;
    for (int number = BoxWidth; number < BoxStaveSize; ++number)
        box(number)->setText(QString::fromStdString(PageValueText(Field(page_, number), units_)));
    box(BoxStaveSize)->setText(QString::fromStdString(PageValueText(staveSize_, units_)));
    facing_->setChecked(page_.facing != 0);
    // Writing the boxes counts as typing: they are read back after the pause.
    timerUserEntry_->start();

    papers_->button(MatchPaperSize(StandardPaperSizes(), page_.width, page_.height, true))->setChecked(true);
    // A size typed by hand may match no standard one, and an exclusive group would then keep the
    // old button checked.
    Uncheck(staveSizes_);
    // The tolerance of 0.001 inch absorbs rounding from the text: 0.2504 would still mark a size
    // of 0.25.
    for (int item = 0; item < int(StandardStaveSizes.size()); ++item)
        if (std::abs(StandardStaveSizes[std::size_t(item)] - staveSize_) < 0.001)
            staveSizes_->button(item)->setChecked(true);
    updating_ = false;

    // The record's orientation is the page's shape, so turning it later
    // rotates the margins the right way.
    if (page_.width != page_.height)
        page_.landscape = page_.width > page_.height ? 1 : 0;
    orientation_->button(page_.landscape ? 1 : 0)->setChecked(true);
    if (redraw)
        DrawPreview();
}

// Parses one box into its value. Unreadable text raises boxUnreadable_ and leaves the old value in
// place. The stave size has a parser of its own, which takes fractions such as 1/4.
void TPageLayout2::UpdateSize(const QString& text, int number)
{
    using namespace page_layout_detail;
    double value = 0;
    bool read = false;
    if (number == BoxStaveSize)
        read = ParseStaveSize(text.toStdString(), units_, value);
    else
        read = ReadPageValue(text.trimmed().toStdString(), units_, value);
    if (!read) {
        boxUnreadable_ = true;
        ErrorBox(BadBoxText);
        return;
    }
    if (number == BoxStaveSize)
        staveSize_ = value;
    else
        Field(page_, number) = value;
    if (value < 0 || value > std::max(width(), height()))
        ErrorBox(BadBoxText);
}

// Reads all the boxes, also those after one that fails. True means that each box was readable, not
// that the values are in range, so OkClicked checks the range itself.
bool TPageLayout2::ReadBoxes()
{
    using namespace page_layout_detail;
    // OkClicked can come here with the timer still running, and a message box opened during the
    // reading would let it fire in the middle.
    timerUserEntry_->stop();
    boxUnreadable_ = false;
    for (int number : ReadOrder)
        UpdateSize(box(number)->text(), number);
    // A box that could not be read keeps the user's text; otherwise the
    // values are shown again, or the user is told they cannot be.
    if (!boxUnreadable_)
        ShowValues(true);
    return !boxUnreadable_;
}

void TPageLayout2::Activate()
{
    using namespace page_layout_detail;
    if (activated_)
        return;
    activated_ = true;
    // Kept for Revert, and as the layout the sample picture belongs to, which DrawPreview scales
    // against.
    start_ = page_;
    startStaveSize_ = staveSize_;
    // From here on ShowValues refuses out-of-range values. Before this the page and the stave size
    // arrive one at a time, and a check could judge a new page against an old size.
    validityActive_ = true;
    page_.landscape = orientation_->checkedId() == 1 ? 1 : 0;
    largest_->setEnabled(scoreLoaded_ && ScoreHoldsAnObject(score_));
    DrawPreview();
}

void TPageLayout2::PaperClicked(int item)
{
    if (updating_ || item < 0 || item >= CustomPaper)
        return;
    const TPaperSize& size = StandardPaperSizes()[std::size_t(item)];
    // The shorter side becomes the width, so a table entry of 11 by 8.5 would give an upright 8.5
    // by 11, and ShowValues then sets the orientation button from that shape.
    page_.width = std::min(size.width, size.height);
    page_.height = std::max(size.width, size.height);
    ShowValues(true);
}

// Turns the page only when its shape disagrees with the button. A square page is left as it is,
// and ShowValues puts the button back to the record's orientation.
void TPageLayout2::OrientationClicked(bool landscape)
{
    const bool wide = page_.width > page_.height;
    const bool tall = page_.height > page_.width;
    if ((wide && !landscape) || (tall && landscape)) {
        SwapPageOrientation(page_);
        if (Tpagedata* metrics = Metrics())
            metrics->SetLandscape(page_.landscape);
    }
    ShowValues(true);
}

// The values stay in inches, so only their text changes: a width of 10 inches is then written as
// 254 mm.
void TPageLayout2::UnitsClicked(int units)
{
    SetUnits(units);
    ShowValues(false);
}

void TPageLayout2::StaveSizeClicked(int item)
{
    if (updating_ || item < 0 || item >= int(StandardStaveSizes.size()))
        return;
    staveSize_ = StandardStaveSizes[std::size_t(item)];
    ShowValues(false);
}

void TPageLayout2::MostSpaceClicked()
{
    using namespace page_layout_detail;
    if (AskQuestion("Warning", MostSpaceWarning, QuestionButtons::YesNo, mrNo) != mrYes)
        return;
    Tpagedata* metrics = Metrics();
    if (!metrics)
        return;
    const bool landscape = orientation_->checkedId() == 1;
    // The printer's sheet is read upright and turned here for Landscape.
    page_.landscape = 0;
    metrics->Refresh();
    PageDataFromPrinter(*metrics, page_);
    if (landscape) {
        TurnPrinterPage(page_);
        page_.landscape = 1;
    }
    // A pending read is dropped, so old box text cannot replace the printer's values.
    timerUserEntry_->stop();
    ShowValues(true);
}

void TPageLayout2::LargestClicked()
{
    timerUserEntry_->stop();
    staveSize_ = LargestStaveSize(score_, page_);
    ShowValues(true);
}

void TPageLayout2::RevertClicked()
{
    // The values from the first show come back, but the unit stays as chosen.
    page_ = start_;
    staveSize_ = startStaveSize_;
    ShowValues(true);
}

void TPageLayout2::OkClicked()
{
    using namespace page_layout_detail;
    // What was typed in the last second counts; reading it tells the user
    // what cannot be taken.
    if (timerUserEntry_->isActive()) {
        // ReadBoxes has already reported text it could not read or values out of range, so this
        // branch returns without a second message.
        if (!ReadBoxes() || !PageRecordValid(page_, staveSize_))
            return;
    } else if (!PageRecordValid(page_, staveSize_)) {
        ErrorBox(OutOfRangeText);
        return;
    }
    accept();
}

void TPageLayout2::DrawPreview()
{
    using namespace page_layout_detail;
    // ShowValues has just started the timer by writing the boxes. Without this stop the dialog
    // would read, show and restart the timer once a second with nobody typing.
    timerUserEntry_->stop();
    const QSize area = panel_->size() - QSize(2 * PreviewBorder, 2 * PreviewBorder);
    picture_->setGeometry(PreviewBorder, PreviewBorder, area.width(), area.height());
    // This also keeps the scale below from dividing by a page side of zero.
    if (page_.width <= 0 || page_.height <= 0 || area.isEmpty()) {
        picture_->hide();
        return;
    }
    picture_->show();
    if (!scoreLoaded_) {
        // Without a score the panel shows the desk the pages lie on.
        preview_ = QImage(panel_->size(), QImage::Format_RGB32);
        QPainter desk(&preview_);
        desk.drawTiledPixmap(preview_.rect(), QPixmap::fromImage(WoodBitmap()));
        desk.end();
        picture_->setGeometry(0, 0, panel_->width(), panel_->height());
        picture_->setPixmap(QPixmap::fromImage(preview_));
        return;
    }
    // The smaller ratio lets the whole page fit: in an area of 236 by 316, a page of 8.5 by 11 has
    // ratios of about 27.8 and 28.7, so it fills the width and is 305 pixels high.
    const double s = std::min(area.width() / page_.width, area.height() / page_.height);
    preview_ = QImage(area, QImage::Format_RGB32);
    preview_.fill(PanelColour);
    QPainter painter(&preview_);
    const auto px = [s](double inches) { return int(std::lround(inches * s)); };
    const int pageRight = px(page_.width);
    const int pageBottom = px(page_.height);
    painter.fillRect(0, 0, pageRight, pageBottom, Qt::white);

    QRect sample;
    if (!sample_.isNull() && startStaveSize_ > 0) {
        // The sample stands for the starting layout and stave size, so it is scaled from those: a
        // stave going from 0.25 to 0.3 inch enlarges it 1.2 times. The pixels added and taken off
        // below set it just inside the margin lines.
        const double grow = staveSize_ / startStaveSize_;
        sample = QRect(px(page_.leftMargin + page_.gutter) + 1, px(page_.topMargin + page_.headerMargin) + 1,
                       int(std::lround(PrintingWidth(start_) * s * grow)) - 2,
                       int(std::lround(PrintingHeight(start_) * s * grow)) - 2);
        if (!sample.isEmpty())
            painter.drawImage(sample, sample_);
    }
    // MarkOverflow writes the pixels directly, so the painter lets go of the image first and
    // begins again afterwards. Drawing the lines last also keeps them clear of the darkening.
    painter.end();
    if (!sample.isEmpty())
        MarkOverflow(preview_, pageRight, sample);

    painter.begin(&preview_);
    painter.setPen(Qt::red);
    const int left = px(page_.leftMargin + page_.gutter);
    const int right = px(page_.width - page_.rightMargin);
    const auto across = [&](double y) { painter.drawLine(0, px(y), pageRight, px(y)); };
    across(page_.topMargin);
    if (page_.headerMargin > 0)
        across(page_.topMargin + page_.headerMargin);
    across(page_.height - page_.bottomMargin);
    if (page_.footerMargin > 0) {
        const int y = px(page_.height - page_.bottomMargin - page_.footerMargin);
        painter.drawLine(left, y, right, y);
    }
    if (page_.gutter > 0)
        painter.drawLine(px(page_.leftMargin), 0, px(page_.leftMargin), pageBottom);
    painter.drawLine(left, 0, left, pageBottom);
    painter.drawLine(right, 0, right, pageBottom);
    painter.end();
    picture_->setPixmap(QPixmap::fromImage(preview_));
}

// By the first show the setters have done their work, so Activate runs from here and not from the
// constructor.
void TPageLayout2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Activate();
}

void TPageLayout2::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (activated_)
        DrawPreview();
}

void TPageLayout2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        DrawPreview();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs the dialog for a loaded score and writes an accepted page, stave size and unit back to the
// caller's objects. Returns true only if the dialog was accepted and the page or stave size
// changed; a new unit alone gives false but is still stored.
bool EditPageLayout(Score& score, FrameSettings& settings, const std::string& caption, TPageRecord& page,
                    const QImage& sample, QWidget* parent, const std::function<int(QDialog&)>& exec)
{
    TPageLayout2 dialog(score, parent);
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.SetScoreLoaded(true);
    dialog.SetUnits(settings.MeasureUnits);
    dialog.SetPageRecord(page);
    dialog.SetStaveSize(score.StaveSize);
    dialog.SetSampleImage(sample);
    const int result = exec ? exec(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    // The comparison comes before the lines below overwrite page and the score's size. A stave
    // difference of up to 0.002 inch counts as none, which covers rounding from the box text:
    // 0.2515 against 0.25 is no change.
    const bool changed = PageRecordChanged(dialog.PageRecord(), page) ||
                         std::abs(dialog.StaveSize() - score.StaveSize) > 0.002;
    page = dialog.PageRecord();
    score.StaveSize = dialog.StaveSize();
    settings.MeasureUnits = std::uint8_t(dialog.GetUnits());
    return changed;
}
