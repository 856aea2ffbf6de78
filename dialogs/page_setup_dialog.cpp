/*
 * Edits one page record, held in inches, through nine text boxes, three radio groups and a
 * facing-pages tick. What the user enters goes into page_ first, and Refresh then rewrites the
 * boxes from page_, so they show what was stored rather than what was typed. Orientation runs the
 * other way: Refresh copies it from the radio buttons into the record, so code that changes the
 * flag must set the button before refreshing. Showing the dialog runs Activate, so the caller's
 * record has to be in place by then. OK goes through Refresh's margin test and then the printer
 * check before the dialog closes.
 */
#include "dialogs/page_setup_dialog.h"

#include "layout/page_setup.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/services.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
namespace page_setup_dialog_detail {

const char* const BadBoxText = "Box contains invalid numeric format or value out of acceptable range";
const char* const TooLongText = "Bottom and Top Margins are bigger than the page length!\rPlease fix!";
const char* const TooWideText = "Left+Gutter+Right Margins are bigger than the page width!\rPlease fix!";
const char* const LargestQuestion =
    "\n\nShall I load the largest page size your printer will hold for ALL these details?";
const char* const SaveAnywayQuestion = "Save these values anyway in spite of not fitting on your current printer?";
const char* const LargestWarning =
    "This button sets the paper size to the smallest margins that THIS printer can handle. It could give "
    "you problems later on trying to print on other printers which cannot handle the same margin "
    "settings.\nIt's not really a good idea to maximise like this: I recommend 0.5\" (13mm) margin on all "
    "sides for safety.\n\nDo you still wish to do this?";

struct BoxCaption {
    const char* name;
    const char* caption;
};
// The order must follow the Box numbers, because the constructor reads entry number - 1: BoxTop is
// 3 and takes entry 2, "EditTop".
const BoxCaption BoxCaptions[] = {
    {"EditWid", "Page &Width"}, {"EditLen", "Page Lengt&h"},  {"EditTop", "&Top Margin"},
    {"EditRight", "&Right"},    {"EditBottom", "&Bottom"},    {"EditLeft", "&Left"},
    {"EditGutter", "&Gutter"},  {"editHeader", "Hea&der Margin"}, {"editfooter", "Footer Margi&n"},
};

// Returns a reference, so the same mapping serves Refresh for reading and LeaveBox for writing. A
// number without a case of its own, BoxFooter included, gives the footer margin.
double& Field(TPageRecord& page, int number)
{
    switch (number) {
    case TPaperdialog::BoxWidth: return page.width;
    case TPaperdialog::BoxLength: return page.height;
    case TPaperdialog::BoxTop: return page.topMargin;
    case TPaperdialog::BoxRight: return page.rightMargin;
    case TPaperdialog::BoxBottom: return page.bottomMargin;
    case TPaperdialog::BoxLeft: return page.leftMargin;
    case TPaperdialog::BoxGutter: return page.gutter;
    case TPaperdialog::BoxHeader: return page.headerMargin;
    default: return page.footerMargin;
    }
}

// Falls back to ErrorBox when no message box object is set, so the warning still reaches the user.
void Warn(const std::string& text)
{
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Warning, "Warning", text);
    else
        ErrorBox(text);
}

} // namespace page_setup_dialog_detail
} // namespace


// Builds and connects the controls but writes no page values; the boxes stay empty until the first
// Refresh, normally the one Activate makes when the dialog is shown.
TPaperdialog::TPaperdialog(int measureUnits, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      measureUnits_(measureUnits)
{
    using namespace page_setup_dialog_detail;
    setWindowTitle("Page setup");
    setObjectName("TPaperdialog");

    auto* boxGrid = new QGridLayout;
    for (int number = BoxWidth; number <= BoxFooter; ++number) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(BoxCaptions[number - 1].name);
        edit->setProperty("tag", number);
        boxes_[std::size_t(number - 1)] = edit;
        auto* label = new QLabel(BoxCaptions[number - 1].caption, this);
        label->setBuddy(edit);
        boxGrid->addWidget(label, number - 1, 0);
        boxGrid->addWidget(edit, number - 1, 1);
        // The number is captured by value, so each box reports its own number after the loop has
        // ended.
        connect(edit, &QLineEdit::editingFinished, this, [this, number] { LeaveBox(number); });
    }
    facing_ = new QCheckBox("&Facing pages", this);
    facing_->setObjectName("cbFacing");
    boxGrid->addWidget(facing_, 9, 0, 1, 2);

    auto* area = new QGroupBox(" Printing area ", this);
    area->setObjectName("panPrintArea");
    auto* areaColumn = new QVBoxLayout(area);
    widthLabel_ = new QLabel(area);
    widthLabel_->setObjectName("labWidth");
    heightLabel_ = new QLabel(area);
    heightLabel_->setObjectName("labHeight");
    areaColumn->addWidget(widthLabel_);
    areaColumn->addWidget(heightLabel_);

    auto* sizeBox = new QGroupBox(" Standard Si&ze ", this);
    sizeBox->setObjectName("rgStdSize");
    sizes_ = new QButtonGroup(this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    // Runs up to and including CustomPaper: the ids below it index the cut paper sizes and
    // CustomPaper itself is the extra "Custom" button. The grid fills downwards in columns of six,
    // so item 7 lands in row 1, column 1.
    for (int item = 0; item <= CustomPaper; ++item) {
        const QString name = item == CustomPaper ? "Custom" : CutPaperSizes()[std::size_t(item)].name;
        sizeGrid->addWidget(AddRadioButton(sizes_, sizeBox, name, item), item % 6, item / 6);
    }

    QGroupBox* orientationBox = RadioButtonBox(this, "rgOrient", " Orientation ", orientation_, {"&Portrait", "L&andscape"});
    orientation_->button(0)->setChecked(true);

    QGroupBox* unitsBox = RadioButtonBox(this, "rgUnits", " Units ", units_, {"&Inch", "&mm"});
    units_->button(0)->setChecked(true);

    largest_ = new QPushButton("Us&e Largest Possible", this);
    largest_->setObjectName("bbLargest");

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"bbOK", "&OK"},
               .cancel = {"bbCancel", "&Cancel"},
               .explain = {"bbExplain", "Explain", "Press this button twice for help"}});
    ok_ = buttons.ok;
    // OK must not be the default button, or Enter in a box could close the dialog instead of
    // moving to the next control.
    ok_->setAutoDefault(false);
    ok_->setDefault(false);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addLayout(boxGrid);
    leftColumn->addWidget(area);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(sizeBox);
    rightColumn->addWidget(orientationBox);
    rightColumn->addWidget(unitsBox);
    rightColumn->addWidget(largest_);
    rightColumn->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons.layout);

    sizeBox->setWhatsThis("Choosing a standard size sets the page's width and length in the orientation "
                          "chosen.");
    largest_->setWhatsThis("Sets the paper size and the smallest margins the current printer can handle.");
    ok_->setWhatsThis("Checks the page against the current printer before closing.");

    // idClicked comes only from a user's click, not from setChecked, so the ticks Refresh and
    // Activate set do not run these handlers.
    connect(sizes_, &QButtonGroup::idClicked, this, &TPaperdialog::SizeClicked);
    connect(units_, &QButtonGroup::idClicked, this, [this] { UnitsClicked(); });
    connect(orientation_, &QButtonGroup::idClicked, this, [this] { OrientationClicked(); });
    // toggled also fires when code changes the tick, which is how putfacing reaches the record.
    connect(facing_, &QCheckBox::toggled, this, [this](bool on) { page_.facing = on ? 1 : 0; });
    connect(largest_, &QPushButton::clicked, this, &TPaperdialog::LargestClicked);
    // Drops any connection the button row made from OK to this dialog. It has to come before the
    // next connect, which it would otherwise remove too; OkClicked alone then decides whether to
    // accept.
    ok_->disconnect(this);
    connect(ok_, &QPushButton::clicked, this, &TPaperdialog::OkClicked);

    ApplyDialogLook(this);
}

QRadioButton* TPaperdialog::sizeButton(int item) const
{
    return qobject_cast<QRadioButton*>(sizes_->button(item));
}

int TPaperdialog::SizeShown() const { return sizes_->checkedId(); }

QRadioButton* TPaperdialog::unitButton(bool inches) const
{
    return qobject_cast<QRadioButton*>(units_->button(inches ? 0 : 1));
}

QRadioButton* TPaperdialog::orientationButton(bool landscape) const
{
    return qobject_cast<QRadioButton*>(orientation_->button(landscape ? 1 : 0));
}

// A printer set by the caller goes before the program's own. The result can still be null, so
// callers test it.
Tpagedata* TPaperdialog::Metrics() const { return metrics_ ? metrics_ : PrinterMetrics; }

// Gives 0 for inches and 1 for millimetres; with no button checked the id is -1, which also gives
// 0.
int TPaperdialog::Units() const { return units_->checkedId() == 1 ? 1 : 0; }

// Sets the flag, the button and landscapeShown_ together, so that a later click is compared with
// the right orientation. Width and height are not swapped here; the caller supplies them as they
// are to be.
void TPaperdialog::putO(bool landscape)
{
    page_.landscape = landscape ? 1 : 0;
    orientation_->button(landscape ? 1 : 0)->setChecked(true);
    landscapeShown_ = landscape;
    Refresh();
}

// Takes inches whatever unit is shown; only the text in the box is converted.
void TPaperdialog::putW(double inches)
{
    page_.width = inches;
    Refresh();
}

void TPaperdialog::putH(double inches)
{
    page_.height = inches;
    Refresh();
}

void TPaperdialog::putTmargin(double inches)
{
    page_.topMargin = inches;
    Refresh();
}

void TPaperdialog::putBmargin(double inches)
{
    page_.bottomMargin = inches;
    Refresh();
}

void TPaperdialog::putLmargin(double inches)
{
    page_.leftMargin = inches;
    Refresh();
}

void TPaperdialog::putGmargin(double inches)
{
    page_.gutter = inches;
    Refresh();
}

bool TPaperdialog::getfacing() const { return facing_->isChecked(); }

void TPaperdialog::putfacing(bool facing) { facing_->setChecked(facing); }

bool TPaperdialog::getinches() const { return Units() == 0; }

void TPaperdialog::putinches(bool inches) { units_->button(inches ? 0 : 1)->setChecked(true); }

// The buttons have to be set from the record before Refresh, which copies the orientation button
// back into it. A measureUnits_ other than 1 opens in inches.
void TPaperdialog::Activate()
{
    orientation_->button(page_.landscape ? 1 : 0)->setChecked(true);
    landscapeShown_ = page_.landscape != 0;
    units_->button(measureUnits_ == 1 ? 1 : 0)->setChecked(true);
    unitsShown_ = Units();
    facing_->setChecked(page_.facing != 0);
    Refresh();
}

// Rewrites the boxes from the record in the unit shown, then tests the margins and picks the
// matching standard size. The result tells OkClicked whether it may go on.
bool TPaperdialog::Refresh()
{
    using namespace page_setup_dialog_detail;
    // Held until the end because a warning box takes the focus from the box being edited, and the
    // editingFinished that follows would otherwise call LeaveBox in the middle of the refresh.
    refreshing_ = true;
    page_.landscape = orientation_->checkedId() == 1 ? 1 : 0;
    const int units = Units();
    for (int number = BoxWidth; number <= BoxFooter; ++number)
        box(number)->setText(QString::fromStdString(PageValueText(Field(page_, number), units)));
    if (page_.topMargin + page_.bottomMargin > page_.height)
        Warn(TooLongText);
    if (page_.leftMargin + page_.gutter + page_.rightMargin > page_.width)
        Warn(TooWideText);
    // Strict comparisons: margins of 5.5 and 5.5 on a page 11 high leave nothing to print on, so
    // they do not fit.
    const bool fit = page_.topMargin + page_.bottomMargin < page_.height &&
                     page_.leftMargin + page_.rightMargin + page_.gutter < page_.width;
    widthLabel_->setText(QString::fromStdString("Width " + PageValueText(PrintingWidth(page_), units)));
    heightLabel_->setText(QString::fromStdString("Height " + PageValueText(PrintingHeight(page_), units)));
    const bool landscape = page_.landscape != 0;
    // The size list is upright, so a landscape page is turned for the comparison: 11 wide by 8.5
    // high is looked up as 8.5 by 11.
    sizes_->button(MatchPaperSize(CutPaperSizes(), landscape ? page_.height : page_.width,
                                  landscape ? page_.width : page_.height, false))
        ->setChecked(true);
    refreshing_ = false;
    return fit;
}

// A value that cannot be read leaves the record alone, and the Refresh at the end puts the old
// value back in the box.
void TPaperdialog::LeaveBox(int number)
{
    using namespace page_setup_dialog_detail;
    if (refreshing_)
        return;
    double inches = 0;
    if (!ReadPageValue(box(number)->text().trimmed().toStdString(), Units(), inches)) {
        ErrorBox(BadBoxText);
    } else {
        Field(page_, number) = inches;
        // The tick on Custom is provisional: the Refresh below matches the new size against the
        // list again, and its choice stands.
        if (number == BoxWidth || number == BoxLength)
            sizes_->button(CustomPaper)->setChecked(true);
    }
    Refresh();
}

// Custom has no dimensions of its own, so choosing it leaves the page as it is. The other sizes
// are turned for landscape: 8.5 by 11 gives width 11 and height 8.5.
void TPaperdialog::SizeClicked(int item)
{
    if (refreshing_ || item < 0 || item >= CustomPaper)
        return;
    const TPaperSize& size = CutPaperSizes()[std::size_t(item)];
    const bool landscape = page_.landscape != 0;
    putW(landscape ? size.height : size.width);
    putH(landscape ? size.width : size.height);
}

// The record stays in inches, so a change of unit only needs the text written again.
void TPaperdialog::UnitsClicked()
{
    if (Units() != unitsShown_)
        unitsShown_ = Units();
    Refresh();
}

void TPaperdialog::OrientationClicked()
{
    const bool landscape = orientation_->checkedId() == 1;
    // A click on the orientation already chosen also arrives here; without this test it would turn
    // the page a second time.
    if (landscape != landscapeShown_) {
        // The record is turned as it stood: its flag is the old orientation.
        page_.landscape = landscapeShown_ ? 1 : 0;
        SwapPageOrientation(page_);
        if (Tpagedata* metrics = Metrics())
            metrics->SetLandscape(page_.landscape);
        landscapeShown_ = landscape;
    }
    Refresh();
}

// Replaces page values with the printer's own, in the orientation chosen. Without a printer the
// record stays untouched. The caller refreshes the display.
void TPaperdialog::LoadPrinterPage()
{
    Tpagedata* metrics = Metrics();
    if (!metrics)
        return;
    const bool landscape = orientation_->checkedId() == 1;
    // The sheet is read upright and turned here for Landscape.
    page_.landscape = 0;
    // The metrics are brought up to date first, so that the page is not taken from old readings.
    metrics->Refresh();
    PageDataFromPrinter(*metrics, page_);
    if (landscape)
        TurnPrinterPage(page_);
    // The flag was cleared for the upright reading and is set again from the button.
    page_.landscape = landscape ? 1 : 0;
}

void TPaperdialog::LargestClicked()
{
    using namespace page_setup_dialog_detail;
    if (AskQuestion("Warning", LargestWarning, QuestionButtons::YesNo, mrNo) != mrYes)
        return;
    LoadPrinterPage();
    Refresh();
}

// A missing printer counts as a failed check with the driver message as its problem text, so
// OkClicked asks its questions in that case too.
bool TPaperdialog::CheckPrinter(std::string& text)
{
    Tpagedata* metrics = Metrics();
    if (!metrics) {
        text = PrinterDriverProblemText;
        return false;
    }
    return CheckPageOnPrinter(page_, *metrics, Units(), text);
}

// Compares each box with the text its stored value would give and commits those that differ. An
// unreadable entry is reported and replaced by the old value, and the checks then go on with that.
void TPaperdialog::OkClicked()
{
    using namespace page_setup_dialog_detail;
    // A box still being typed in counts as left.
    for (int number = BoxWidth; number <= BoxFooter; ++number)
        if (box(number)->text() != QString::fromStdString(PageValueText(Field(page_, number), Units())))
            LeaveBox(number);
    if (Tpagedata* metrics = Metrics())
        metrics->SetLandscape(page_.landscape);
    // Margins that do not fit keep the dialog open before the printer is asked at all.
    if (!Refresh())
        return;
    std::string problems;
    if (CheckPrinter(problems)) {
        accept();
        return;
    }
    // Yes loads the printer's page and accepts without a second check. Any other answer leads to
    // the question below, where only OK saves the values as they are and Cancel returns to the
    // dialog.
    if (AskQuestion("Confirm", problems + LargestQuestion, QuestionButtons::YesNo, mrYes) == mrYes) {
        LoadPrinterPage();
        Refresh();
        accept();
        return;
    }
    if (AskQuestion("Confirm", SaveAnywayQuestion, QuestionButtons::OKCancel, mrCancel) == mrOK)
        accept();
}

// Runs on each showing, so the orientation, facing and unit buttons are set again from the record
// and measureUnits_.
void TPaperdialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Activate();
}

void TPaperdialog::keyPressEvent(QKeyEvent* event)
{
    // Enter moves through the boxes rather than closing the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Shift with Enter moves backwards, as Shift+Tab does.
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QDialog::keyPressEvent(event);
}
