/*
 * Gathers the settings for one bar operation: going to a number, renumbering, or moving a bar to
 * the system before or after. The widgets and font_ hold the pending values; Preset fills them,
 * Values collects them, and the score is handed on for change only in Apply, after the dialog was
 * accepted. ShowOperation shows the panels that fit the chosen operation, finding them by a tag
 * property. FormActivate runs at each showing and brings the captions and the move commands up to
 * date.
 */
#include "dialogs/bar_maintenance_dialog.h"

#include "playback/performance_timing.h"
#include "widgets/dialog_look.h"
#include "model/font_text.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "render/gui/text_metrics.h"
#include "widgets/popup_help.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The format has to hold exactly one %s, which takes the word for "bar" in the chosen terminology;
// an ampersand in it still marks the shortcut key.
QString BarQ(const char* format, bool capital, std::uint8_t terminology)
{
    return QString::asprintf(format, BarWord(capital, terminology).c_str());
}

// The tag is what ShowBevels searches for: 1 is the frequency panel, 2 the renumbering panel and 3
// the go-to panel.
QFrame* MakeBevel(QWidget* parent, int tag)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setProperty("tag", tag);
    bevel->setObjectName(QString("bevel%1").arg(tag));
    return bevel;
}

TFont FontFromQFont(const QFont& q)
{
    TFont font;
    font.name = q.family().toStdString();
    // pointSize() is -1 for a font whose size was set in pixels; such a font is stored with size
    // 0.
    font.size = q.pointSize() > 0 ? q.pointSize() : 0;
    font.style = std::uint8_t((q.bold() ? fsBold : 0) | (q.italic() ? fsItalic : 0)
                              | (q.underline() ? fsUnderline : 0) | (q.strikeOut() ? fsStrikeout : 0));
    return font;
}

} // namespace

// The score and the session are kept by reference, so both have to outlive the dialog.
TBarform::TBarform(Score& score, EditSession& session, QWidget* parent)
    : QDialog(parent), score_(score), session_(session)
{
    setObjectName("TBarform");
    setWindowTitle("Bar Maintenance");

    // The operations.
    auto* opGroup = new QGroupBox(" Operation ", this);
    opGroup->setObjectName("gbOperation");
    rbGotobarnumber_ = new QRadioButton("&Go to bar number", opGroup);
    rbGotobarnumber_->setObjectName("rbGotobarnumber");
    rbRenumberbars_ = new QRadioButton("&Refresh bar numbers", opGroup);
    rbRenumberbars_->setObjectName("rbRenumberbars");
    rbmovebarup_ = new QRadioButton("&Move first bar to previous system", opGroup);
    rbmovebarup_->setObjectName("rbmovebarup");
    rbmovebardown_ = new QRadioButton("Mo&ve last bar to next system", opGroup);
    rbmovebardown_->setObjectName("rbmovebardown");
    rbcheckbar_ = new QRadioButton("Check bar lengths", opGroup);
    rbcheckbar_->setObjectName("rbcheckbar");
    operations_ = new QButtonGroup(this);
    // These ids are the operation codes that GetOperation returns and ShowOperation takes;
    // GetOperation reports id 5 as 0.
    operations_->addButton(rbGotobarnumber_, 1);
    operations_->addButton(rbRenumberbars_, 2);
    operations_->addButton(rbmovebarup_, 3);
    operations_->addButton(rbmovebardown_, 4);
    operations_->addButton(rbcheckbar_, 5);
    auto* opLayout = new QVBoxLayout(opGroup);
    for (auto* b : {rbGotobarnumber_, rbRenumberbars_, rbmovebarup_, rbmovebardown_, rbcheckbar_})
        opLayout->addWidget(b);

    // The bar number of operations 1 and 2.
    auto* bevelGoto = MakeBevel(this, 3);
    auto* bevelRenumber = MakeBevel(this, 2);
    labbarnum_ = new QLabel(this);
    labbarnum_->setObjectName("labbarnum");
    sebarnum_ = new QSpinBox(this);
    sebarnum_->setObjectName("sebarnum");
    sebarnum_->setRange(0, 65535);
    labbarnum_->setBuddy(sebarnum_);
    // The number row belongs to neither bevel, because operations 1 and 2 share it; ShowOperation
    // switches it on its own.
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(labbarnum_);
    numberRow->addWidget(sebarnum_);
    numberRow->addStretch();
    auto* gotoLayout = new QVBoxLayout(bevelGoto);
    gotoLayout->addWidget(new QLabel("Goes to the bar with this number.", bevelGoto));

    // Where the numbers go (operation 2).
    rgHownumber_ = new QGroupBox(this);
    rgHownumber_->setObjectName("rgHownumber");
    positions_ = new QButtonGroup(this);
    const char* positionTexts[4] = {"Non&e", "&Stave upper left", "&Left of stave", "&Above barline"};
    auto* positionLayout = new QVBoxLayout(rgHownumber_);
    for (int k = 0; k < 4; ++k) {
        positionItems_[k] = new QRadioButton(positionTexts[k], rgHownumber_);
        // The id k is the position code itself, so the order of the texts has to agree with the
        // bnp constants that GetNumberPosition is compared with.
        positions_->addButton(positionItems_[k], k);
        positionLayout->addWidget(positionItems_[k]);
    }
    cbboxed_ = new QCheckBox("&Boxed", this);
    cbboxed_->setObjectName("cbboxed");

    auto* bevelFrequency = MakeBevel(this, 1);
    labfreq_ = new QLabel("&Frequency", bevelFrequency);
    labfreq_->setObjectName("labfreq");
    combfreq_ = new QComboBox(bevelFrequency);
    combfreq_->setObjectName("combfreq");
    combfreq_->addItems({"1", "2", "5", "10"});
    labfreq_->setBuddy(combfreq_);
    auto* frequencyLayout = new QHBoxLayout(bevelFrequency);
    frequencyLayout->addWidget(labfreq_);
    frequencyLayout->addWidget(combfreq_);

    auto* renumberLayout = new QVBoxLayout(bevelRenumber);
    // Adding these to the layout of the bevel makes them its children, so hiding bevel 2 hides the
    // positions, the frequency and the "Boxed" box together.
    renumberLayout->addWidget(rgHownumber_);
    renumberLayout->addWidget(bevelFrequency);
    renumberLayout->addWidget(cbboxed_);

    // The font of the numbers.
    fontGroup_ = new QGroupBox(" Bar numbering font ", this);
    fontGroup_->setObjectName("gbFont");
    labfont_ = new QLabel(fontGroup_);
    labfont_->setObjectName("labfont");
    fontButton_ = new QPushButton("C&hange font", fontGroup_);
    fontButton_->setObjectName("butfont");
    auto* fontLayout = new QHBoxLayout(fontGroup_);
    fontLayout->addWidget(labfont_, 1);
    fontLayout->addWidget(fontButton_);

    okButton_ = new QPushButton("&OK", this);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton("&Cancel", this);
    explainButton_ = new QPushButton("Explain", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(explainButton_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(opGroup, 0, 0, 2, 1);
    layout->addLayout(numberRow, 0, 1);
    layout->addWidget(bevelGoto, 1, 1);
    layout->addWidget(bevelRenumber, 2, 1);
    layout->addWidget(fontGroup_, 2, 0);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(explainButton_, &QPushButton::clicked, this, [this] { StartHelpMode(this); });
    connect(fontButton_, &QPushButton::clicked, this, [this] { ChooseFont(); });
    // idClicked comes only from the user's clicks, not from setChecked. Code that checks a button
    // itself therefore has to call ShowOperation or UpdateFrequencyVisibility afterwards, as the
    // constructor and SetNumberPosition do.
    connect(operations_, &QButtonGroup::idClicked, this, [this](int) { ShowOperation(GetOperation()); });
    connect(positions_, &QButtonGroup::idClicked, this, [this](int) { UpdateFrequencyVisibility(); });

    // FormCreate.
    font_ = score_.ScoreSettings.barNumberFont;
    ShowSampleFont();
    rbRenumberbars_->setChecked(true);
    positionItems_[0]->setChecked(true);
    ShowOperation(GetOperation());
    if (session_.Window().Options().Terminology == 1) {
        positionItems_[1]->setText("&Staff upper left");
        positionItems_[2]->setText("&Left of staff");
    }
    ApplyDialogLook(this);
}

// The captions are set before the base class handles the event, at every showing, so a terminology
// changed in between is picked up.
void TBarform::showEvent(QShowEvent* event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TBarform::FormActivate()
{
    const std::uint8_t terminology = session_.Window().Options().Terminology;
    rbcheckbar_->setVisible(false);
    rbmovebarup_->setEnabled(moveUpEnabled_);
    rbmovebardown_->setEnabled(moveDownEnabled_);
    rbmovebarup_->setText(BarQ("&Move first %s to previous system", false, terminology));
    rbmovebardown_->setText(BarQ("Mo&ve last %s to next system", false, terminology));
    rbGotobarnumber_->setText(BarQ("&Go to %s number", false, terminology));
    rbRenumberbars_->setText(BarQ("&Refresh %s numbers", false, terminology));
    setWindowTitle(QString::fromStdString(BarWord(true, terminology) + " Maintenance"));
    fontGroup_->setTitle(BarQ(" %s numbering font ", true, terminology));
    labbarnum_->setText(BarQ("%s &number", true, terminology));
}

// Only stores the two flags; the radio buttons take them over in FormActivate, so this has to be
// called before the dialog is shown.
void TBarform::SetMoveCommandsEnabled(bool firstUp, bool lastDown)
{
    moveUpEnabled_ = firstUp;
    moveDownEnabled_ = lastDown;
}

int TBarform::GetBarNumber() const
{
    return sebarnum_->value();
}

void TBarform::SetBarNumber(int n)
{
    sebarnum_->setValue(n);
}

// checkedId() is -1 when no button is checked, which is turned into position 0, "None".
int TBarform::GetNumberPosition() const
{
    return std::max(positions_->checkedId(), 0);
}

// A position outside 0 to 3 keeps the present choice; the frequency controls are refreshed either
// way.
void TBarform::SetNumberPosition(int position)
{
    if (position >= 0 && position < 4)
        positionItems_[position]->setChecked(true);
    UpdateFrequencyVisibility();
}

// A frequency applies only to numbers above the barline. This looks at the position alone and not
// at the operation, so a caller that may be in another operation has to run ShowOperation
// afterwards, as Preset does.
void TBarform::UpdateFrequencyVisibility()
{
    const bool aboveBarline = GetNumberPosition() == bnpAboveBarline;
    combfreq_->setVisible(aboveBarline);
    combfreq_->setEnabled(aboveBarline);
    labfreq_->setVisible(aboveBarline);
    labfreq_->setEnabled(aboveBarline);
    ShowBevels(1, aboveBarline);
}

void TBarform::SetFontName(const std::string& name)
{
    font_.name = name;
    ShowSampleFont();
}

void TBarform::SetFontSize(int size)
{
    font_.size = size;
    ShowSampleFont();
}

void TBarform::SetFontStyle(std::uint8_t style)
{
    font_.style = style;
    ShowSampleFont();
}

// Has to follow each change of font_, since the label keeps its own font and text. Carriage
// returns in the description become newlines, which the label shows as line breaks.
void TBarform::ShowSampleFont()
{
    labfont_->setFont(QtTextMetrics::ToQFont(font_));
    QString text = QString::fromStdString(FontDescription(font_, false));
    text.replace('\r', '\n');
    labfont_->setText(text);
}

// Cancelling the font dialog leaves font_ as it was. A chosen font changes only the sample here
// and reaches the score through Values and Apply.
void TBarform::ChooseFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QtTextMetrics::ToQFont(font_), this);
    if (ok)
        font_ = FontFromQFont(chosen);
    ShowSampleFont();
}

int TBarform::GetFrequency() const
{
    bool ok = false;
    const int n = combfreq_->currentText().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Only the listed frequencies can be shown. SetFrequency(5) finds row 2 and reads back as 5;
// SetFrequency(3) finds none, so the index becomes -1, the text is empty and GetFrequency gives 0.
void TBarform::SetFrequency(int n)
{
    combfreq_->setCurrentIndex(combfreq_->findText(QString::number(n)));
}

bool TBarform::GetBoxed() const
{
    return cbboxed_->isChecked();
}

void TBarform::SetBoxed(bool boxed)
{
    cbboxed_->setChecked(boxed);
}

// Anything but the ids 1 to 4, including no checked button (-1), is reported as 0.
int TBarform::GetOperation() const
{
    const int id = operations_->checkedId();
    return id >= 1 && id <= 4 ? id : 0;
}

// QLabel is a QFrame too, so the search also returns labels; the test for a valid property passes
// over frames that carry no tag.
void TBarform::ShowBevels(int tag, bool visible)
{
    for (QFrame* frame : findChildren<QFrame*>())
        if (frame->property("tag").isValid() && frame->property("tag").toInt() == tag)
            frame->setVisible(visible);
}

// An op with no button, such as 0, leaves the checked button alone but hides all three panels and
// the number box. For op 2 the frequency shows only if the position is above the barline, so the
// position has to be set before this call.
void TBarform::ShowOperation(int op)
{
    if (QAbstractButton* button = operations_->button(op))
        button->setChecked(true);
    ShowBevels(3, op == 1);
    ShowBevels(2, op == 2);
    rgHownumber_->setVisible(op == 2);
    const bool frequency = op == 2 && GetNumberPosition() == bnpAboveBarline;
    combfreq_->setVisible(frequency);
    labfreq_->setVisible(frequency);
    ShowBevels(1, frequency);
    const std::uint8_t terminology = session_.Window().Options().Terminology;
    if (op == 1)
        labbarnum_->setText(BarQ("Target %s &number", false, terminology));
    else if (op == 2)
        labbarnum_->setText(BarQ("First %s &number", false, terminology));
    else
        labbarnum_->setText(QString());
    const bool number = op == 1 || op == 2;
    sebarnum_->setVisible(number);
    sebarnum_->setEnabled(number);
    labbarnum_->setEnabled(number);
}

// Collects every value whatever the operation, those of hidden controls included; the operation
// field tells which one was chosen.
BarMaintenanceValues TBarform::Values() const
{
    BarMaintenanceValues v;
    v.font = font_;
    v.position = GetNumberPosition();
    v.frequency = GetFrequency();
    v.boxed = GetBoxed();
    v.operation = GetOperation();
    v.barNumber = GetBarNumber();
    return v;
}

// The operation in the values is not taken over: the checked button stays. ShowOperation comes
// last because SetNumberPosition may just have shown the frequency controls while another
// operation than renumbering is chosen.
void TBarform::Preset(const BarMaintenanceValues& values)
{
    font_ = values.font;
    ShowSampleFont();
    SetFrequency(values.frequency);
    SetNumberPosition(values.position);
    SetBoxed(values.boxed);
    SetBarNumber(values.barNumber);
    ShowOperation(GetOperation());
}

// Meant for after the dialog has closed: unless it was accepted, nothing is passed on and the
// answer is false. The method is const for the dialog only; the score and the session are reached
// through references and can change.
bool TBarform::Apply(const BarMaintenanceCommands& commands) const
{
    if (result() != QDialog::Accepted)
        return false;
    ApplyBarMaintenance(score_, session_, Values(), commands, PerformanceTiming());
    return true;
}

