/*
 * Edits a time signature as a type and two numbers, and keeps three groups of controls in step.
 * Picking a quick set writes the numbers, and typing a number moves the quick choice through
 * MatchQuickSet, with matching_ stopping the second path from setting off the first. Choosing a
 * type enables only the boxes that type uses. Preset fills the controls from a set of answers, and
 * Answers reads them back.
 */
#include "dialogs/time_signature_dialog.h"

#include "model/frame.h"
#include "model/messages.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct QuickSet {
    int upper;
    int lower;
};
// The positions match the first five items of the quick set group, and Other is the index of its
// last item. A new pair must go into both lists at the same place, with Other raised by one.
constexpr QuickSet QuickSets[5] = {{2, 4}, {3, 4}, {4, 4}, {3, 8}, {6, 8}};
constexpr int Other = 5;

// The digits at the start of a text; 0 when there are none. ok tells
// whether the whole text is a whole number.
int LeadingNumber(const QString& text, bool& ok)
{
    const QString t = text.trimmed();
    int value = 0;
    int digits = 0;
    // Nine digits at most keep the value within an int. A longer run stops there, and ok is then
    // false because characters remain. Thus " 16 " gives 16 and ok, "12a" gives 12 and not ok, and
    // "X" gives 0 and not ok.
    while (digits < t.size() && t[digits].isDigit() && digits < 9)
        value = value * 10 + t[digits++].digitValue();
    ok = digits > 0 && digits == t.size();
    return value;
}

} // namespace

Ttimesigdialog::Ttimesigdialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Time signature");
    setObjectName("Ttimesigdialog");
    rgType_ = new TRadioGroup("rgType", " &Type ",
                              {"Normal numbered", "c", QString::fromUtf8("\u00a2"), "Single number"}, 1, this);
    auto* gbOther = new QGroupBox(" Other ", this);
    gbOther->setObjectName("gbOther");
    seUpper_ = new QSpinBox(gbOther);
    seUpper_->setObjectName("seUpper");
    seUpper_->setRange(1, 255);
    seUpper_->setValue(4);
    combolower_ = new QComboBox(gbOther);
    combolower_->setObjectName("combolower");
    combolower_->setEditable(true);
    combolower_->addItems({"1", "2", "4", "8", "16", "32", "64", "X"});
    combolower_->lineEdit()->setMaxLength(3);
    combolower_->setCurrentText("4");
    // Focus leaves the inner line edit, so that is the object eventFilter has to watch.
    combolower_->lineEdit()->installEventFilter(this);
    labUpper_ = new QLabel("&Upper Number", gbOther);
    labUpper_->setObjectName("labUpper");
    labUpper_->setBuddy(seUpper_);
    labLower_ = new QLabel("&Lower Number", gbOther);
    labLower_->setObjectName("LabLower");
    labLower_->setBuddy(combolower_);
    auto* other = new QGridLayout(gbOther);
    other->addWidget(labUpper_, 0, 0);
    other->addWidget(seUpper_, 0, 1);
    other->addWidget(labLower_, 1, 0);
    other->addWidget(combolower_, 1, 1);
    rgCommontypes_ = new TRadioGroup("rgCommontypes", " &Quick set ",
                                     {"&2/4", "&3/4", "&4/4", "3/&8", "&6/8", "Oth&er"}, 3, this);
    rgType_->setWhatsThis("Numbers, the common-time or cut-time sign, or one number alone.");
    rgCommontypes_->setWhatsThis("The usual time signatures in one click.");

    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"bbOK", "&OK"},
                                   .cancel = {"bbCancel", "&Cancel"},
                                   .explain = {"bbExplain", "Explain"},
                                   .guide = {"bbGuide", "&Guide", "Access Guide to Good Notation"},
                                   .guideType = otTimesig});
    auto* top = new QHBoxLayout;
    top->addWidget(rgType_);
    top->addWidget(gbOther);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rgCommontypes_);
    layout->addLayout(buttons.layout);

    // Type 0 uses both numbers and type 3 the upper one alone; the two sign types, 1 and 2, lock
    // both boxes.
    rgType_->OnClick([this] {
        const int type = rgType_->ItemIndex();
        seUpper_->setEnabled(type == 0 || type == 3);
        labUpper_->setEnabled(seUpper_->isEnabled());
        if (type == 3)
            combolower_->setCurrentText("1");
        combolower_->setEnabled(type == 0);
        labLower_->setEnabled(type == 0);
    });
    rgCommontypes_->OnClick([this] {
        const int item = rgCommontypes_->ItemIndex();
        // The numbers are written only when the user picks a set. While MatchQuickSet moves the
        // choice, the numbers are what the user has just typed and must stay.
        if (!matching_ && item >= 0 && item < Other) {
            seUpper_->setValue(QuickSets[item].upper);
            combolower_->setCurrentText(QString::number(QuickSets[item].lower));
        }
        if (item >= 0)
            rgType_->SetItemIndex(0);
    });
    connect(seUpper_, &QSpinBox::valueChanged, this, [this](int n) {
        // Only a change made while the box has the focus counts as typing. A quick set fills the
        // two boxes one after the other, and matching after the first would compare a half-changed
        // pair.
        if (seUpper_->hasFocus())
            UpperEdited(n);
    });
    connect(combolower_, &QComboBox::currentTextChanged, this, [this] {
        if (combolower_->hasFocus())
            LowerEdited();
    });
    rgType_->SetItemIndex(0);
    // Item 2 is 4/4, in step with the two numbers the boxes start with.
    rgCommontypes_->SetItemIndex(2);
    ApplyDialogLook(this);
}

TRadioGroup* Ttimesigdialog::group(const char* name) const
{
    return findChild<TRadioGroup*>(name);
}

bool Ttimesigdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == combolower_->lineEdit() && event->type() == QEvent::FocusOut)
        LowerLeft();
    // The event is passed on, so the line edit still does its own work when it loses the focus.
    return QDialog::eventFilter(watched, event);
}

void Ttimesigdialog::MatchQuickSet()
{
    // Finds the quick item for the current numbers: 6 and 8 give item 4, while 5 and 4 match no
    // pair and give Other.
    const int upper = GetUpperNumber();
    const int lower = GetLowerNumber();
    int item = Other;
    for (int i = 0; i < Other; ++i)
        if (QuickSets[i].upper == upper && QuickSets[i].lower == lower)
            item = i;
    // With the choice already right nothing is set, so the type is left alone too.
    if (item == rgCommontypes_->ItemIndex())
        return;
    // The numbers stay; the type becomes numbered.
    matching_ = true;
    // The flag is up just for this call, during which the group's click handler runs.
    rgCommontypes_->SetItemIndex(item);
    matching_ = false;
}

void Ttimesigdialog::UpperEdited(int)
{
    MatchQuickSet();
}

void Ttimesigdialog::LowerEdited()
{
    MatchQuickSet();
}

void Ttimesigdialog::LowerLeft()
{
    bool ok = false;
    const int n = LeadingNumber(combolower_->currentText(), ok);
    // The box ends up with a plain number from 0 to 255: "300" brings the message and becomes 255,
    // "12a" brings it and becomes 12, and an empty box becomes 0.
    if (!ok || n > 255)
        ErrorBox("Bad input for lower number");
    combolower_->setCurrentText(QString::number(std::min(n, 255)));
}

void Ttimesigdialog::Preset(const attrcmd::TTimeAnswers& p)
{
    // A type outside 0 to 3 leaves the type as it is. For types 1 and 2 the preset numbers are
    // ignored, because SetSigType writes the numbers that go with the sign.
    if (p.type >= 0 && p.type <= 3)
        SetSigType(p.type);
    if (p.type == 0 || p.type == 3 || p.type < 0)
        SetUpperNumber(p.upper);
    if (p.type == 0)
        SetLowerNumber(p.lower);
    // The quick choice follows the numbers without changing the type.
    const int type = rgType_->ItemIndex();
    MatchQuickSet();
    // Moving the quick choice sets the type to numbered, so the type read beforehand is put back.
    // Cut time, for example, writes 2 and 2, which match no quick set; the choice moves to Other
    // and type 2 would be lost.
    rgType_->SetItemIndex(type);
}

attrcmd::TTimeAnswers Ttimesigdialog::Answers() const
{
    return {GetSigType(), GetUpperNumber(), GetLowerNumber()};
}

int Ttimesigdialog::GetSigType() const
{
    return rgType_->ItemIndex();
}

void Ttimesigdialog::SetSigType(int type)
{
    if (type == 1) {
        seUpper_->setValue(4);
        combolower_->setCurrentText("4");
    } else if (type == 2) {
        seUpper_->setValue(2);
        combolower_->setCurrentText("2");
    } else if (type == 3) {
        combolower_->setCurrentText("X");
    }
    rgType_->SetItemIndex(type);
}

int Ttimesigdialog::GetUpperNumber() const
{
    return seUpper_->value() & 0xFF;
}

void Ttimesigdialog::SetUpperNumber(int n)
{
    // The spin box holds the value to its range, so 0 becomes 1 and 300 becomes 255.
    seUpper_->setValue(n);
}

int Ttimesigdialog::GetLowerNumber() const
{
    bool ok = false;
    const int n = LeadingNumber(combolower_->currentText(), ok);
    // A text that is not wholly a number, such as "X", is answered as 0.
    return ok ? (n & 0xFF) : 0;
}

void Ttimesigdialog::SetLowerNumber(int n)
{
    // Only the powers of two offered in the list are shown as numbers. Any other value, 0 and 3
    // included, shows as "X", which GetLowerNumber reads back as 0.
    for (int v : {1, 2, 4, 8, 16, 32, 64})
        if (v == n) {
            combolower_->setCurrentText(QString::number(n));
            return;
        }
    combolower_->setCurrentText("X");
}
