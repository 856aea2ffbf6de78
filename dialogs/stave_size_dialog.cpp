/*
 * Lets the user set a stave size by picking a standard one or typing a value in inches or
 * millimetres. The text box is the centre: a standard size is written into it, and each change of
 * its text is parsed into lastSize_, which holds inches whatever unit is shown. A change of unit
 * rewrites the text from lastSize_. A timer delays the reverse step, marking the standard size
 * that fits the text, until typing pauses. StaveSizeDialogQuestion::Ask presets the dialog, runs
 * it and hands back the size.
 */
#include "dialogs/stave_size_dialog.h"

#include "widgets/dialog_look.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/stave_size.h"
#include "widgets/popup_help.h"
#include "widgets/modal_windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Indexed by size code, so there must be a caption for each entry of StandardStaveSizes; the
// constructor's loop runs over that table, not this one.
const char* const StaveSizeCaptions[] = {
    "&0: Very large, eg children's instruction books.",
    "&1: Large: Other instruction books.",
    "&2: Moderate: Instrumental parts",
    "&3: Normal: Standard sheet music",
    "&4: Normal: Choral music",
    "&5: Small: eg Full scores",
    "&6: Small: miniature scores",
    "&7: Very small: pocket editions",
    "&8: Minuscule: virtually illegible",
};

const char* const StaveSizeAdvice =
    "Choose your stave size from the standard stave sizes listed, or you can define your own by typing "
    "straight into the box. It's possible to change it later, but the more music there is on the score the "
    "more work it is.";

// The wait counts from the last change: digits typed 400 ms apart cause a single match, one second
// after the final one.
constexpr int StaveSizeEntryDelayMs = 1000;

QFrame* MakeStaveSizePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

// Only terminology 1 gives "staff"; any other value gives "stave".
QString StaveSizeWord(bool capital, std::uint8_t terminology)
{
    QString word = terminology == 1 ? "staff" : "stave";
    if (capital)
        word[0] = word[0].toUpper();
    return word;
}

} // namespace

Tstavesizedlg::Tstavesizedlg(std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Set Stave Size");
    setObjectName("Tstavesizedlg");

    rgsizecode_ = new QGroupBox(" Standard music " + StaveSizeWord(false, terminology) + " sizes ", this);
    rgsizecode_->setObjectName("rgsizecode");
    sizeCodes_ = new QButtonGroup(this);
    auto* sizeColumn = new QVBoxLayout(rgsizecode_);
    for (int code = 0; code < int(StandardStaveSizes.size()); ++code) {
        auto* button = new QRadioButton(StaveSizeCaptions[code], rgsizecode_);
        // The button's id is its size code, which lets SizeCodeClicked and MatchStandardSize go
        // between button and table without a lookup.
        sizeCodes_->addButton(button, code);
        sizeColumn->addWidget(button);
    }

    auto* panel1 = MakeStaveSizePanel(this, "Panel1");
    labstavesize_ = new QLabel(StaveSizeWord(true, terminology) + " size", panel1);
    labstavesize_->setObjectName("labstavesize");
    edsize_ = new QLineEdit("0.321", panel1);
    edsize_->setObjectName("edsize");
    labstavesize_->setBuddy(edsize_);
    auto* sizeRow = new QHBoxLayout(panel1);
    sizeRow->addWidget(labstavesize_);
    sizeRow->addWidget(edsize_);

    auto* rgUnits = new QGroupBox(" Units ", this);
    rgUnits->setObjectName("rgUnits");
    units_ = new QButtonGroup(this);
    auto* unitColumns = new QGridLayout(rgUnits);
    const char* const unitCaptions[] = {"I&nch", "&mm"};
    for (int units = 0; units < 2; ++units) {
        auto* button = new QRadioButton(unitCaptions[units], rgUnits);
        // These ids are compared with StaveSizeInches and StaveSizeMillimetres, so the captions
        // must stay in the order of those constants.
        units_->addButton(button, units);
        unitColumns->addWidget(button, 0, units);
    }
    units_->button(StaveSizeInches)->setChecked(true);

    auto* panel2 = MakeStaveSizePanel(this, "Panel2");
    memoinfo_ = new QPlainTextEdit(panel2);
    memoinfo_->setObjectName("Memoinfo");
    memoinfo_->setReadOnly(true);
    memoinfo_->setPlainText(StaveSizeAdvice);
    auto* infoLayout = new QVBoxLayout(panel2);
    infoLayout->addWidget(memoinfo_);

    timerUserEntry_ = new QTimer(this);
    timerUserEntry_->setObjectName("timerUserEntry");
    timerUserEntry_->setSingleShot(true);
    timerUserEntry_->setInterval(StaveSizeEntryDelayMs);

    bbOK_ = new QPushButton("&OK", this);
    bbOK_->setDefault(true);
    bbcancel_ = new QPushButton("&Cancel", this);
    bbExplain_ = new QPushButton("Explain", this);
    edsize_->setWhatsThis("Type the size here: a number or a fraction such as 7/25, in the units chosen below.");
    rgsizecode_->setWhatsThis("Choosing one of the standard sizes writes it into the size box.");
    rgUnits->setWhatsThis("The units of the size box: inches or millimetres.");
    bbExplain_->setWhatsThis("Click this button, then click any part of the box to learn what it does.");

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(bbOK_);
    buttonRow->addWidget(bbcancel_);
    buttonRow->addWidget(bbExplain_);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(panel1);
    rightColumn->addWidget(rgUnits);
    rightColumn->addWidget(panel2, 1);
    rightColumn->addLayout(buttonRow);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(rgsizecode_);
    layout->addLayout(rightColumn);

    // idClicked comes from user clicks and not from setChecked, so marking a matching size does
    // not overwrite what was typed. textChanged, in contrast, also fires when the code sets the
    // text.
    connect(sizeCodes_, &QButtonGroup::idClicked, this, &Tstavesizedlg::SizeCodeClicked);
    connect(units_, &QButtonGroup::idClicked, this, &Tstavesizedlg::UnitsChanged);
    connect(edsize_, &QLineEdit::textChanged, this, &Tstavesizedlg::SizeEdited);
    connect(timerUserEntry_, &QTimer::timeout, this, &Tstavesizedlg::MatchStandardSize);
    connect(bbOK_, &QPushButton::clicked, this, &Tstavesizedlg::OkClicked);
    connect(bbcancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbExplain_, &QPushButton::clicked, this, [this] { StartHelpMode(this); });

    ApplyDialogLook(this);
    // This dialog lightens its panels as much as its group boxes.
    const Colour panelColour = LightenColour(FromQColor(palette().color(QPalette::Window)), 0.5);
    SetWidgetColour(panel1, panelColour);
    SetWidgetColour(panel2, panelColour);
    // The initial text was set before the signals were connected, so it is parsed into lastSize_
    // here.
    GetSize();
}

// Reads the box in the current unit and keeps the result in lastSize_. Whether the text was
// readable is not reported here; OkClicked makes that check.
double Tstavesizedlg::GetSize()
{
    ParseStaveSize(edsize_->text().toStdString(), GetUnits(), lastSize_);
    return lastSize_;
}

// Takes inches and formats them in the checked unit. If the text changes, SizeEdited runs at once
// and parses it back, so lastSize_ takes on any rounding of the format.
void Tstavesizedlg::SetSize(double inches)
{
    edsize_->setText(QString::fromStdString(FormatStaveSize(inches, GetUnits())));
}

void Tstavesizedlg::SetUnits(int units)
{
    if (units != StaveSizeMillimetres)
        units = StaveSizeInches;
    // The button must be checked before UnitsChanged runs, because SetSize asks GetUnits for the
    // unit to format in. The direct call is needed as setChecked does not emit idClicked.
    units_->button(units)->setChecked(true);
    UnitsChanged(units);
}

int Tstavesizedlg::GetUnits() const
{
    return units_->checkedId() == StaveSizeMillimetres ? StaveSizeMillimetres : StaveSizeInches;
}

void Tstavesizedlg::MatchStandardSize()
{
    // A match made directly makes a pending timed one needless.
    timerUserEntry_->stop();
    const int code = MatchStandardStaveSize(GetSize());
    if (code >= 0) {
        sizeCodes_->button(code)->setChecked(true);
        return;
    }
    // An exclusive group cannot be emptied while it is exclusive.
    sizeCodes_->setExclusive(false);
    for (QAbstractButton* button : sizeCodes_->buttons())
        button->setChecked(false);
    sizeCodes_->setExclusive(true);
}

// Gives -1 when no standard size is marked, as after MatchStandardSize finds none.
int Tstavesizedlg::SizeCode() const
{
    return sizeCodes_->checkedId();
}

QRadioButton* Tstavesizedlg::sizeCodeButton(int code) const
{
    return qobject_cast<QRadioButton*>(sizeCodes_->button(code));
}

QRadioButton* Tstavesizedlg::unitButton(int units) const
{
    return qobject_cast<QRadioButton*>(units_->button(units));
}

void Tstavesizedlg::SizeCodeClicked(int code)
{
    if (code >= 0 && code < int(StandardStaveSizes.size()))
        SetSize(StandardStaveSizes[std::size_t(code)]);
}

void Tstavesizedlg::UnitsChanged(int units)
{
    // Clicking the unit already chosen must not reformat the box, or a typed 7/25 would lose its
    // fraction form.
    if (units == shownUnits_)
        return;
    shownUnits_ = units;
    // lastSize_ is in inches, so only the display is converted: 7/25 inch is 0.28, which is 7.112
    // mm.
    SetSize(lastSize_);
    // Matches now instead of waiting for the timer that the new text has just started.
    MatchStandardSize();
}

void Tstavesizedlg::SizeEdited()
{
    // The size is remembered as it is typed, so that a change of unit right
    // after typing converts the text shown rather than an older size.
    GetSize();
    timerUserEntry_->start();
}

void Tstavesizedlg::OkClicked()
{
    double size = 0;
    // Parses into a local so that unreadable text leads to a message and keeps the dialog open,
    // with nothing accepted.
    if (!ParseStaveSize(edsize_->text().toStdString(), GetUnits(), size)) {
        ErrorBox("Bad number format in Size box");
        return;
    }
    lastSize_ = size;
    accept();
}

bool StaveSizeDialogQuestion::Ask(int units, std::uint8_t terminology, double& size)
{
    Tstavesizedlg dialog(terminology, parent_ ? parent_ : DialogOwner());
    // Units come before the size so that the size is formatted in the right unit. The explicit
    // match then marks a standard size before the dialog appears, not a second later.
    dialog.SetUnits(units);
    dialog.SetSize(size);
    dialog.MatchStandardSize();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so cancelling leaves the caller's size as it was. The value is in
    // inches, whichever unit was shown.
    size = dialog.GetSize();
    return true;
}
